// The blocking preferences: the default level by name ("custom" built from
// the custom lists), the custom lists as compact JSON, and the per-site
// levels as a JSON object. Stored text that does not read as its record
// reads as the empty record. Every write is a set-if-changed of the key's
// text, so the typed preferences' write-back stores only real changes.
#pragma once

#include <optional>
#include <string_view>

#include <pellix/adblock/lib/level.hpp>

namespace pellix {

// Tracked and untracked reads of the custom lists; then a write.
CustomLists prefs_custom_lists_get();
CustomLists prefs_custom_lists_peek();
void prefs_custom_lists_set(const CustomLists& lists);

// The default level, read tracked (with the custom lists when "custom").
Level prefs_blocking_level_get();
// Whether the current level uses the list; tracked.
bool prefs_blocking_list_enabled(std::string_view id);

// These switch to a custom level built from the current one; the custom
// lists' added lists are kept. Turning a list on puts it last.
void prefs_blocking_list_toggle(std::string_view id, bool on);
// An absent flag keeps what the current level implies.
void prefs_blocking_custom_flags_set(std::optional<bool> document_blocking, std::optional<bool> same_site_blocking);

// The settings the blocker is to run with, read untracked: the default level,
// the added lists as custom sources, the per-site levels; no extra lists.
BlockerSettings prefs_blocking_settings_read();

// Stores the blocker's default level and its per-site levels.
void prefs_blocking_state_store(const BlockerSettings& settings);

// Sets or clears the level of the page's site; a page without a site
// changes nothing.
void prefs_blocking_site_set(std::string_view page_url, std::optional<Level> level);

}  // namespace pellix
