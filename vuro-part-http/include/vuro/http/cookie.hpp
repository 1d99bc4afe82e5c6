// One stored cookie, the parse of a Set-Cookie value against the response
// URL (host, Domain with the public-suffix check, Path, Expires / Max-Age,
// Secure, HttpOnly), and the rules that choose and order the cookies of a
// request. Times are absolute UTC with 100-nanosecond resolution.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/url/url.hpp"

namespace vuro::http {

using CookieTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using CookieTime = std::chrono::time_point<std::chrono::system_clock, CookieTicks>;

CookieTime cookie_now();

struct Cookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case: the response host or the accepted Domain attribute
    std::string path;
    std::optional<CookieTime> expires;  // none for a session cookie
    bool secure = false;
    bool http_only = false;
    bool host_only = true;
    std::uint64_t seq = 0;  // creation number in the jar
    friend bool operator==(const Cookie&, const Cookie&) = default;
};

// The size bounds of a cookie: its name and value together, and each
// attribute value (a longer attribute is ignored, as if it were absent).
inline constexpr std::size_t kMaxCookiePairBytes = 4096;
inline constexpr std::size_t kMaxCookieAttributeBytes = 1024;

// The cookie a Set-Cookie value describes, or nothing when it does not parse
// or a rule refuses it (a name and value over `kMaxCookiePairBytes` among
// them). `seq` is left 0 for the jar to fill.
std::optional<Cookie> cookie_parse(const url::Url& response_url, std::string_view header_value, CookieTime now);

// Whether the URL counts as secure for cookies (https or wss).
bool cookie_secure_scheme(const url::Url& url);

// True for an IPv4 dotted quad or a bracketed IPv6 host.
bool is_ip_literal(std::string_view host);

// Domain matching: an exact host, or for a non-host-only cookie a host below
// the domain that is not an IP literal.
bool cookie_domain_matches(std::string_view host, std::string_view domain, bool host_only);
bool cookie_path_matches(std::string_view request_path, std::string_view cookie_path);

struct CookieRequestContext {
    CookieTime now;
    bool secure = false;
    std::string_view host;  // lower case
    std::string_view path;
};

// The stored cookies that go with a request, longest path first, then oldest.
std::vector<const Cookie*> http_cookies_for_request(const std::vector<Cookie>& stored,
                                                    const CookieRequestContext& request);

// "name=value", nothing quoted or escaped.
std::string http_cookie_pair(const Cookie& cookie);

// Removes every cookie whose expiry is not later than `now`.
void http_cookies_purge_expired(std::vector<Cookie>& stored, CookieTime now);

}  // namespace vuro::http
