/*
 * Reads Set-Cookie values and picks the cookies to send with a request. cookie_parse gathers all
 * attributes first and only then judges domain, expiry and scheme. http_cookies_for_request
 * filters stored cookies by expiry, scheme, host and path and puts them in sending order, and
 * http_cookie_pair writes one out. No state is kept here: the caller owns the store and passes in
 * the time.
 */
#include "vuro/http/cookie.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"
#include "vuro/http/http_date.hpp"
#include "vuro/url/public_suffix.hpp"

namespace vuro::http {

namespace {

// Attributes read so far; later attributes override earlier ones.
struct Attributes {
    std::optional<std::string> path;
    std::optional<std::string> domain;
    bool domain_refused = false;  // a Domain no host can have, such as "..site.test"
    std::optional<CookieTime> expires;
    std::optional<std::int64_t> max_age;
    bool secure = false;
    bool http_only = false;
};

// /a/b gives /a, while /a and a path without a slash give /.
std::string default_path(std::string_view url_path) {
    std::size_t last = url_path.rfind('/');
    if (last == std::string_view::npos || last == 0) return "/";
    return std::string(url_path.substr(0, last));
}

std::optional<CookieTime> parse_expires(std::string_view value) {
    std::optional<std::chrono::sys_seconds> date = parse_http_date(value);
    // Tries again with dashes as spaces, so 01-Jan-2030 is read as 01 Jan 2030.
    if (!date) {
        std::string spaced(value);
        std::ranges::replace(spaced, '-', ' ');
        date = parse_http_date(spaced);
    }
    if (!date) return std::nullopt;
    return std::chrono::time_point_cast<CookieTicks>(*date);
}

// An optional sign and one or more decimal digits that fit 64 bits.
std::optional<std::int64_t> parse_max_age(std::string_view value) {
    bool negative = false;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    // Read unsigned because the smallest 64-bit value has no positive counterpart:
    // -9223372036854775808 has the magnitude kMax + 1 and is returned directly, not by negating.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), magnitude);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > kMax + 1) return std::nullopt;
        return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

void read_attribute(std::string_view attribute, Attributes& attrs) {
    std::size_t eq = attribute.find('=');
    std::string_view key = trim_white_space(attribute.substr(0, eq));
    std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : trim_white_space(attribute.substr(eq + 1));
    // An attribute with an oversized value is ignored; the cookie itself stays.
    if (key.empty() || value.size() > kMaxCookieAttributeBytes) return;
    std::string lower = ascii_lower(key);
    if (lower == "path") {
        // The last Path counts; an empty or relative one asks for the default.
        attrs.path = !value.empty() && value.front() == '/' ? std::optional<std::string>(value) : std::nullopt;
    } else if (lower == "domain") {
        // One leading dot is dropped, so .site.test means site.test. A second dot refuses the
        // cookie unless a later good Domain clears the flag. An empty Domain changes nothing.
        std::string_view bare = value.starts_with('.') ? value.substr(1) : value;
        if (bare.starts_with('.')) {
            attrs.domain_refused = true;
        } else if (!bare.empty()) {
            attrs.domain = ascii_lower(bare);
            attrs.domain_refused = false;
        }
    } else if (lower == "expires") {
        // An unreadable date clears an earlier Expires; Max-Age below works the same way.
        attrs.expires = parse_expires(value);
    } else if (lower == "max-age") {
        attrs.max_age = parse_max_age(value);
    } else if (lower == "secure") {
        attrs.secure = true;
    } else if (lower == "httponly") {
        attrs.http_only = true;
    }
}

bool url_host_is_ip(const url::Url& url) {
    return url.host_kind() == url::HostKind::ipv4 || url.host_kind() == url::HostKind::ipv6;
}

std::string_view without_trailing_dot(std::string_view d) { return d.ends_with('.') ? d.substr(0, d.size() - 1) : d; }

// The accepted Domain attribute, or nothing when it must be refused.
bool domain_acceptable(std::string_view d, std::string_view host, bool host_is_ip) {
    // Equality comes first so that an IP address or a public suffix may name itself; cookie_parse
    // then deals with the suffix case.
    if (d == host) return true;
    if (url::is_public_suffix(without_trailing_dot(d))) return false;
    return !host_is_ip && host.size() > d.size() && host.ends_with(d) && host[host.size() - d.size() - 1] == '.';
}

std::optional<CookieTime> expiry_after(CookieTime now, std::int64_t seconds) {
    // The epoch lies in the past, so the cookie counts as expired at once.
    if (seconds <= 0) return CookieTime{};
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    std::int64_t room = std::numeric_limits<std::int64_t>::max() - now.time_since_epoch().count();
    // Dividing first keeps the product below from overflowing: room for 25,000,000 ticks allows 2
    // seconds but not 3. A span too long to represent gives no expiry at all.
    if (room < 0 || seconds > room / kTicksPerSecond) return std::nullopt;
    return now + CookieTicks(seconds * kTicksPerSecond);
}

bool is_ipv4_dotted(std::string_view host) {
    int parts = 0;
    std::size_t start = 0;
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Comes before std::stoi, which would throw on an empty or non-numeric part.
        if (part.empty() || part.size() > 3 ||
            !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        if (std::stoi(std::string(part)) > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

}  // namespace

CookieTime cookie_now() { return std::chrono::time_point_cast<CookieTicks>(std::chrono::system_clock::now()); }

bool cookie_secure_scheme(const url::Url& url) { return url.scheme() == "https" || url.scheme() == "wss"; }

bool is_ip_literal(std::string_view host) { return host.starts_with('[') || is_ipv4_dotted(host); }

// Returns nothing for a cookie that must be refused. The cookie starts out with the response's
// host and default path; an accepted Domain or Path attribute then replaces them.
std::optional<Cookie> cookie_parse(const url::Url& response_url, std::string_view header_value, CookieTime now) {
    // A control character other than a tab voids the whole value: one in a
    // path or domain could not be written back to the jar's file.
    if (std::ranges::any_of(header_value, [](char c) { return c != '\t' && is_ascii_control(c); })) return std::nullopt;
    std::size_t semi = header_value.find(';');
    std::string_view pair = header_value.substr(0, semi);
    std::string_view attributes = semi == std::string_view::npos ? std::string_view{} : header_value.substr(semi + 1);

    // Splits at the first '=', so a=b=c has the value b=c.
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    Cookie cookie;
    cookie.name = std::string(trim_white_space(pair.substr(0, eq)));
    if (cookie.name.empty()) return std::nullopt;
    cookie.value = std::string(trim_white_space(pair.substr(eq + 1)));
    if (cookie.name.size() + cookie.value.size() > kMaxCookiePairBytes) return std::nullopt;
    // Sent back verbatim in a header, so a control character would break
    // every later request to the site.
    if (std::ranges::any_of(cookie.name, is_ascii_control) || std::ranges::any_of(cookie.value, is_ascii_control)) {
        return std::nullopt;
    }

    if (!response_url.has_host()) return std::nullopt;
    std::string host = ascii_lower(response_url.hostname());
    cookie.domain = host;
    cookie.path = default_path(response_url.pathname());

    Attributes attrs;
    while (!attributes.empty()) {
        std::size_t next = attributes.find(';');
        read_attribute(attributes.substr(0, next), attrs);
        if (next == std::string_view::npos) break;
        attributes.remove_prefix(next + 1);
    }
    if (attrs.path) cookie.path = *attrs.path;
    // Judged after the loop, since a later Domain can still lift the refusal.
    if (attrs.domain_refused) return std::nullopt;
    if (attrs.domain) {
        if (!domain_acceptable(*attrs.domain, host, url_host_is_ip(response_url))) return std::nullopt;
        // A host that is itself a public suffix names only itself: as a
        // domain cookie its cookie would go to every site under it.
        if (*attrs.domain != host || !url::is_public_suffix(without_trailing_dot(host))) {
            cookie.domain = *attrs.domain;
            // Lets cookie_domain_matches accept subdomains of the domain as well.
            cookie.host_only = false;
        }
    }
    // A readable Max-Age beats Expires, whichever comes first. One too large for the clock leaves
    // the cookie without an expiry, and Expires stays unused.
    cookie.expires = attrs.max_age ? expiry_after(now, *attrs.max_age) : attrs.expires;
    cookie.secure = attrs.secure;
    cookie.http_only = attrs.http_only;
    if (cookie.secure && !cookie_secure_scheme(response_url)) return std::nullopt;
    return cookie;
}

bool cookie_domain_matches(std::string_view host, std::string_view domain, bool host_only) {
    if (host == domain) return true;
    if (host_only) return false;
    // Needs a dot just before the domain, and an IP address matches only itself because its dots
    // do not mark subdomains.
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.' &&
           !is_ip_literal(host);
}

bool cookie_path_matches(std::string_view request_path, std::string_view cookie_path) {
    if (request_path == cookie_path) return true;
    if (!request_path.starts_with(cookie_path)) return false;
    // Equal paths have returned above, so request_path is longer here and the index stays in
    // range. The slash check lets /a match /a/b but not /ab.
    return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

// The returned pointers lead into stored and hold only until it changes.
std::vector<const Cookie*> http_cookies_for_request(const std::vector<Cookie>& stored,
                                                    const CookieRequestContext& request) {
    std::vector<const Cookie*> kept;
    for (const Cookie& c : stored) {
        // A cookie that expires exactly now is already expired, as in http_cookies_purge_expired.
        if (c.expires && *c.expires <= request.now) continue;
        if (c.secure && !request.secure) continue;
        if (!cookie_domain_matches(request.host, c.domain, c.host_only)) continue;
        if (!cookie_path_matches(request.path, c.path)) continue;
        kept.push_back(&c);
    }
    // Longer paths go first; among equal lengths the lower seq does.
    std::ranges::stable_sort(kept, [](const Cookie* a, const Cookie* b) {
        if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
        return a->seq < b->seq;
    });
    return kept;
}

std::string http_cookie_pair(const Cookie& cookie) { return cookie.name + "=" + cookie.value; }

// Erasing moves the remaining cookies, so pointers from http_cookies_for_request must not be used
// afterwards.
void http_cookies_purge_expired(std::vector<Cookie>& stored, CookieTime now) {
    std::erase_if(stored, [&](const Cookie& c) { return c.expires && *c.expires <= now; });
}

}  // namespace vuro::http
