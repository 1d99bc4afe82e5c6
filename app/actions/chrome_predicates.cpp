/*
 * Answers the chrome's availability and visibility questions from the selected tab's signals, the
 * window's size class and the tree host. Most go through selected_tab_is, which makes a missing
 * tab mean false. Larger questions are put together from smaller ones, such as a page in a compact
 * window. Reads are tracked, and a test that stops early leaves the later signals unfollowed until
 * it runs again.
 */
#include "actions/chrome_predicates.hpp"

#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/windows.hpp"

namespace pellix {
namespace {

constexpr std::uint8_t kNoShareFacility = 2;

// An unknown size class is not compact. Callers that need a known width must test for it
// themselves, as view_sidebar_visible does.
bool is_compact(const std::optional<vuro::SizeClass>& size_class) {
    return size_class && size_class->width == vuro::WidthClass::Compact;
}

// The && guards the dereference, so `f` runs only with a real tab and may read its signals freely.
template <class F>
bool selected_tab_is(const Browser& browser, F f) {
    const auto tab = browser_selected_tab(browser);
    return tab && f(*tab);
}

}  // namespace

// Content built under an inner node (the overview's cover, a slot that is
// rebuilt) has no size class of its own: the window's is the one that counts.
bool view_compact_width() {
    if (!vuro::tree_is_installed()) return false;
    // The current window's root is asked first and the tree's root serves as the fallback. With
    // neither there is no width to judge, and the answer is false.
    std::optional<vuro::NodeId> window = vuro::app_window_context_root();
    if (!window) window = vuro::tree_try_root_node();
    return window && is_compact(vuro::app_ambient_size_class_of(*window));
}

bool view_page_actions_available(const Browser& browser) {
    return selected_tab_is(browser, [](const BrowserTab& tab) { return browser_tab_shows_page(tab); });
}

bool view_share_available(const Browser& browser) {
    // The host is asked only when a page shows.
    return view_page_actions_available(browser) && vuro::tree_share_availability() != kNoShareFacility;
}

bool view_page_is_loading(const Browser& browser) {
    return selected_tab_is(browser, [](const BrowserTab& tab) { return tab.loading.get(); });
}

bool view_back_available(const Browser& browser) {
    return selected_tab_is(browser, [](const BrowserTab& tab) { return browser_tab_can_go_back(tab); });
}

bool view_forward_available(const Browser& browser) {
    return selected_tab_is(browser, [](const BrowserTab& tab) { return browser_tab_can_go_forward(tab); });
}

bool view_reopen_available(const Browser& browser) { return browser.closed_count.get() != 0; }

bool view_desktop_site_mode(const Browser& browser) {
    return selected_tab_is(browser, [](const BrowserTab& tab) { return tab.desktop_site.get(); });
}

bool view_find_has_matches(const BrowserTab& tab) { return tab.find_matches.get().total != 0; }

bool view_more_menu_desktop_site_available(const Browser& browser) {
    (void)view_page_actions_available(browser);
    return false;
}

bool view_compact_page_actions(const Browser& browser) {
    return view_page_actions_available(browser) && view_compact_width();
}

bool view_find_bar_shown(const Browser& browser) {
    return selected_tab_is(browser, [](const BrowserTab& tab) { return tab.find_shown.get(); });
}

bool view_compact_bottom_bar_shown(const Browser& browser) {
    // In a wider window the function ends here and does not follow the tab. Below, a missing tab
    // keeps the bar, which is why selected_tab_is, false without one, cannot be used.
    if (!view_compact_width()) return false;
    const auto tab = browser_selected_tab(browser);
    return !tab || !tab->find_shown.get();
}

bool view_sidebar_visible(const vuro::Signal<std::uint8_t>& mode, vuro::NodeId navigation_view) {
    switch (mode.get()) {
        case 0: return true;
        case 1: return false;
        default: {
            const auto size_class = vuro::app_ambient_size_class_of(navigation_view);
            // Both halves are needed: is_compact is false for an unknown width too, so its
            // negation alone would show the sidebar before the width is known.
            return size_class && !is_compact(size_class);
        }
    }
}

AddressTrailingState view_address_trailing_state(const Browser& browser) {
    AddressTrailingState state;
    // The four parts are read one after another with no early exit, so the caller follows all of
    // them whatever their values. The text is tested in place and not copied.
    state.has_text = !browser.address.text.with([](const std::string& text) { return text.empty(); });
    state.loading = view_page_is_loading(browser);
    state.editing = browser.address.editing.get();
    state.shows_page = view_page_actions_available(browser);
    return state;
}

}  // namespace pellix
