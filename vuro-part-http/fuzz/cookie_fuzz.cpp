// libFuzzer target for Set-Cookie parsing with the jar. Each input line is
// one Set-Cookie value of a response from a host under a public suffix, or,
// when the first line is an http or WebSocket address, from that one; the jar
// then answers the Cookie header of a few requests. Checks that nothing
// crashes, that no Cookie header carries a control character, that the jar
// keeps no two cookies of equal name, domain and path, none over its size
// bound, and that a jar opened on the file it wrote holds the same
// persistent cookies.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "vuro/base/ascii.hpp"
#include "vuro/http/cookie_jar.hpp"

using namespace vuro;

namespace {

// The file keeps whole seconds and the jar it opens reads the clock, so
// only cookies that outlive this check by a margin must come back.
bool must_come_back(const http::Cookie& cookie) {
    if (!cookie.expires) return false;
    const std::string_view fields[] = {cookie.name, cookie.value, cookie.domain, cookie.path};
    for (std::string_view field : fields)
        if (field.find_first_of("\t\r\n") != std::string_view::npos) return false;
    return *cookie.expires > http::cookie_now() + std::chrono::minutes(1);
}

// The schemes the client fetches, whose addresses always have a host.
bool fetched(const url::Url& url) {
    const std::string_view scheme = url.scheme();
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

bool same_but_order(const http::Cookie& a, const http::Cookie& b) {
    using std::chrono::floor;
    using std::chrono::seconds;
    return a.name == b.name && a.value == b.value && a.domain == b.domain && a.path == b.path && a.secure == b.secure &&
           a.http_only == b.http_only && a.host_only == b.host_only &&
           floor<seconds>(*a.expires) == floor<seconds>(*b.expires);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const url::Url kResponse = *url::Url::parse("https://www.shop.example.co.uk/a/b/c?x");
    static const url::Url kRequests[] = {
        *url::Url::parse("https://www.shop.example.co.uk/a/b/d"),
        *url::Url::parse("http://shop.example.co.uk/"),
        *url::Url::parse("https://other.example.co.uk/a"),
    };
    static const std::filesystem::path kFile =
        std::filesystem::temp_directory_path() / ("cookie-fuzz-" + std::to_string(getpid()) + ".txt");
    // The clock once, so that a run's expiries do not depend on how long it ran.
    static const http::CookieTime kNow = http::cookie_now();

    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        values.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::optional<url::Url> response;
    if (!values.empty()) response = url::Url::parse(values.front());
    if (response && fetched(*response)) {
        values.erase(values.begin());
    } else {
        response = kResponse;
    }

    http::CookieJar jar;
    jar.store_response_cookies(*response, values, kNow);
    for (const url::Url& request : kRequests) {
        const std::optional<std::string> header = jar.cookie_header(request, kNow);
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

    if (std::ranges::none_of(cookies, [](const http::Cookie& c) { return c.expires.has_value(); })) return 0;
    // Written plainly: a jar's own writes wait for the disk, too slow here.
    { std::ofstream(kFile, std::ios::binary | std::ios::trunc) << http::CookieJar::file_text(cookies); }
    const std::vector<http::Cookie> reread = http::CookieJar::open(kFile)->cookies();
    for (const http::Cookie& cookie : cookies) {
        if (!must_come_back(cookie)) continue;
        if (std::ranges::none_of(reread, [&](const http::Cookie& c) { return same_but_order(c, cookie); }))
            std::abort();
    }
    for (const http::Cookie& cookie : reread) {
        if (std::ranges::none_of(cookies, [&](const http::Cookie& c) { return same_but_order(c, cookie); }))
            std::abort();
    }
    return 0;
}
