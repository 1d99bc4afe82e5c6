// Exporting a level's lists as content-rule files in the WebKit
// content-blocker format, for web views that apply declarative rules. An
// export lives in the blocking folder as "webkit-<level key>-<export key>",
// holding "rules-<n>.json" files under the rule limit and "manifest.json".
// A folder is built under a temporary name and published by one rename, so
// a reader finds it complete or not at all.
//
// Two exports of one level must not run at once: they would share the
// temporary folder.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pellix/adblock/lib/level.hpp"
#include "pellix/adblock/lib/records.hpp"

namespace pellix {

struct ContentRuleList {
    std::string identifier;  // "vuro-adblock-<level key>-<n>"
    std::filesystem::path path;
    std::uint64_t rules = 0;  // the file's blocking rules plus every exception rule

    friend bool operator==(const ContentRuleList&, const ContentRuleList&) = default;
};

struct ContentRules {
    std::string version;  // the export key, 16 hex digits
    std::vector<ContentRuleList> lists;

    friend bool operator==(const ContentRules&, const ContentRules&) = default;
};

// Blocks until the export is published, or answers the intact one of the
// same key unchanged.
std::expected<ContentRules, BlockerError> adblock_export_content_rules(const std::filesystem::path& dir,
                                                                       const Level& level,
                                                                       std::span<const StoredList> lists,
                                                                       std::uint64_t limit);

}  // namespace pellix
