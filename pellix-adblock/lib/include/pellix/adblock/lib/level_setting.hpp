// The blocking-level setting as the browser stores and offers it: the stored
// word of the default level, the labels and preset menu of the filter-list
// page, and the split of the catalog into its general and regional groups.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/source.hpp"

namespace pellix {

// The stored word, compared exactly: "off", "strong", "aggressive", and
// "custom" (with the custom lists' sources and flags); anything else is Light.
Level library_level_from_word(std::string_view word, const CustomLists& custom);

// The catalog key of a level word's label; unknown words label as light.
std::string_view library_level_label(std::string_view word);

// The words the preset menu offers ("custom" is not one of them).
inline constexpr std::array<std::string_view, 4> kLevelPresetWords = {"off", "light", "strong", "aggressive"};

struct LevelPresetItem {
    std::string word;             // written to the level preference when chosen
    std::string_view label_key;   // catalog key of the title
    std::string_view element_id;  // keyed element id, keyed by `word`
};

// One item per word, in the given order.
std::vector<LevelPresetItem> library_level_preset_items(std::span<const std::string_view> words);

// Copies of the catalog entries of one group, in catalog order: the regional
// lists, or every other list.
std::vector<Source> library_filter_list_rows(std::span<const Source> catalog, bool regional);

}  // namespace pellix
