/*
 * Turns the blocker's state, a list's fetch record and the progress of adding a list into catalog
 * texts. The status line and the subtitle read the revision signal only so that they run again
 * after a change, and then ask the blocker itself for its present state. The subtitle's last part
 * comes from filter_list_state_text, which takes the time as a parameter and reads no clock or
 * signal of its own. The add-list line and its enabled test depend on the add-list status signal
 * instead of the blocker.
 */
#include "settings/filter_list_texts.hpp"

#include <algorithm>
#include <chrono>
#include <variant>
#include <vector>

#include "catalog/chrome_text.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "vuro/base/text.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/url/url.hpp"

namespace pellix {
namespace {

constexpr std::string_view kSeparator = " \u00b7 ";

std::string_view purpose_key(ListPurpose purpose) {
    switch (purpose) {
        case ListPurpose::privacy: return "blocking_purpose_privacy";
        case ListPurpose::ads: return "blocking_purpose_ads";
        case ListPurpose::cookies: return "blocking_purpose_cookies";
        case ListPurpose::annoyances: return "blocking_purpose_annoyances";
        case ListPurpose::social: return "blocking_purpose_social";
        case ListPurpose::regional: return "blocking_purpose_regional";
        case ListPurpose::security: return "blocking_purpose_security";
    }
    // Reached only by a value outside the enumerators, as a cast could give; such a list is
    // labelled as an ads list.
    return "blocking_purpose_ads";
}

// Uses the first address only. With no address, or one that does not parse, the result is empty
// and the subtitle leaves the host out.
std::string download_host(const Source& source) {
    if (source.urls.empty()) return {};
    const auto url = vuro::url::Url::parse(source.urls.front());
    if (!url) return {};
    return std::string(url->hostname());
}

std::uint64_t now_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // A clock set before 1970 gives a negative count, which would turn into a huge number as
    // unsigned, so it becomes 0.
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

std::string blocker_status_text(const BlockingStatus& status) {
    switch (status.kind) {
        case BlockingStatus::Kind::Off: return chrome_text("blocking_status_off");
        case BlockingStatus::Kind::WaitingForLists:
        case BlockingStatus::Kind::Loading: return chrome_text("blocking_status_waiting");
        case BlockingStatus::Kind::Ready:
            return chrome_text_numbers("blocking_status_ready", {{"lists", static_cast<std::int64_t>(status.lists)}});
        case BlockingStatus::Kind::Failed: return chrome_text("blocking_status_failed");
    }
    return chrome_text("blocking_unavailable");
}

}  // namespace

std::string library_blocking_status_text(const std::optional<Blocker>& blocker) {
    const BlockingSignals& signals = blocking_signals();
    (void)signals.revision.get();
    // Tested first: while the two generations differ, neither the kept lists nor the blocker's own
    // state is shown.
    if (signals.requested_generation.get() != signals.applied_generation.get()) {
        return chrome_text("blocking_status_preparing");
    }
    if (auto kept = signals.kept_lists.get()) return chrome_text_string("blocking_status_kept", "lists", *kept);
    if (!blocker) return chrome_text("blocking_unavailable");
    return blocker_status_text(adblock_blocker_status(*blocker));
}

std::string filter_list_state_text(const std::optional<std::uint64_t>& fetched_at, bool failed, bool stored, bool known,
                                   std::uint64_t now) {
    if (!known) return chrome_text("blocking_list_not_downloaded");
    // A failure outranks the fetch time: with a stored copy the list reads as stale, without one
    // as failed, and no age is given.
    if (failed) return chrome_text(stored ? "blocking_list_stale" : "blocking_list_failed");
    if (!fetched_at) return chrome_text("blocking_list_not_downloaded");
    // A fetch time later than now, as after the clock was set back, counts as age 0; the plain
    // unsigned subtraction would wrap round.
    const std::uint64_t age = now > *fetched_at ? now - *fetched_at : 0;
    const auto n = [](std::uint64_t value) { return static_cast<std::int64_t>(value); };
    // Units are whole and rounded down: an age of 7300 seconds gives 7300 / 3600 = 2 hours, and
    // 86399 seconds still reads as 23 hours.
    if (age < 60) return chrome_text("blocking_list_updated_now");
    if (age < 3600) return chrome_text_numbers("blocking_list_updated_minutes", {{"n", n(age / 60)}});
    if (age < 86400) return chrome_text_numbers("blocking_list_updated_hours", {{"n", n(age / 3600)}});
    return chrome_text_numbers("blocking_list_updated_days", {{"n", n(age / 86400)}});
}

std::string library_filter_list_subtitle(const Source& source, const std::optional<Blocker>& blocker) {
    (void)blocking_signals().revision.get();
    std::string state;
    if (!blocker) {
        state = filter_list_state_text(std::nullopt, false, false, false, 0);
    } else {
        const auto lists = adblock_list_overview(*blocker);
        const auto info = std::ranges::find(lists, source.id, [](const ListInfo& list) { return list.source.id; });
        // The end test must come first, since `info` may only be dereferenced when the list was
        // found. A list that is found but has no state yet is treated like a missing one.
        const bool known = info != lists.end() && info->state.has_value();
        state = known ? filter_list_state_text(info->state->fetched_at, info->state->failures > 0, info->stored, true,
                                               now_seconds())
                      : filter_list_state_text(std::nullopt, false, false, false, 0);
    }
    std::string text;
    for (const std::string& part : {chrome_text(purpose_key(source.purpose)), download_host(source), state}) {
        if (part.empty()) continue;
        // Added only between two parts, so a list without a host reads as purpose, one dot, state.
        if (!text.empty()) text += kSeparator;
        text += part;
    }
    return text;
}

std::string library_add_list_status_text() {
    const AddListStatus status = blocking_signals().add_list_status.get();
    if (std::holds_alternative<AddListAdding>(status)) return chrome_text("blocking_add_checking");
    if (const auto* failed = std::get_if<AddListFailed>(&status)) {
        return chrome_text_string("blocking_add_failed", "error", failed->message);
    }
    if (const auto* added = std::get_if<AddListAdded>(&status)) {
        auto message =
            vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("blocking_add_done"), "title", added->title);
        message = vuro::l10n_message_arg_number(std::move(message), "rules", added->rules);
        std::string text = vuro::l10n_resolve_text(message);
        // A count of 0 adds no second sentence.
        if (added->unsupported != 0) {
            text += ' ';
            text += chrome_text_numbers("blocking_add_unsupported", {{"n", added->unsupported}});
        }
        return text;
    }
    return chrome_text("blocking_add_list_caption");
}

bool library_add_list_enabled(const vuro::Signal<std::string>& address) {
    // The status is read first, so it is tracked even when this returns early; the address is not
    // read in that run, and the end of the check is what brings the next one.
    if (std::holds_alternative<AddListAdding>(blocking_signals().add_list_status.get())) return false;
    return address.with([](const std::string& text) { return !vuro::trim_white_space(text).empty(); });
}

}  // namespace pellix
