/*
 * Turns what a tab's web view reports into a log line, a change to the tab's state or a decision
 * on a link; the hooks do not call each other.
 */
#include "views/page_hooks.hpp"

#include "actions/commands.hpp"
#include "browser/prompts.hpp"
#include "browser/tab_set.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/url/launchable.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

void view_content_rules_rejected(std::string_view reason) {
    vuro::log_warn(kChromeLogTarget, "content rules rejected: {}", reason);
}

void view_blocked_requests(const BrowserTab& tab, std::size_t newly_blocked) {
    if (newly_blocked == 0) return;
    tab.blocked_count.update([&](std::size_t& count) { count += newly_blocked; });
}

// Positive steps zoom in and negative ones out, with the counter moving towards zero: -3 runs as
// -3, -2, -1 and stops. The new level is set once after the loop, and not at all if it equals the
// old one.
void view_zoom_steps(const BrowserTab& tab, std::int64_t steps) {
    if (steps == 0 || !vuro::untrack([&] { return browser_tab_shows_page(tab); })) return;
    const std::int64_t from = tab.zoom.get_untracked();
    std::int64_t percent = from;
    // A level past either end stays put, so a long spin ends there.
    for (; steps != 0; steps += steps > 0 ? -1 : 1) {
        const std::int64_t next = steps > 0 ? view_zoom_in_percent(percent) : view_zoom_out_percent(percent);
        if (next == percent) break;
        percent = next;
    }
    if (percent != from) browser_set_zoom_percent(tab, percent);
}

vuro::webview::LinkAction view_external_address(const BrowserTab& tab, std::string_view address) {
    const auto launchable = vuro::url::launchable_url(address);
    if (!launchable) {
        // Parsed only to name the scheme in the log; the address itself is not written there.
        const auto parsed = vuro::url::Url::parse(address);
        vuro::log_warn(kChromeLogTarget, "a page asked to open a \"{}\" address outside; refused",
                       parsed ? parsed->scheme() : std::string_view("unreadable"));
        return vuro::webview::LinkAction::Handled;
    }
    // Dereferenced unchecked, so launchable_url must return only addresses that Url::parse
    // accepts.
    if (vuro::url::Url::parse(*launchable)->scheme() == "mailto") return vuro::webview::LinkAction::OpenExternally;
    // The task runs on its own; the web view is told Handled before the user has answered.
    vuro::app_spawn_local(browser_open_app_task(tab, *launchable));
    return vuro::webview::LinkAction::Handled;
}

}  // namespace pellix
