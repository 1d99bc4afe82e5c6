// What the browser hands the web view that shows a tab's page, beyond its
// zoom and scripting switch (site_settings.hpp) and the element-hiding
// answer (the chrome's page view): the blocked-request report, the log line
// for rejected content rules, Ctrl+wheel over the page, and the decision for
// addresses a page wants opened by another application. Only mailto
// addresses leave the browser from a page without a question (http and
// https are asked about first); every other scheme is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/webview/page_events.hpp"

namespace pellix {

inline constexpr std::string_view kChromeLogTarget = "vuroapp::chrome";

void view_content_rules_rejected(std::string_view reason);
// Adds the newly blocked requests to the tab's count.
void view_blocked_requests(const BrowserTab& tab, std::size_t newly_blocked);
// Ctrl+wheel notches over the tab's page (forward positive): one zoom level
// each, as Zoom In and Zoom Out step, kept for the site.
void view_zoom_steps(const BrowserTab& tab, std::int64_t steps);

// mailto opens outside at once; http and https ask first (and are handled
// here); anything else is refused, logged and handled.
vuro::webview::LinkAction view_external_address(const BrowserTab& tab, std::string_view address);

}  // namespace pellix
