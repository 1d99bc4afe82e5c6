// The built-in catalog of filter lists and what each blocking level selects
// from it: plain data and pure functions, so the blocker, the refresh, the
// compile and the settings pages all resolve lists to the same answer.
//
// Invariant: the catalog is built once, never changes, and is shared by all
// threads; every other function works only on the values it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/source.hpp"

namespace pellix {

// The sixteen catalog lists in their fixed order.
std::span<const Source> adblock_catalog();

// The standard 64-bit FNV-1a hash (custom-list ids, level keys, list hashes).
std::uint64_t adblock_fnv1a64(std::string_view bytes);

// The level's own lists; Off has none, Custom its sources.
std::vector<SourceId> adblock_level_list_ids(const Level& level);
// "off", "light", "strong", "aggressive", or "custom-" and 8 hex digits of
// the hash of the Custom level's sources and flags.
std::string adblock_level_key(const Level& level);

// The list a user adds by typing its address (surrounding white space
// dropped); the same address always gives the same id.
Source adblock_custom_source(std::string_view typed);

// The level's lists followed by the extra lists not already among them;
// nothing under Off.
std::vector<SourceId> adblock_settings_list_ids(const BlockerSettings& settings, const Level& level);
// The distinct levels other than Off: the default first, then the site
// levels in key order.
std::vector<Level> adblock_levels_in_use(const BlockerSettings& settings);
// The catalog list with that id, else the custom list with it.
std::optional<Source> adblock_find_source(const BlockerSettings& settings, std::string_view id);
// Every list some level in use needs, once each; ids that resolve to
// nothing are left out.
std::vector<Source> adblock_sources_in_use(const BlockerSettings& settings);

}  // namespace pellix
