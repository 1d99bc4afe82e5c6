/*
 * Remembers the calling thread's latest link that parsed as a URL, with its title or the link
 * itself when the title is empty, and returns a copy on request.
 */
#include "vuro/toolkit/share.hpp"

#include "vuro/base/thread_local.hpp"
#include "vuro/url/url.hpp"

namespace vuro {
namespace {
struct ShareTag {};
using LastShare = ThreadLocal<std::optional<SharedLink>, ShareTag>;
}  // namespace

bool tk_share_link(std::string_view link, std::string_view title) {
    if (!url::Url::parse(link)) return false;
    LastShare::get() = SharedLink{std::string(link), std::string(title.empty() ? link : title)};
    return false;
}

std::optional<SharedLink> tk_last_share_request() { return LastShare::get(); }

}  // namespace vuro
