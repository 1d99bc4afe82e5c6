#include "root/open_requests.hpp"

#include <string>
#include <utility>

#include "browser/tab_set.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

bool browser_open_requested_url(const Browser& browser, std::string_view address) {
    const auto parsed = vuro::url::Url::parse(address);
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) return false;
    TabSpec spec;
    spec.url = std::string(address);
    browser_open_tab(browser, std::move(spec), true, std::nullopt);
    return true;
}

}  // namespace pellix
