#include "vuro/http/cookie_jar.hpp"

#include <algorithm>
#include <charconv>

#include "vuro/base/ascii.hpp"
#include "vuro/base/file.hpp"
#include "vuro/url/public_suffix.hpp"

namespace vuro::http {

namespace {

constexpr std::int64_t kJarTicksPerSecond = 10'000'000;

std::string site_of(const std::string& domain) {
    if (is_ip_literal(domain)) return domain;
    return url::registrable_domain(domain).value_or(domain);
}

// Whether `domain` lies in `site` (the site itself or a name below it).
bool in_site(std::string_view domain, std::string_view site) {
    return domain == site ||
           (domain.size() > site.size() && domain.ends_with(site) && domain[domain.size() - site.size() - 1] == '.');
}

// Also checked for cookies read back from the file; a domain or path can
// only grow past its bound through a long address (the default path).
bool within_bounds(const Cookie& c) {
    return c.name.size() + c.value.size() <= kMaxCookiePairBytes && c.domain.size() <= kMaxCookieAttributeBytes &&
           c.path.size() <= kMaxCookieAttributeBytes;
}

bool holds_line_break_or_tab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

bool writable(const Cookie& c) {
    if (!c.expires || c.expires->time_since_epoch().count() < 0) return false;
    return !holds_line_break_or_tab(c.name) && !holds_line_break_or_tab(c.value) &&
           !holds_line_break_or_tab(c.domain) && !holds_line_break_or_tab(c.path);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t at = text.find(separator);
        fields.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return fields;
        text.remove_prefix(at + 1);
    }
}

// Whether a cookie read back from the file is one a response could have set:
// it goes through the Set-Cookie checks as if its own domain had sent it and
// must come out unchanged. A domain cookie may not name a public suffix even
// when that host set it, or it would go to every site under the suffix. A
// path with ";" cannot come from a Path attribute, only as the default path
// of the address that set the cookie, so it is given as the sender's path.
bool passes_set_cookie_checks(const Cookie& c, CookieTime now) {
    const bool default_path = c.path.find(';') != std::string::npos;
    const auto sender = url::Url::parse("https://" + c.domain + (default_path ? c.path + "/" : "/"));
    if (!sender) return false;
    std::string header = c.name + '=' + c.value;
    if (!default_path) header += "; Path=" + c.path;
    if (!c.host_only) header += "; Domain=" + c.domain;
    if (c.secure) header += "; Secure";
    if (c.http_only) header += "; HttpOnly";
    const std::optional<Cookie> parsed = cookie_parse(*sender, header, now);
    if (!parsed || parsed->name != c.name || parsed->value != c.value || parsed->domain != c.domain ||
        parsed->path != c.path || parsed->host_only != c.host_only) {
        return false;
    }
    return c.host_only || !url::is_public_suffix(c.domain);
}

// One line of the jar file, or nothing when it is damaged.
std::optional<Cookie> parse_line(std::string_view line, CookieTime now) {
    std::vector<std::string_view> f = split(line, '\t');
    if (f.size() != 6 || f[0].empty() || f[2].empty() || !f[3].starts_with('/')) return std::nullopt;
    std::int64_t seconds = 0;
    auto [end, ec] = std::from_chars(f[4].data(), f[4].data() + f[4].size(), seconds);
    if (ec != std::errc() || end != f[4].data() + f[4].size() || seconds < 0 ||
        seconds > INT64_MAX / kJarTicksPerSecond) {
        return std::nullopt;
    }
    Cookie c{std::string(f[0]),
             std::string(f[1]),
             std::string(f[2]),
             std::string(f[3]),
             CookieTime(CookieTicks(seconds * kJarTicksPerSecond)),
             false,
             false,
             false,
             0};
    for (char flag : f[5]) {
        if (flag == 's')
            c.secure = true;
        else if (flag == 'h')
            c.http_only = true;
        else if (flag == 'o')
            c.host_only = true;
        else
            return std::nullopt;
    }
    if (!passes_set_cookie_checks(c, now)) return std::nullopt;
    return c;
}

}  // namespace

std::shared_ptr<CookieJar> CookieJar::open(std::filesystem::path file) {
    auto jar = std::make_shared<CookieJar>();
    jar->file_ = std::move(file);
    auto text = read_file(*jar->file_);
    if (text) {
        jar->load(*text, cookie_now());
    } else if (text.error() != std::errc::no_such_file_or_directory) {
        // Kept for the user instead of being overwritten by the next change;
        // move_aside logs a failure, and the jar then starts empty anyway.
        (void)move_aside(*jar->file_);
    }
    return jar;
}

