// A fresh fake native layer with a main window, a fresh toolkit state and a
// sink that records every event it is handed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/toolkit/app_hooks.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/nav_records.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::testing {

// One event as the sink received it, with the node it was raised for.
struct Emitted {
    std::uint64_t node;
    PieceEvent event;
};

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest() {
        xaml::fake::reset();
        tk_state_reset();
        tk_nav_records_reset();
        tk_app_hooks_set({});
        // The fake layer announces no posted calls until a main window exists, so run_posted
        // depends on this window.
        window = vuro_xaml_window_new("Pellix", 800, 600, 0, 0, nullptr);
        tk_set_event_sink([this](std::uint64_t node, PieceEvent event) { events.push_back({node, std::move(event)}); });
    }
    ~ToolkitTest() override {
        tk_state_reset();
        xaml::fake::reset();
    }

    template <class T>
    const T& only_event(std::uint64_t node) const {
        // EXPECT only records a failure and goes on; with no event at all, the checked at(0) below
        // throws and ends the test. The returned reference points into events, so read it before
        // events is cleared or grows.
        EXPECT_EQ(events.size(), 1u);
        EXPECT_EQ(events.at(0).node, node);
        const T* payload = events.at(0).event.get<T>();
        if (!payload) throw std::runtime_error("unexpected event variant");
        return *payload;
    }

    VuroXamlWindow* window = nullptr;
    std::vector<Emitted> events;
};

}  // namespace vuro::testing
