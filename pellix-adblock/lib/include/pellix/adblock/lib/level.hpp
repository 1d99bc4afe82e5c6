// Blocking levels and the settings the blocker applies: a default level,
// per-site levels that override it for a site and its subdomains, the lists
// a user added by address, and lists added to every level.
//
// Invariant: only a Custom level carries sources and flags; the preset levels
// keep them empty and false, so equality of levels is equality of the record.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pellix/adblock/lib/source.hpp"

namespace pellix {

struct Level {
    enum class Kind : std::uint8_t { Off, Light, Strong, Aggressive, Custom };

    Kind kind = Kind::Light;
    std::vector<SourceId> sources;    // Custom: the user's lists, in order
    bool document_blocking = false;   // Custom: top-level page loads may be blocked
    bool same_site_blocking = false;  // Custom: requests to the page's own site may be blocked

    static Level off() { return Level{Kind::Off, {}, false, false}; }
    static Level light() { return Level{Kind::Light, {}, false, false}; }
    static Level strong() { return Level{Kind::Strong, {}, false, false}; }
    static Level aggressive() { return Level{Kind::Aggressive, {}, false, false}; }
    static Level custom(std::vector<SourceId> sources, bool document_blocking, bool same_site_blocking) {
        return Level{Kind::Custom, std::move(sources), document_blocking, same_site_blocking};
    }

    bool is_off() const { return kind == Kind::Off; }
    bool is_custom() const { return kind == Kind::Custom; }

    // Same variant; for Custom also the same sources in the same order and
    // the same flags.
    friend bool operator==(const Level& a, const Level& b);
};

// "off", "light", "strong", "aggressive", "custom".
std::string_view adblock_level_word(Level::Kind kind);

// Site key -> level, in ascending byte order of the keys.
using SiteLevels = std::map<std::string, Level, std::less<>>;

struct BlockerSettings {
    std::vector<SourceId> extra_lists;   // added to every level but Off, after its own lists
    std::vector<Source> custom_sources;  // consulted after the catalog when an id is resolved
    Level level;                         // the default level
    SiteLevels sites;

    friend bool operator==(const BlockerSettings&, const BlockerSettings&) = default;
};

// The user's custom choice as the custom-lists preference stores it.
struct CustomLists {
    std::vector<SourceId> sources;
    bool document_blocking = false;
    bool same_site_blocking = false;
    std::vector<Source> added;  // the lists the user added by address

    friend bool operator==(const CustomLists&, const CustomLists&) = default;
};

// Whether some element equals `level`.
bool library_level_list_contains(std::span<const Level> levels, const Level& level);

}  // namespace pellix
