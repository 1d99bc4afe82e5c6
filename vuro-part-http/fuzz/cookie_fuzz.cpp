// libFuzzer target for Set-Cookie parsing with the jar. Each input line is
// one Set-Cookie value of a response from a host under a public suffix; the
// jar then answers the Cookie header of a few requests. Checks that nothing
// crashes, that no Cookie header carries a control character, and that the
// jar keeps no two cookies of equal name, domain and path, none over its
// size bound.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "vuro/base/ascii.hpp"
#include "vuro/http/cookie_jar.hpp"

using namespace vuro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const url::Url kResponse = *url::Url::parse("https://www.shop.example.co.uk/a/b/c?x");
    static const url::Url kRequests[] = {
        *url::Url::parse("https://www.shop.example.co.uk/a/b/d"),
        *url::Url::parse("http://shop.example.co.uk/"),
        *url::Url::parse("https://other.example.co.uk/a"),
    };
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        values.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }

    const http::CookieTime now = http::CookieTime(http::CookieTicks(17'000'000'000'000'000));
    http::CookieJar jar;
    jar.store_response_cookies(kResponse, values, now);
    for (const url::Url& request : kRequests) {
        const std::optional<std::string> header = jar.cookie_header(request, now);
        if (header && std::ranges::any_of(*header, is_ascii_control)) std::abort();
    }

    const std::vector<http::Cookie> cookies = jar.cookies();
    std::set<std::tuple<std::string, std::string, std::string>> keys;
    for (const http::Cookie& cookie : cookies) {
        if (!keys.emplace(cookie.name, cookie.domain, cookie.path).second) std::abort();
        if (cookie.name.size() + cookie.value.size() > http::kMaxCookiePairBytes) std::abort();
        if (cookie.domain.size() > http::kMaxCookieAttributeBytes ||
            cookie.path.size() > http::kMaxCookieAttributeBytes)
            std::abort();
    }
    (void)http::CookieJar::file_text(cookies);
    return 0;
}
