// The current site's settings as the chrome shows and changes them: the
// blocking level chosen for the selected page's site (its own entry or its
// nearest parent domain's), the predicates that mark the blocking submenu's
// entries, the one JavaScript switch for all sites, and a tab's zoom as the
// page view's factor. Per-site levels live in `pellix.blocking.sites` as
// JSON; a text that does not read counts as no choices. Reads are tracked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "browser/browser_state.hpp"
#include "vuro/base/callables.hpp"

namespace pellix {

// The selected tab's public address; empty without a tab.
std::string view_selected_public_url(const Browser& browser);

// Sets (or, without a level word, removes) the entry of the page's site
// through `prefs_blocking_site_set`; nothing for an address without a site.
void prefs_site_blocking_set(std::string_view page_url, std::optional<std::string_view> level_word);

// The level word of the selected page's site entry, or none.
std::optional<std::string> view_site_blocking_choice(const Browser& browser);
vuro::SharedFn<bool()> view_site_uses_default_level(Browser browser);
vuro::SharedFn<bool()> view_site_uses_level(Browser browser, std::string level_word);

// `pellix.sites.javascript`.
bool view_javascript_enabled();
// The tab's zoom percent over 100.
double view_page_zoom_factor(const BrowserTab& tab);

}  // namespace pellix
