// Turns a filter set into the flat arrays of an engine.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "filter_set_data.hpp"
#include "layout.hpp"

namespace pellix::adblock::detail {

// Which rule texts the arrays came from; filled only for a set that keeps texts.
struct RuleTexts {
    std::vector<std::string> texts;
    std::vector<std::uint32_t> rule_text;                              // by network rule id
    std::unordered_map<std::uint64_t, std::uint32_t> plain_host_text;  // by host key
};

void build_arrays(const FilterSetData& set, BuiltArrays& out, RuleTexts& texts);

}  // namespace pellix::adblock::detail
