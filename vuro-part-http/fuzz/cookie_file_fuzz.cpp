// libFuzzer target for the cookie jar's file as it is read back at start,
// damaged or hand-edited. Checks that opening it never crashes, that the jar
// keeps its bounds and no two cookies of equal name, domain and path, that a
// damaged line put between two lines loses nothing else, and that a jar
// opened on the file that jar writes holds the same cookies.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "vuro/http/cookie_jar.hpp"

using namespace vuro;

namespace {

std::vector<http::Cookie> open_text(const std::filesystem::path& file, std::string_view text) {
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    return http::CookieJar::open(file)->cookies();
}

// The jar reads the clock as it opens, so only cookies that outlive this
// check by a margin must come back from each opening.
std::vector<http::Cookie> lasting(std::vector<http::Cookie> cookies) {
    const http::CookieTime soon = http::cookie_now() + std::chrono::minutes(1);
    std::erase_if(cookies, [&](const http::Cookie& c) { return !c.expires || *c.expires <= soon; });
    return cookies;
}

bool same(std::vector<http::Cookie> a, std::vector<http::Cookie> b) {
    a = lasting(std::move(a));
    b = lasting(std::move(b));
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const http::Cookie& x = a[i];
        const http::Cookie& y = b[i];
        if (x.name != y.name || x.value != y.value || x.domain != y.domain || x.path != y.path ||
            x.expires != y.expires || x.secure != y.secure || x.http_only != y.http_only || x.host_only != y.host_only)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path kFile =
        std::filesystem::temp_directory_path() / ("cookie-file-fuzz-" + std::to_string(getpid()) + ".txt");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<http::Cookie> cookies = open_text(kFile, text);

    std::set<std::tuple<std::string, std::string, std::string>> keys;
    for (const http::Cookie& cookie : cookies) {
        if (!keys.emplace(cookie.name, cookie.domain, cookie.path).second) std::abort();
        if (cookie.name.size() + cookie.value.size() > http::kMaxCookiePairBytes ||
            cookie.domain.size() > http::kMaxCookieAttributeBytes ||
            cookie.path.size() > http::kMaxCookieAttributeBytes)
            std::abort();
    }
    if (cookies.size() > http::CookieJar::kMaxCookies) std::abort();

    const std::size_t cut = text.rfind('\n', text.size() / 2);
    const std::size_t at = cut == std::string_view::npos ? 0 : cut + 1;
    const std::string damaged = std::string(text.substr(0, at)) + "a\tb\tc\n" + std::string(text.substr(at));
    if (!same(open_text(kFile, damaged), cookies)) std::abort();

    const std::string written = http::CookieJar::file_text(cookies);
    if (!same(open_text(kFile, written), cookies)) std::abort();
    return 0;
}
