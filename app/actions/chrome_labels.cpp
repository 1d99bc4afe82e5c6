/*
 * Turns browser state into the words and symbols that the chrome shows. Most functions resolve the
 * selected tab, read one or two of its signals and pass the result to the text catalog, as a
 * message key with or without values to fill in. The bookmark functions share one test,
 * view_page_bookmarked, so label and symbol cannot disagree about a page. The suggestion functions
 * work on a row alone and pick by the kind of its variant.
 */
#include "actions/chrome_labels.hpp"

#include <variant>

#include "actions/error_texts.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_text.hpp"
#include "library/library_reads.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "vuro/base/text.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {

// The preset's name is copied into a string of its own. For an engine without a preset, value_or
// turns a missing host into an empty string.
std::string view_search_engine_name(const SearchEngine& engine) {
    if (const EnginePreset* preset = engine.as_preset()) return std::string(preset->name);
    return addr_engine_host(engine).value_or(std::string());
}

std::string view_address_placeholder_text() {
    return chrome_text_string("address_placeholder", "engine", view_search_engine_name(prefs_current_search_engine()));
}

std::string view_blocked_count_text(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    // The signal is read only when a tab exists; the count is cast below because the catalog is
    // given signed 64-bit numbers.
    const std::size_t count = tab ? tab->blocked_count.get() : 0;
    return chrome_text_numbers("blocked_count", {{"n", static_cast<std::int64_t>(count)}});
}

std::string view_site_blocking_default_text() {
    // Two lookups are nested: a stored level such as "strong" is turned into the key of its label,
    // that label is localized, and the result fills the "level" slot of the outer message.
    const std::string level = vuro::prefs_string_signal(kPrefBlockingLevel).get();
    return chrome_text_string("blocking_site_default", "level", chrome_text(library_level_label(level)));
}

std::string view_tab_count_text(const vuro::Signal<std::vector<std::string>>& tab_keys) {
    // Only the size leaves the signal, so the list of keys is not copied for a number.
    const std::size_t count = tab_keys.with([](const auto& keys) { return keys.size(); });
    return chrome_text_numbers("tab_count", {{"n", static_cast<std::int64_t>(count)}});
}

std::string view_zoom_percent_text(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    return chrome_text_numbers("actual_size_percent", {{"percent", tab ? tab->zoom.get() : 100}});
}

std::string view_find_count_text(const BrowserTab& tab) {
    const FindMatches matches = tab.find_matches.get();
    // The empty query has to be tested before the total. With nothing typed the total may be 0 as
    // well, and the bar would then claim "find_none". A query with matches 2 of 5 fills current
    // with 2 and total with 5.
    if (tab.find_query.with([](const std::string& query) { return query.empty(); })) return {};
    if (matches.total == 0) return chrome_text("find_none");
    return chrome_text_numbers("find_count", {{"current", matches.current}, {"total", matches.total}});
}

std::string view_desktop_site_text(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    // The text names the mode that the command would switch to, not the present one: with
    // desktop_site true it reads "request_mobile_site".
    return chrome_text(tab && tab->desktop_site.get() ? "request_mobile_site" : "request_desktop_site");
}

bool view_page_bookmarked(const BrowserTab& tab, const BookmarkList& bookmarks) {
    // A bookmark is stored without the user name and password of its page.
    const auto key = addr_page_key_url(addr_without_credentials(browser_tab_public_url(tab)));
    // Without a key there is nothing to compare, so the bookmarks are not read and the caller does
    // not follow them on this path.
    if (!key) return false;
    return library_bookmarks_contain_page(bookmarks, key);
}

std::string view_bookmark_text(const Browser& browser, const BookmarkList& bookmarks) {
    const auto tab = browser_selected_tab(browser);
    // The && keeps the tab from being dereferenced when none is selected, which leaves
    // "add_bookmark".
    return chrome_text(tab && view_page_bookmarked(*tab, bookmarks) ? "remove_bookmark" : "add_bookmark");
}

std::uint8_t view_bookmark_symbol(const Browser& browser, const BookmarkList& bookmarks) {
    const auto tab = browser_selected_tab(browser);
    return tab && view_page_bookmarked(*tab, bookmarks) ? kSymbolBookmarked : kSymbolNotBookmarked;
}

std::string view_error_page_title(const vuro::Signal<std::optional<LoadError>>& load_error) {
    return browser_error_page(load_error).title;
}

std::string view_error_page_message(const vuro::Signal<std::optional<LoadError>>& load_error) {
    return browser_error_page(load_error).message;
}

std::string view_suggestion_title(const AddressSuggestion& row) {
    // The row holds one of three alternatives. The first two are probed with get_if, and the final
    // std::get relies on Page being the one left; it would throw for an alternative added later
    // and not handled above it.
    if (const auto* search = std::get_if<AddressSuggestion::Search>(&row.row)) return search->query;
    if (const auto* go_to = std::get_if<AddressSuggestion::GoTo>(&row.row))
        return addr_display_address(go_to->url, true);
    const auto& page = std::get<AddressSuggestion::Page>(row.row);
    // A title of nothing but white space counts as missing, so the row shows the address instead
    // of a blank line. A title that passes is returned untrimmed.
    if (!vuro::trim_white_space(page.title).empty()) return page.title;
    return addr_display_address(page.url, true);
}

std::string_view view_suggestion_symbol(const AddressSuggestion& row) {
    if (std::holds_alternative<AddressSuggestion::Search>(row.row)) return "search";
    if (std::holds_alternative<AddressSuggestion::GoTo>(row.row)) return "globe";
    // There is no default case, so a compiler can warn about a new kind; a value outside the four
    // named ones falls to the return below. The views refer to string literals and stay valid for
    // the caller.
    switch (std::get<AddressSuggestion::Page>(row.row).kind) {
        case PageSuggestionKind::Completion: return "star_fill";
        case PageSuggestionKind::History: return "history";
        case PageSuggestionKind::Bookmark: return "star";
        case PageSuggestionKind::OpenTab: return "tab_switch";
    }
    return "history";
}

}  // namespace pellix
