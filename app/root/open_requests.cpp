#include "root/open_requests.hpp"

#include <string>
#include <utility>

#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

bool browser_open_requested_url(const Browser& browser, std::string_view address) {
    const auto parsed = vuro::url::Url::parse(address);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return false;
    TabSpec spec;
    spec.url = std::string(parsed->href());
    // The sign-in sheet belongs to the page in front and goes when another
    // comes there: a page handed over meanwhile opens behind it, so the
    // sign-in is not cancelled and what was typed there not lost.
    if (browser.sheet.get_untracked() != 0) {
        browser_open_tab(browser, std::move(spec), false, std::nullopt);
        return true;
    }
    const std::string key = browser_open_tab(browser, std::move(spec), true, std::nullopt);
    // The page takes the keyboard, as one opened from the address field
    // does; left where it was, at start on the window's first control (the
    // toolbar's Home button), the page's own keys would press that. A sheet
    // left over it would have it typed into unseen.
    browser_close_covers(browser);
    if (const auto tab = vuro::untrack([&] { return browser_tab_for_key(browser, key); })) browser_tab_focus_page(*tab);
    return true;
}

}  // namespace pellix
