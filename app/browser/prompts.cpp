/*
 * Asks the user before the browser goes past a failed secure connection or hands an address to
 * another application, and builds a few localized status messages. Both questions prepare a
 * `ConfirmDialog` and wait in `browser_confirm`; anything but the confirming button ends the task
 * with nothing done. Consent to a failed connection becomes an entry of origin and profile id in
 * one process-wide, locked set, and the load is then retried. Adding and checking derive the
 * origin the same way, so they agree on what an entry covers.
 */
#include "browser/prompts.hpp"

#include <mutex>
#include <set>
#include <variant>

#include "browser/dialogs.hpp"
#include "browser/navigation.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/url/url.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace pellix {
namespace {

// The origin of an http or https address with a host; none otherwise.
std::optional<std::string> origin_of(std::string_view url) {
    const auto parsed = vuro::url::Url::parse(url);
    if (!parsed || !parsed->has_host() || parsed->hostname().empty()) return std::nullopt;
    if (parsed->scheme() != "https" && parsed->scheme() != "http") return std::nullopt;
    return parsed->origin().ascii_serialization();
}

// `lock` guards `origins` and must be held for each access. As a set it keeps one entry however
// often the same pair is granted.
struct Exceptions {
    std::mutex lock;
    std::set<std::pair<std::string, std::string>> origins;  // origin, profile id
};

Exceptions& exceptions() {
    // Created on first use and deliberately never destroyed, so it stays usable for code that runs
    // while the process shuts down.
    static Exceptions* const made = new Exceptions;
    return *made;
}

}  // namespace

ConfirmDialog view_confirm_dialog_new(std::string message) {
    return ConfirmDialog{std::move(message), vuro::l10n_framework_text("vuro_ok"),
                         vuro::l10n_framework_text("vuro_cancel"), std::nullopt, false};
}

// Cancel is pushed first and confirm second, so index 1 is the confirming button. Changing the
// order of the buttons means changing the test at the end. An answer that is no button at all
// counts as a refusal.
vuro::Task<bool> browser_confirm(ConfirmDialog dialog) {
    vuro::PresentSpec::Dialog spec;
    spec.title = std::move(dialog.message);
    spec.message = std::move(dialog.detail);
    spec.buttons.push_back(vuro::PresentButton{std::move(dialog.cancel_label), kChoiceRoleCancel});
    spec.buttons.push_back(vuro::PresentButton{std::move(dialog.confirm_label),
                                               dialog.destructive ? kChoiceRoleDestructive : kChoiceRoleDefault});
    vuro::PresentSpec present{std::move(spec)};
    auto request = vuro::app_present_request_new(std::move(present));
    const vuro::PresentAnswer answer = co_await request;
    const auto* button = std::get_if<vuro::PresentAnswer::Button>(&answer.value);
    co_return button != nullptr && button->index == 1;
}

std::string browser_private_profile_name(TabId id) { return "pellix-private-" + std::to_string(id); }

// Ordinary tabs share one id, so an exception granted in one holds for the others. A private tab's
// id is built from its own name, for example "pellix-private-7" for tab 7. Exceptions are looked
// up by this string, so the checking side must use the same function.
std::string browser_tab_profile_id(const BrowserTab& tab) {
    if (!tab.is_private) return vuro::webview::webview_profile_id("", std::nullopt, false);
    return vuro::webview::webview_profile_id(browser_private_profile_name(tab.id), std::nullopt, true);
}

void browser_certificate_exception_add(std::string_view url, std::string_view profile_id) {
    auto origin = origin_of(url);
    if (!origin) return;
    // Taken after the address is parsed, so the lock covers only the insertion.
    const std::lock_guard guard(exceptions().lock);
    exceptions().origins.emplace(std::move(*origin), profile_id);
}

bool browser_certificate_exception_allowed(std::string_view url, std::string_view profile_id) {
    auto origin = origin_of(url);
    if (!origin) return false;
    const std::lock_guard guard(exceptions().lock);
    return exceptions().origins.contains({std::move(*origin), std::string(profile_id)});
}

void browser_visit_anyway(const BrowserTab& tab) {
    const auto error = tab.load_error.get_untracked();
    // Without an origin no exception could be stored, so the user is not asked a question whose
    // answer would have no effect.
    if (!error || !origin_of(error->url)) return;
    vuro::app_spawn_local(browser_visit_anyway_task(tab, error->url));
}

// Owns a copy of the failed address, because the tab's error may change while the dialog is open;
// the exception is for the address the user was asked about.
vuro::Task<void> browser_visit_anyway_task(BrowserTab tab, std::string failed_url) {
    const auto parsed = vuro::url::Url::parse(failed_url);
    const std::string host = parsed ? std::string(parsed->hostname()) : std::string();
    ConfirmDialog dialog = view_confirm_dialog_new(vuro::piece_l10n_message_new("visit_anyway_title"));
    dialog = view_confirm_dialog_detail_localized(
        std::move(dialog),
        vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("visit_anyway_message"), "host", host));
    dialog = view_confirm_dialog_action_label(std::move(dialog), vuro::piece_l10n_message_new("visit_anyway"));
    dialog.destructive = true;
    auto asked = browser_confirm(std::move(dialog));
    const bool confirmed = co_await asked;
    if (!confirmed) co_return;
    // Stored before the retry, so that a check made during the new load finds it.
    browser_certificate_exception_add(failed_url, browser_tab_profile_id(tab));
    // The tab may have been closed while the dialog was open: then only the exception stays.
    if (!vuro::untrack([&] { return tab.load_error.try_get(); })) co_return;
    browser_tab_retry_load(tab);
    browser_tab_focus_page(tab);
}

vuro::Task<void> browser_open_app_task(BrowserTab, std::string url) {
    ConfirmDialog dialog = view_confirm_dialog_new(vuro::piece_l10n_message_new("open_app_title"));
    // The dialog shows the address in its display form, while the address handed to the system
    // below is the one received.
    dialog = view_confirm_dialog_detail_localized(
        std::move(dialog), vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("open_app_message"), "url",
                                                         addr_display_address(url, true)));
    dialog = view_confirm_dialog_action_label(std::move(dialog), vuro::piece_l10n_message_new("open"));
    auto asked = browser_confirm(std::move(dialog));
    const bool confirmed = co_await asked;
    if (!confirmed || url.empty()) co_return;
    vuro::tree_open_url_external(url);
}

vuro::LocalizedMessage browser_download_progress_message(std::string received, std::string total) {
    auto message = vuro::piece_l10n_message_new("download_progress");
    message = vuro::l10n_message_arg_string(std::move(message), "received", std::move(received));
    return vuro::l10n_message_arg_string(std::move(message), "total", std::move(total));
}

vuro::LocalizedMessage browser_blocking_ready_message(std::int64_t lists) {
    return vuro::l10n_message_arg_number(vuro::piece_l10n_message_new("blocking_status_ready"), "lists", lists);
}

// Minutes is the starting choice, which the other two units replace. Hours with `n` = 3 gives the
// message "blocking_list_updated_hours" with its argument "n" set to 3. The caller picks the unit
// and scales the number; nothing is converted here.
vuro::LocalizedMessage browser_list_updated_message(UpdatedUnit unit, std::int64_t n) {
    std::string_view key = "blocking_list_updated_minutes";
    if (unit == UpdatedUnit::Hours) key = "blocking_list_updated_hours";
    if (unit == UpdatedUnit::Days) key = "blocking_list_updated_days";
    return vuro::l10n_message_arg_number(vuro::piece_l10n_message_new(key), "n", n);
}

}  // namespace pellix
