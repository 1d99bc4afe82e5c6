// Reading of plain web addresses without the URL parser, so that ranking a
// whole library does not parse every row. Only "http://" and "https://"
// addresses with a lowercase ASCII host and characters the parser keeps as
// they are qualify.
//
// Invariant: whenever these give a value it equals what the parser gives for
// the same text; anything unusual gives none and the caller parses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellix::detail {

struct WebHost {
    std::string_view scheme;            // "http" or "https"
    std::string_view host;              // as the parser serializes it
    std::optional<std::uint16_t> port;  // none for the scheme's default
};

std::optional<WebHost> plain_web_host(std::string_view url);
// The serialization without its fragment.
std::optional<std::string_view> plain_page_key(std::string_view url);

// The page key, or the text itself when it has none.
std::string comparison_key(std::string_view url);

}  // namespace pellix::detail
