// libFuzzer target for the URL parser and setters. The input is split at its
// first newline into a URL text and a base text. Checks that parsing never
// crashes, that a parsed URL's serialization parses back to itself, and that
// setters keep the URL parseable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vuro/url/url.hpp"

namespace {

void check_round_trip(const vuro::url::Url& url) {
    const auto again = vuro::url::Url::parse(url.href());
    if (!again || again->href() != url.href()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = text.find('\n');
    const std::string_view input = text.substr(0, newline);
    const std::string_view base_text =
        newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

    const auto base = vuro::url::Url::parse(base_text);
    auto url = vuro::url::Url::parse(input, base ? &*base : nullptr);
    if (!url) return 0;
    check_round_trip(*url);
    (void)url->origin().ascii_serialization();

    // Each setter gets the base text as its value; the result must still round-trip.
    auto copy = *url;
    copy.set_pathname(base_text);
    copy.set_search(base_text);
    copy.set_hash(base_text);
    copy.set_host(base_text);
    copy.set_port(base_text);
    copy.set_username(base_text);
    copy.set_password(base_text);
    copy.set_protocol(base_text);
    check_round_trip(copy);
    return 0;
}
