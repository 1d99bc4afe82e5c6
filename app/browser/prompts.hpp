// The two page situations that need the user's consent before the browser
// acts (visiting a site whose secure connection failed, handing an address
// to another application), each a task that presents a confirmation and
// waits for it, and the localized status messages of downloads and the
// blocking lists.
//
// A certificate exception the user grants is kept for the site's origin
// (scheme, host and port) in the tab's web view profile, in memory for this
// run only; another port or scheme of the same host is not covered, nor is
// another tab's profile when it was granted in a private tab.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {

// A confirmation: the message is its title, the detail its text.
struct ConfirmDialog {
    std::string message;
    std::string confirm_label;
    std::string cancel_label;
    std::optional<std::string> detail;
    bool destructive = false;
};
// Labels default to the framework's "vuro_ok" and "vuro_cancel".
ConfirmDialog view_confirm_dialog_new(std::string message);
// Presents the dialog; true only when the confirming button was chosen.
vuro::Task<bool> browser_confirm(ConfirmDialog dialog);

// "pellix-private-" and the tab id.
std::string browser_private_profile_name(TabId id);
// The web view profile the tab's pages load in: a private tab has its own.
std::string browser_tab_profile_id(const BrowserTab& tab);

// Certificate exceptions of this run, by origin and web view profile.
void browser_certificate_exception_add(std::string_view url, std::string_view profile_id);
bool browser_certificate_exception_allowed(std::string_view url, std::string_view profile_id);

// From the error page: asks, then allows the failed address's origin and
// retries the load. Starts nothing for an address without a host.
void browser_visit_anyway(const BrowserTab& tab);
vuro::Task<void> browser_visit_anyway_task(BrowserTab tab, std::string failed_url);
// From a page that wants an address opened outside: asks, then hands it on.
vuro::Task<void> browser_open_app_task(BrowserTab tab, std::string url);

vuro::LocalizedMessage browser_download_progress_message(std::string received, std::string total);
vuro::LocalizedMessage browser_blocking_ready_message(std::int64_t lists);
enum class UpdatedUnit : std::uint8_t { Minutes, Hours, Days };
vuro::LocalizedMessage browser_list_updated_message(UpdatedUnit unit, std::int64_t n);

}  // namespace pellix
