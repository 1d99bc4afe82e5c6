/*
 * Stages new settings and adds typed lists, both as chains of continuations on top of the list
 * refresh. Staging first marks the new levels as retained, then downloads the absent lists, and
 * only then compiles level by level, so each compile sees the fresh files. Adding a list checks
 * the address, downloads it, reads its rule counts from the shared list states and its title from
 * the stored file. The shared fields touched here are read or changed under their own locks, held
 * only for that access. The last functions turn the reports into debug text.
 */
#include "pellix/adblock/blocker/app_operations.hpp"

#include <algorithm>
#include <memory>

#include <vuro/base/file.hpp>
#include <vuro/base/format.hpp>
#include <vuro/base/text.hpp>

#include "blocking_work.hpp"
#include "pellix/adblock/blocker/list_refresh.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"
#include "stored_file.hpp"

namespace pellix {

namespace {

std::string results_debug(const std::vector<std::pair<SourceId, UpdateOutcome>>& results) {
    std::vector<std::string> items;
    for (const auto& [id, outcome] : results) {
        items.push_back(vuro::debug_tuple("", {adblock_source_id_debug(id), adblock_update_outcome_debug(outcome)}));
    }
    return vuro::debug_list(items);
}

// Compiles the levels one after another, gathering what is still missing.
struct Staging : std::enable_shared_from_this<Staging> {
    Blocker blocker;
    BlockerSettings settings;
    std::vector<Level> levels;
    // Index of the level being compiled. It advances only when that compile has answered, so one
    // level is in work at a time.
    std::size_t next = 0;
    StageReport report;
    vuro::OnceFn<void(StageReport)> done;

    void step() {
        // With no levels at all this holds on the first call, and the report goes out with the
        // download results alone.
        if (next == levels.size()) {
            // The exchange empties the field before the call, so the object keeps no continuation,
            // nor what it captured, after finishing.
            std::exchange(done, {})(std::move(report));
            return;
        }
        // The captured shared pointer is what keeps this object alive between steps, as no one
        // else holds it once the refresh callback has ended.
        adblock_compile_level(
            blocker, settings, levels[next], [self = shared_from_this()](std::optional<BlockerError> error) {
                // A failure doesn't stop the chain; a later one overwrites the text, so the last
                // error is reported.
                if (error) self->report.error = adblock_error_text(*error);
                const Level& level = self->levels[self->next++];
                // Asked after failed compiles as well. Levels can share lists, so ids are added
                // once: x, y from one level and y, z from the next give x, y, z.
                for (SourceId& id : adblock_stored_lists(self->blocker, self->settings, level).missing) {
                    if (std::ranges::find(self->report.missing, id) == self->report.missing.end())
                        self->report.missing.push_back(std::move(id));
                }
                self->step();
            });
    }
};

bool is_https_address(std::string_view address) {
    if (!address.starts_with("https://")) return false;
    const std::string_view rest = address.substr(8);
    if (rest.empty() || rest.find_first_of("/?#") == 0) return false;
    // Any Unicode white space, not only ASCII, makes the address unusable.
    const std::u16string units = vuro::utf8_to_utf16(address);
    // Checked on UTF-16 units because a space such as U+3000 is three bytes in UTF-8, none of
    // which is white space by itself.
    return std::ranges::none_of(units, [](char16_t c) { return vuro::is_white_space(c); });
}

}  // namespace

void adblock_stage_settings(Blocker blocker, BlockerSettings settings, vuro::OnceFn<void(StageReport)> done) {
    auto staging = std::make_shared<Staging>();
    staging->levels = adblock_levels_in_use(settings);
    {
        const std::lock_guard lock(blocker->retained_lock);
        // Must come before the downloads and compiles: an engine refresh running meanwhile drops
        // levels neither in use nor retained, and these aren't in use yet.
        blocker->retained.insert(blocker->retained.end(), staging->levels.begin(), staging->levels.end());
    }
    std::vector<Source> absent;
    for (Source& source : adblock_sources_in_use(settings)) {
        if (!detail::is_stored_file(adblock_list_path(blocker->dir, source.id))) absent.push_back(std::move(source));
    }
    staging->blocker = blocker;
    staging->settings = std::move(settings);
    staging->done = std::move(done);
    // Forced, so a list waiting out its failure delay is still tried. The blocker and settings
    // were stored in the staging object first, as the locals are given away.
    adblock_refresh_lists(std::move(blocker), std::move(absent), true, [staging](RefreshResult refreshed) {
        staging->report.results = std::move(refreshed.results);
        staging->step();
    });
}

void adblock_add_custom_list(Blocker blocker, std::string_view typed,
                             vuro::OnceFn<void(std::expected<AddedList, std::string>)> done) {
    const std::string_view address = vuro::trim_white_space(typed);
    if (!is_https_address(address)) {
        // Here the continuation runs before this function returns, on the caller's thread.
        done(std::unexpected(std::string(kCustomListNeedsHttps)));
        return;
    }
    Source source = adblock_custom_source(address);
    // The refresh takes its own copy; the callback keeps the other to look up the state and to
    // answer with.
    std::vector<Source> one{source};
    adblock_refresh_lists(
        blocker, std::move(one), true,
        [blocker, source = std::move(source), done = std::move(done)](RefreshResult refreshed) mutable {
            // Any outcome but these two refusals counts as success, including NotModified, where
            // the text already stored serves.
            if (refreshed.results.empty() || refreshed.results[0].second.kind == UpdateOutcome::Kind::NotDue) {
                done(std::unexpected(std::string(kCustomListNotDownloaded)));
                return;
            }
            if (refreshed.results[0].second.kind == UpdateOutcome::Kind::Failed) {
                done(std::unexpected(std::move(refreshed.results[0].second.error)));
                return;
            }
            // Stays at its defaults when no state is recorded for the list. The lock is released
            // before the file is read.
            RuleCounts counts;
            {
                const std::lock_guard lock(blocker->lists_lock);
                if (const auto found = blocker->lists.find(source.id); found != blocker->lists.end())
                    counts = found->second.rules;
            }
            const std::filesystem::path path = adblock_list_path(blocker->dir, source.id);
            detail::run_blocking<std::optional<std::string>>(
                [path]() -> std::optional<std::string> {
                    auto text = vuro::read_file(path);
                    // An unreadable or non-UTF-8 file only costs the title; the list is still
                    // answered as added.
                    if (!text || !vuro::utf8_is_valid(*text)) return std::nullopt;
                    return adblock_list_title(*text);
                },
                [source = std::move(source), counts,
                 done = std::move(done)](std::optional<std::optional<std::string>> title) mutable {
                    // The outer optional is the work's result, the inner one the title; if either
                    // is empty, the source keeps the title it was created with.
                    if (title && *title) source.title = std::move(**title);
                    done(AddedList{std::move(source), counts});
                });
        });
}

std::string adblock_update_report_debug(const UpdateReport& report) {
    return vuro::debug_struct("UpdateReport", {{"results", results_debug(report.results)},
                                               {"recompiled", report.recompiled ? "true" : "false"},
                                               {"already_running", report.already_running ? "true" : "false"}});
}

std::string adblock_stage_report_debug(const StageReport& report) {
    std::vector<std::string> missing;
    for (const SourceId& id : report.missing) missing.push_back(adblock_source_id_debug(id));
    return vuro::debug_struct("StageReport", {{"results", results_debug(report.results)},
                                              {"missing", vuro::debug_list(missing)},
                                              {"error", vuro::debug_option(report.error)}});
}

}  // namespace pellix
