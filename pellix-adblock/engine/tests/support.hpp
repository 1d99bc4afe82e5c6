// Small helpers shared by the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pellix/adblock/engine/engine.hpp"

namespace pellix::adblock::testing {

// Takes tests from list text to a yes-or-no answer: engine_of compiles the list, and blocks goes
// through check, which parses the request and asks the engine.
inline Engine engine_of(std::string_view list, FilterFormat format = FilterFormat::standard) {
    FilterSet set;
    set.add_filter_list(list, format);
    return Engine::from_filter_set(set);
}

inline CheckResult check(const Engine& e, std::string_view url, std::string_view source,
                         std::string_view type = "script", CheckOptions options = {}) {
    // ASSERT_TRUE cannot be used in a function that returns a value, so a bad URL is recorded as a
    // failure and yields a default result.
    auto request = Request::make(url, source, type);
    EXPECT_TRUE(request.has_value()) << url;
    return request ? e.check(*request, options) : CheckResult{};
}

inline bool blocks(const Engine& e, std::string_view url, std::string_view source = "https://page.example/",
                   std::string_view type = "script") {
    return check(e, url, source, type).blocked();
}

}  // namespace pellix::adblock::testing
