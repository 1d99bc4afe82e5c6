/*
 * Parses text as a URL and returns its serialization for a few schemes: http, https and mailto in
 * both functions, and in the second also file, if the host is empty or "localhost". Other input
 * gives no value.
 */
#include "vuro/url/launchable.hpp"

#include "vuro/url/url.hpp"

namespace vuro::url {

std::optional<std::string> launchable_url(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto url = Url::parse(text);
    if (!url) return std::nullopt;
    const std::string_view scheme = url->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "mailto") return std::nullopt;
    return std::string(url->href());
}

std::optional<std::string> launchable_program_url(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto url = Url::parse(text);
    if (!url) return std::nullopt;
    if (url->scheme() != "file") return launchable_url(text);
    // Another machine's share is no local file.
    if (url->hostname() != "" && url->hostname() != "localhost") return std::nullopt;
    return std::string(url->href());
}

}  // namespace vuro::url