void CookieJar::load(std::string_view text, CookieTime now) {
    std::lock_guard guard(lock_);
    for (std::string_view line : split(text, '\n')) {
        // No field ends in CR (none is written with one), so a CR LF line end
        // an editor left is a line end.
        if (line.ends_with('\r')) line.remove_suffix(1);
        std::optional<Cookie> cookie = parse_line(line, now);
        if (cookie) store_locked(std::move(*cookie), now, true);
    }
}

void CookieJar::store_response_cookies(const url::Url& response_url,
                                       const std::vector<std::string_view>& set_cookie_values, CookieTime now) {
    bool secure_response = cookie_secure_scheme(response_url);
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        for (std::string_view value : set_cookie_values) {
            std::optional<Cookie> cookie = cookie_parse(response_url, value, now);
            if (cookie && store_locked(std::move(*cookie), now, secure_response)) changed = true;
        }
        http_cookies_purge_expired(cookies_, now);
    }
    if (changed) persist();
}

bool CookieJar::shadows_secure_cookie(const Cookie& cookie) const {
    return std::ranges::any_of(cookies_, [&](const Cookie& old) {
        if (!old.secure || old.name != cookie.name) return false;
        bool related = cookie_domain_matches(old.domain, cookie.domain, false) ||
                       cookie_domain_matches(cookie.domain, old.domain, false);
        return related && cookie_path_matches(cookie.path, old.path);
    });
}

bool CookieJar::store_locked(Cookie cookie, CookieTime now, bool secure_response) {
    if (!within_bounds(cookie)) return false;
    if (!secure_response && !cookie.secure && shadows_secure_cookie(cookie)) return false;

    auto same = std::ranges::find_if(cookies_, [&](const Cookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    if (same != cookies_.end()) {
        cookie.seq = same->seq;
        cookies_.erase(same);
    } else {
        cookie.seq = next_seq_.fetch_add(1);
    }
    if (cookie.expires && *cookie.expires <= now) return true;
    std::string site = site_of(cookie.domain);
    cookies_.push_back(std::move(cookie));
    enforce_bounds(site);
    return true;
}

void CookieJar::enforce_bounds(const std::string& site) {
    auto of_site = [&](const Cookie& c) { return in_site(c.domain, site); };
    if (static_cast<std::size_t>(std::ranges::count_if(cookies_, of_site)) > kMaxCookiesPerSite) {
        cookies_.erase(std::ranges::find_if(cookies_, of_site));
    }
    if (cookies_.size() > kMaxCookies) cookies_.erase(cookies_.begin());
}

std::optional<std::string> CookieJar::cookie_header(const url::Url& url, CookieTime now) {
    std::string host = ascii_lower(url.hostname());
    CookieRequestContext request{now, cookie_secure_scheme(url), host, url.pathname()};
    std::lock_guard guard(lock_);
    http_cookies_purge_expired(cookies_, now);
    std::vector<const Cookie*> chosen = http_cookies_for_request(cookies_, request);
    if (chosen.empty()) return std::nullopt;
    std::string header;
    for (const Cookie* c : chosen) {
        if (!header.empty()) header += "; ";
        header += http_cookie_pair(*c);
    }
    return header;
}

std::string CookieJar::file_text(const std::vector<Cookie>& cookies) {
    std::string text;
    for (const Cookie& c : cookies) {
        if (!writable(c)) continue;
        std::int64_t seconds = c.expires->time_since_epoch().count() / kJarTicksPerSecond;
        std::string flags;
        if (c.secure) flags += 's';
        if (c.http_only) flags += 'h';
        if (c.host_only) flags += 'o';
        text += c.name + '\t' + c.value + '\t' + c.domain + '\t' + c.path + '\t' + std::to_string(seconds) + '\t' +
                flags + '\n';
    }
    return text;
}

void CookieJar::persist() {
    if (!file_) return;
    std::string text;
    {
        std::lock_guard guard(lock_);
        text = file_text(cookies_);
    }
    (void)create_private_dirs(file_->parent_path());
    (void)write_file_atomic(*file_, text);
}

std::vector<Cookie> CookieJar::cookies() const {
    std::lock_guard guard(lock_);
    return cookies_;
}

}  // namespace vuro::http
