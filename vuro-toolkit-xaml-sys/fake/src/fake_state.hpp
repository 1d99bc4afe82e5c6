// The recording layer's state, shared by its entry points.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "common/contain.hpp"
#include "common/delayed_calls.hpp"
#include "common/element_registries.hpp"
#include "fake_controls_state.hpp"
#include "vuro/xaml/fake.hpp"

struct VuroXamlHandleRecord {
    int element = 0;
    std::uint64_t flags = 0;
};

struct VuroXamlWindow {
    int root = 0;
    int content = 0;
    VuroXamlBytes bytes{};
};

namespace vuro::xaml::fake {

struct LoadedWatch {
    VuroCtx ctx;
    VuroXamlCtxCallback callback;
};

struct State {
    std::vector<std::string> calls;
    std::map<int, Element> elements;
    int next_id = 1;
    // The handle records given out and not destroyed; reset frees those a test left.
    std::set<VuroXamlHandle> handle_records;
    std::map<int, std::vector<LoadedWatch>> loaded;
    std::map<int, std::vector<LoadedWatch>> escapes;
    std::map<int, double> baselines;
    std::map<VuroXamlHandle, double> corner_clips;
    std::vector<Animation> animations;
    std::vector<std::uint64_t> dismissed;
    MainWindow window;
    VuroXamlWindow* window_record = nullptr;
    bool quit = false;
    bool shell_window = false;
    std::optional<bool> system_dark;
    std::vector<std::string> failures;
    // Delayed calls by timer id, and when each timer fires next.
    DelayedCalls delayed;
    std::multimap<std::int64_t, std::uint64_t> timers;
    std::uint64_t next_timer = 1;
    ElementRegistries registries;
    ControlsState controls;
};

State& state();

// The fake monotonic clock (read by posts from any thread).
std::atomic<std::int64_t>& clock_ns();
// Posted calls announced and not yet run.
std::atomic<std::size_t>& announced_posts();

// One line of the call log.
template <class... A>
void record(std::string_view entry, fmt::format_string<A...> args, A&&... values) {
    state().calls.push_back(fmt::format("{}({})", entry, fmt::format(args, std::forward<A>(values)...)));
}

// "#id" of a handle's element, "null" for a null handle.
std::string ref(VuroXamlHandle handle);

// Stops when fail_next named this entry.
void fail_if_injected(std::string_view entry);

Element& element_of(VuroXamlHandle handle);
Element& element_at(int id);
int new_element(std::string kind);
VuroXamlHandle new_handle(int id);
bool is_panel(const Element& element);
void append_child(int parent, int child);
// Before the parent's child element at `index`, counting neither the child nor the background; past them, last.
void insert_child(int parent, int child, std::size_t index);
void detach(int child);
// Takes out held descendants, marks the rest gone.
void dispose(int id);
// A container's background child "vuro_bg", made when missing.
Element& container_background(Element& container);

}  // namespace vuro::xaml::fake
