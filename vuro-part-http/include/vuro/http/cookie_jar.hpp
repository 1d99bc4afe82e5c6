// The cookie jar a client and its exchanges share. Cookies are kept in
// insertion order (a replaced cookie moves to the end and keeps its creation
// number); no two have equal name, domain and path. The jar is bounded: a
// cookie is refused when its name and value together exceed 4,096 bytes or
// its domain or path exceeds 1,024 (a longer Path or Domain attribute is
// ignored when the cookie is read); each site
// (registrable domain) keeps at most 180 cookies and the jar at most 3,000,
// the least recently set going first. A response over plain http cannot
// set, replace or delete a cookie that shadows a Secure one.
//
// A jar with a file writes its persistent cookies there after every change
// (one line per cookie: name, value, domain, path, expiry in whole seconds
// since 1970, flags "s", "h", "o", separated by tabs) and reads them back
// when it is opened (a CR ending a line is dropped); damaged lines are
// skipped, and so are lines that a Set-Cookie value from the cookie's own
// domain could not have stored (or whose domain cookie names a public
// suffix); a file that cannot be
// read is moved aside under a name of its own (`move_aside`) rather than
// overwritten.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/http/cookie.hpp"
#include "vuro/url/url.hpp"

namespace vuro::http {

class CookieJar {
public:
    static constexpr std::size_t kMaxCookiesPerSite = 180;
    static constexpr std::size_t kMaxCookies = 3000;

    // An empty jar without a file.
    CookieJar() = default;
    // A jar kept in `file`, loaded from it when it exists.
    static std::shared_ptr<CookieJar> open(std::filesystem::path file);

    // The Set-Cookie values of one response head, in order: each that parses
    // is stored, then expired cookies are purged; persists when changed.
    void store_response_cookies(const url::Url& response_url, const std::vector<std::string_view>& set_cookie_values,
                                CookieTime now);

    // The "Cookie" header value for a request to `url`, if any cookie goes.
    std::optional<std::string> cookie_header(const url::Url& url, CookieTime now);

    // Writes the persistent cookies to the jar's file (when it has one).
    void persist();

    std::vector<Cookie> cookies() const;
    const std::optional<std::filesystem::path>& file() const { return file_; }

    // The jar file's text for `cookies`.
    static std::string file_text(const std::vector<Cookie>& cookies);

private:
    // With the lock held. Answers whether the jar counts as changed.
    bool store_locked(Cookie cookie, CookieTime now, bool secure_response);
    bool shadows_secure_cookie(const Cookie& cookie) const;
    void enforce_bounds(const std::string& site);
    void load(std::string_view text, CookieTime now);

    std::optional<std::filesystem::path> file_;
    mutable std::mutex lock_;
    std::vector<Cookie> cookies_;
    std::atomic<std::uint64_t> next_seq_{0};
};

}  // namespace vuro::http
