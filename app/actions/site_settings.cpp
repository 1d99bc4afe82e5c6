/*
 * Turns the selected tab's address into a site key, looks that key up in the stored per-site
 * levels and gives back the level's word, which the two menu predicates then test. A change goes
 * the other way, from a word to a level handed to the preferences. Nothing is cached here: each
 * question parses the stored text again.
 */
#include "actions/site_settings.hpp"

#include "browser/tab_set.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/adblock/lib/settings_json.hpp"
#include "pellix/adblock/lib/site_level.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

SiteLevels read_site_levels(const std::string& text) {
    auto parsed = library_site_levels_from_json(text);
    return parsed ? std::move(*parsed) : SiteLevels{};
}

}  // namespace

std::string view_selected_public_url(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    return tab ? browser_tab_public_url(*tab) : std::string();
}

void prefs_site_blocking_set(std::string_view page_url, std::optional<std::string_view> level_word) {
    std::optional<Level> level;
    // Without a word the level stays unset, and that is what asks for the entry's removal. The
    // word is read with empty custom lists, so none can be passed in this way.
    if (level_word) level = library_level_from_word(*level_word, CustomLists{});
    prefs_blocking_site_set(page_url, std::move(level));
}

std::optional<std::string> view_site_blocking_choice(const Browser& browser) {
    const auto site = addr_site_key(view_selected_public_url(browser));
    // Returning here leaves the preference unread, so a tracked caller depends on it only once the
    // address has a site.
    if (!site) return std::nullopt;
    const SiteLevels sites = read_site_levels(vuro::prefs_string_signal(kPrefBlockingSites).get());
    const auto level = adblock_site_level(sites, *site);
    if (!level) return std::nullopt;
    return std::string(adblock_level_word(level->kind));
}

vuro::SharedFn<bool()> view_site_uses_default_level(Browser browser) {
    return vuro::SharedFn<bool()>([browser = std::move(browser)] { return !view_site_blocking_choice(browser); });
}

vuro::SharedFn<bool()> view_site_uses_level(Browser browser, std::string level_word) {
    return vuro::SharedFn<bool()>([browser = std::move(browser), level_word = std::move(level_word)] {
        // An absent choice equals no word, so without an entry this is false for every level and
        // only the default's predicate holds.
        return view_site_blocking_choice(browser) == level_word;
    });
}

bool view_javascript_enabled() { return vuro::prefs_bool_signal(kPrefSitesJavascript).get(); }

// The cast comes before the division so that a whole percent keeps its fraction: 125 gives 1.25.
double view_page_zoom_factor(const BrowserTab& tab) { return static_cast<double>(tab.zoom.get()) / 100.0; }

}  // namespace pellix
