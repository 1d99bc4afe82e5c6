#include "vuro/webview/browsing.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "vuro/base/ascii.hpp"
#include "vuro/base/poison_mutex.hpp"

namespace vuro::webview {

namespace {

PoisonMutex<std::vector<std::string>>& allowed_hosts() {
    static PoisonMutex<std::vector<std::string>> hosts;
    return hosts;
}

constexpr std::array<std::string_view, 11> kInViewSchemes = {
    "http", "https", "blob", "data", "file", "about", "chrome", "vuro-tab", "javascript", "view-source", "vuro-resource",
};

}  // namespace

void webview_allow_host(std::string_view host) {
    std::string lowered = ascii_lower(host);
    auto guard = allowed_hosts().lock_ignoring_poison();
    if (allowed_hosts().poisoned()) return;
    if (std::ranges::find(*guard, lowered) == guard->end()) guard->push_back(std::move(lowered));
}

bool webview_host_allowed(std::string_view host) {
    const std::string lowered = ascii_lower(host);
    auto guard = allowed_hosts().lock_ignoring_poison();
    if (allowed_hosts().poisoned()) return false;
    return std::ranges::find(*guard, lowered) != guard->end();
}

bool webview_scheme_stays_in_view(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return true;
    const std::string scheme = ascii_lower(address.substr(0, colon));
    return std::ranges::find(kInViewSchemes, scheme) != kInViewSchemes.end();
}

}  // namespace vuro::webview
