// What the browser's blocking tasks ask of the blocker beyond the update job:
// preparing new settings (download what is missing, compile the new levels)
// without applying them, and adding a list the user typed by its address.
// Both are asynchronous and call their continuation once.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vuro/base/callables.hpp>

#include "pellix/adblock/blocker/blocker.hpp"
#include "pellix/adblock/blocker/update_job.hpp"

namespace pellix {

inline constexpr std::string_view kCustomListNeedsHttps = "a filter list address must start with https://";
inline constexpr std::string_view kCustomListNotDownloaded = "the list was not downloaded";

struct StageReport {
    std::vector<std::pair<SourceId, UpdateOutcome>> results;  // the downloads made
    std::vector<SourceId> missing;                            // lists of the new levels still not stored
    std::optional<std::string> error;                         // the last failed compile's text
};

// Retains the new levels' engines against pruning, downloads their lists
// that are not stored, and compiles each level. The settings in force stay.
void adblock_stage_settings(Blocker blocker, BlockerSettings settings, vuro::OnceFn<void(StageReport)> done);

using AddedList = std::pair<Source, RuleCounts>;

// Downloads the list at the typed https address once; answers it under its
// own title when the text declares one, else its address.
void adblock_add_custom_list(Blocker blocker, std::string_view address,
                             vuro::OnceFn<void(std::expected<AddedList, std::string>)> done);

// UpdateReport { results: [(SourceId("x"), NotModified)], recompiled: false, already_running: false }
std::string adblock_update_report_debug(const UpdateReport& report);
// StageReport { results: [...], missing: [SourceId("x")], error: None }
std::string adblock_stage_report_debug(const StageReport& report);

}  // namespace pellix
