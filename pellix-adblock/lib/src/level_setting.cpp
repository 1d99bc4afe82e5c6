/*
 * Turns a stored level word into a level, a label key or a menu item, and splits the catalog for
 * the filter-list page. The level and label functions test the same words and both fall back to
 * light, so a new word has to be added to both.
 */
#include "pellix/adblock/lib/level_setting.hpp"

namespace pellix {

Level library_level_from_word(std::string_view word, const CustomLists& custom) {
    if (word == "off") return Level::off();
    if (word == "strong") return Level::strong();
    if (word == "aggressive") return Level::aggressive();
    if (word == "custom") return Level::custom(custom.sources, custom.document_blocking, custom.same_site_blocking);
    return Level::light();
}

std::string_view library_level_label(std::string_view word) {
    if (word == "off") return "blocking_off";
    if (word == "strong") return "blocking_strong";
    if (word == "aggressive") return "blocking_aggressive";
    if (word == "custom") return "blocking_custom";
    return "blocking_light";
}

std::vector<LevelPresetItem> library_level_preset_items(std::span<const std::string_view> words) {
    std::vector<LevelPresetItem> items;
    items.reserve(words.size());
    for (std::string_view word : words)
        items.push_back({std::string(word), library_level_label(word), "restore_preset"});
    return items;
}

std::vector<Source> library_filter_list_rows(std::span<const Source> catalog, bool regional) {
    std::vector<Source> rows;
    for (const Source& source : catalog) {
        // Compares two booleans: true selects the regional lists and false all others, so the two
        // calls together cover each catalog entry once.
        if ((source.purpose == ListPurpose::regional) == regional) rows.push_back(source);
    }
    return rows;
}

}  // namespace pellix
