/*
 * Runs the blocker's long operations and brings their results back to the user-interface thread,
 * where the signals and preferences are written. The callbacks carry their own blocker handle and
 * data, since the starting call may have returned by then, and hand the result to
 * `finish_on_main`. A settings result counts only while its generation is still the requested one.
 */
#include "pellix/blocking/blocking_tasks.hpp"

#include <algorithm>
#include <expected>
#include <utility>

#include <vuro/base/log.hpp>
#include <vuro/reactive/batch.hpp>
#include <vuro/reactive/post.hpp>

#include "pellix/adblock/blocker/app_operations.hpp"
#include "pellix/adblock/blocker/update_job.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/blocking/blocker_start.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/preferences/blocking.hpp"

namespace pellix {
namespace {

// Runs `finish` on the user-interface thread in one batch.
template <class F>
void finish_on_main(F finish) {
    // `mutable` lets `finish` move out of its captures, and the batch shows readers all its signal
    // writes together.
    vuro::post_main([finish = std::move(finish)]() mutable { vuro::reactive_batch([&] { finish(); }); });
}

void settings_staged(BlockerSettings settings, const Blocker& blocker, std::uint64_t generation,
                     const StageReport& report) {
    const BlockingSignals& signals = blocking_signals();
    // A newer task has been started since and will write the outcome, so this one leaves signals
    // and preferences alone.
    if (signals.requested_generation.get_untracked() != generation) return;

    const BlockerSettings old = adblock_settings_snapshot(blocker);
    std::vector<SourceId> old_ids;
    for (const Level& level : adblock_levels_in_use(old)) {
        std::ranges::move(adblock_settings_list_ids(old, level), std::back_inserter(old_ids));
    }
    std::vector<SourceId> not_applied;
    // A missing list that is already in use does not stand in the way. With A and B in use and B
    // and C missing, only C is kept as not applied.
    std::ranges::copy_if(report.missing, std::back_inserter(not_applied),
                         [&](const SourceId& id) { return std::ranges::find(old_ids, id) == old_ids.end(); });

    if (!not_applied.empty() || report.error) {
        vuro::log_warn(kBlockingLogTarget, "filter lists not applied: {}", adblock_stage_report_debug(report));
        std::string titles;
        for (const SourceId& id : not_applied) {
            const auto source = adblock_find_source(settings, id);
            // An id the new settings do not know has no title to show and is left out of the text.
            if (!source) continue;
            if (!titles.empty()) titles += ", ";
            titles += source->title;
        }
        signals.kept_lists.set(std::move(titles));
        // The preferences still hold the refused settings; without this the next start of the
        // program would open the blocker with them.
        prefs_blocking_state_store(adblock_settings_snapshot(blocker));
        signals.applied_generation.set(generation);
        return;
    }
    // Applied before the signals are raised, so that whoever reads them finds the new settings in
    // force.
    adblock_apply_settings(blocker, std::move(settings));
    signals.reload_offer.set(true);
    signals.applied_generation.set(generation);
    signals.revision.bump();
}

void custom_list_added(std::expected<AddedList, std::string> result, const Blocker& blocker) {
    const BlockingSignals& signals = blocking_signals();
    if (!result) {
        signals.add_list_status.set(AddListFailed{std::move(result.error())});
        return;
    }
    const auto& [source, counts] = *result;
    CustomLists lists = prefs_custom_lists_peek();
    // Compared by id, so a list added before keeps a single entry.
    const bool again = std::ranges::any_of(lists.added, [&](const Source& added) { return added.id == source.id; });
    if (!again) lists.added.push_back(source);
    prefs_custom_lists_set(lists);
    prefs_blocking_list_toggle(source.id, true);
    signals.add_list_status.set(
        AddListAdded{source.title, counts.network + counts.cosmetic, counts.unsupported, source.id});
    // A list added again leaves the preferences as they were, so no settings
    // task compiles its new text: the engines in use are refreshed here, or
    // the rules just counted would wait for the next update.
    if (again) {
        // The revision waits for the end of the refresh, since until then the old engines still
        // answer; it is raised after an error as well.
        adblock_refresh_engines(
            blocker, [](std::optional<BlockerError>) { finish_on_main([] { blocking_signals().revision.bump(); }); });
    }
}

}  // namespace

void adblock_app_update_task(Blocker blocker) {
    // `true` asks for lists that are not yet due as well.
    adblock_update(std::move(blocker), true, [](UpdateReport report) {
        finish_on_main([report = std::move(report)] {
            vuro::log_info(kBlockingLogTarget, "filter lists updated: {}", adblock_update_report_debug(report));
            blocking_signals().revision.bump();
        });
    });
}

void adblock_app_settings_task(BlockerSettings settings, Blocker blocker, std::uint64_t generation) {
    // Staging uses up one copy; the other travels with the callback, to be applied or to supply
    // the titles.
    BlockerSettings staged = settings;
    adblock_stage_settings(blocker, std::move(staged),
                           [settings = std::move(settings), blocker, generation](StageReport report) mutable {
                               finish_on_main([settings = std::move(settings), blocker = std::move(blocker), generation,
                                               report = std::move(report)]() mutable {
                                   settings_staged(std::move(settings), blocker, generation, report);
                               });
                           });
}

void adblock_app_custom_list_task(std::string address, Blocker blocker) {
    adblock_add_custom_list(blocker, address, [blocker](std::expected<AddedList, std::string> result) {
        finish_on_main(
            [result = std::move(result), blocker]() mutable { custom_list_added(std::move(result), blocker); });
    });
}

}  // namespace pellix
