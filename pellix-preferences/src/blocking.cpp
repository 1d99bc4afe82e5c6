/*
 * Turns three stored texts (level word, custom lists, site levels) into blocker records and back.
 * The tracked getters build on each other: the list check asks for the level, which asks for the
 * custom lists only when the word is "custom". Changes go the other way, as read, modify and write
 * of the whole text, with the reads untracked so that a caller does not come to depend on the keys
 * it writes.
 */
#include "pellix/preferences/blocking.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <pellix/adblock/lib/catalog.hpp>
#include <pellix/adblock/lib/level_setting.hpp>
#include <pellix/adblock/lib/settings_json.hpp>
#include <pellix/adblock/lib/site_level.hpp>
#include <pellix/model/address_forms.hpp>
#include <vuro/reactive/scope.hpp>

#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace {

CustomLists parse_custom_lists(const std::string& text) {
    auto lists = library_custom_lists_from_json(text);
    return lists ? std::move(*lists) : CustomLists{};
}

// The flags a custom level built from `level` starts with.
std::pair<bool, bool> implied_flags(const Level& level) {
    if (level.kind == Level::Kind::Aggressive) return {true, true};
    if (level.is_custom()) return {level.document_blocking, level.same_site_blocking};
    return {false, false};
}

// The lists are written before the word, so once the word says "custom" the lists it refers to are
// already the new ones.
void store_custom(CustomLists lists) {
    prefs_custom_lists_set(lists);
    vuro::prefs_string_set(kPrefBlockingLevel, "custom");
}

}  // namespace

CustomLists prefs_custom_lists_get() {
    return parse_custom_lists(vuro::prefs_string_signal(kPrefBlockingCustom).get());
}

CustomLists prefs_custom_lists_peek() {
    return parse_custom_lists(vuro::prefs_string_signal(kPrefBlockingCustom).get_untracked());
}

void prefs_custom_lists_set(const CustomLists& lists) {
    vuro::prefs_string_set(kPrefBlockingCustom, library_custom_lists_to_json(lists));
}

Level prefs_blocking_level_get() {
    const std::string word = vuro::prefs_string_signal(kPrefBlockingLevel).get();
    // Only a custom level depends on the custom lists, so only it follows them.
    if (word != "custom") return library_level_from_word(word, CustomLists{});
    return library_level_from_word(word, prefs_custom_lists_get());
}

bool prefs_blocking_list_enabled(std::string_view id) {
    const auto ids = adblock_level_list_ids(prefs_blocking_level_get());
    return std::ranges::find(ids, id) != ids.end();
}

void prefs_blocking_list_toggle(std::string_view id, bool on) {
    const Level level = vuro::untrack([] { return prefs_blocking_level_get(); });
    CustomLists lists = prefs_custom_lists_peek();
    // The sources come from the level in force, not from the stored lists, which may be left over
    // from an earlier custom level. Only the added lists survive from the stored record.
    lists.sources = adblock_level_list_ids(level);
    // Erasing first keeps the id from appearing twice and moves it last: turning on "a" in a, b, c
    // gives b, c, a.
    std::erase(lists.sources, id);
    if (on) lists.sources.emplace_back(id);
    std::tie(lists.document_blocking, lists.same_site_blocking) = implied_flags(level);
    store_custom(std::move(lists));
}

void prefs_blocking_custom_flags_set(std::optional<bool> document_blocking, std::optional<bool> same_site_blocking) {
    const Level level = vuro::untrack([] { return prefs_blocking_level_get(); });
    CustomLists lists = prefs_custom_lists_peek();
    lists.sources = adblock_level_list_ids(level);
    const auto [document, same_site] = implied_flags(level);
    // From Aggressive, a given false and an absent second flag store false and true.
    lists.document_blocking = document_blocking.value_or(document);
    lists.same_site_blocking = same_site_blocking.value_or(same_site);
    store_custom(std::move(lists));
}

BlockerSettings prefs_blocking_settings_read() {
    // One untracked scope covers the tracked getters called inside it, so the caller follows none
    // of these keys.
    return vuro::untrack([] {
        BlockerSettings settings;
        settings.level = prefs_blocking_level_get();
        settings.custom_sources = prefs_custom_lists_get().added;
        auto sites = library_site_levels_from_json(vuro::prefs_string_signal(kPrefBlockingSites).get());
        if (sites) settings.sites = std::move(*sites);
        return settings;
    });
}

void prefs_blocking_state_store(const BlockerSettings& settings) {
    const Level& level = settings.level;
    if (level.is_custom()) {
        CustomLists lists = prefs_custom_lists_peek();
        lists.sources = level.sources;
        lists.document_blocking = level.document_blocking;
        lists.same_site_blocking = level.same_site_blocking;
        store_custom(std::move(lists));
    } else {
        // The custom lists' text is left alone here, so the added lists outlast a change to a
        // named level.
        vuro::prefs_string_set(kPrefBlockingLevel, std::string(adblock_level_word(level.kind)));
    }
    vuro::prefs_string_set(kPrefBlockingSites, library_site_levels_to_json(settings.sites));
}

void prefs_blocking_site_set(std::string_view page_url, std::optional<Level> level) {
    const auto site = addr_site_key(page_url);
    if (!site) return;
    auto sites = library_site_levels_from_json(vuro::prefs_string_signal(kPrefBlockingSites).get_untracked());
    // Unreadable text starts an empty map, so this write replaces it and keeps nothing of it.
    SiteLevels map = sites ? std::move(*sites) : SiteLevels{};
    adblock_set_site_level(map, *site, std::move(level));
    vuro::prefs_string_set(kPrefBlockingSites, library_site_levels_to_json(map));
}

}  // namespace pellix
