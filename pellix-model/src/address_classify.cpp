/*
 * Decides whether typed text is empty, an address or a search. The text is trimmed, a leading "?"
 * forces a search, then scheme_form tries an explicit known scheme; when it declines, host_form
 * picks http or https from the shape of the host, and what neither accepts is searched for. Both
 * routes end in the URL parser, so an address comes out as the parser writes it, not as it was
 * typed. The host tests further down are pure functions, and the top-level-domain lookup compares
 * exactly, so it expects ASCII lower case.
 */
#include "pellix/model/address_classify.hpp"

#include <algorithm>
#include <array>

#include "text_scan.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/url.hpp"

namespace pellix {

namespace {

// Entries must be lower case and without a dot, because addr_tld_known compares them exactly.
// Their order does not matter to the linear lookup. A name that also stands in the generic list,
// such as "ai" or "tv", changes nothing, since a hit in one list is enough.
constexpr std::string_view kCountryCodeTlds[] = {
    "ac", "ad", "ae", "af", "ag", "ai", "al", "am", "ao", "aq", "ar", "as", "at", "au", "aw", "ax", "az", "ba", "bb",
    "bd", "be", "bf", "bg", "bh", "bi", "bj", "bm", "bn", "bo", "br", "bs", "bt", "bw", "by", "bz", "ca", "cc", "cd",
    "cf", "cg", "ch", "ci", "ck", "cl", "cm", "cn", "co", "cr", "cu", "cv", "cw", "cx", "cy", "cz", "de", "dj", "dk",
    "dm", "do", "dz", "ec", "ee", "eg", "er", "es", "et", "eu", "fi", "fj", "fk", "fm", "fo", "fr", "ga", "gb", "gd",
    "ge", "gf", "gg", "gh", "gi", "gl", "gm", "gn", "gp", "gq", "gr", "gs", "gt", "gu", "gw", "gy", "hk", "hm", "hn",
    "hr", "ht", "hu", "id", "ie", "il", "im", "in", "io", "iq", "ir", "is", "it", "je", "jm", "jo", "jp", "ke", "kg",
    "kh", "ki", "km", "kn", "kp", "kr", "kw", "ky", "kz", "la", "lb", "lc", "li", "lk", "lr", "ls", "lt", "lu", "lv",
    "ly", "ma", "mc", "md", "me", "mg", "mh", "mk", "ml", "mm", "mn", "mo", "mp", "mq", "mr", "ms", "mt", "mu", "mv",
    "mw", "mx", "my", "mz", "na", "nc", "ne", "nf", "ng", "ni", "nl", "no", "np", "nr", "nu", "nz", "om", "pa", "pe",
    "pf", "pg", "ph", "pk", "pl", "pm", "pn", "pr", "ps", "pt", "pw", "py", "qa", "re", "ro", "rs", "ru", "rw", "sa",
    "sb", "sc", "sd", "se", "sg", "sh", "si", "sk", "sl", "sm", "sn", "so", "sr", "ss", "st", "su", "sv", "sx", "sy",
    "sz", "tc", "td", "tf", "tg", "th", "tj", "tk", "tl", "tm", "tn", "to", "tr", "tt", "tv", "tw", "tz", "ua", "ug",
    "uk", "us", "uy", "uz", "va", "vc", "ve", "vg", "vi", "vn", "vu", "wf", "ws", "ye", "yt", "za", "zm", "zw",
};

constexpr std::string_view kGenericTlds[] = {
    "aero",        "agency",    "ai",       "app",        "art",        "arpa",        "asia",        "bank",
    "bar",         "beer",      "berlin",   "bike",       "biz",        "blog",        "book",        "build",
    "business",    "cafe",      "camp",     "capital",    "care",       "cat",         "center",      "chat",
    "church",      "city",      "click",    "cloud",      "club",       "codes",       "coffee",      "college",
    "com",         "community", "company",  "computer",   "consulting", "coop",        "design",      "dev",
    "digital",     "directory", "earth",    "eco",        "edu",        "education",   "email",       "energy",
    "engineering", "eus",       "events",   "exchange",   "expert",     "farm",        "film",        "finance",
    "fish",        "fit",       "foo",      "food",       "foundation", "free",        "fun",         "fund",
    "game",        "games",     "garden",   "gay",        "gle",        "global",      "gmbh",        "goog",
    "google",      "gov",       "green",    "group",      "guide",      "guru",        "health",      "help",
    "host",        "house",     "info",     "ink",        "institute",  "int",         "jobs",        "kitchen",
    "land",        "lat",       "law",      "life",       "link",       "live",        "llc",         "lol",
    "london",      "love",      "ltd",      "media",      "menu",       "mil",         "mobi",        "moe",
    "money",       "museum",    "music",    "name",       "net",        "network",     "new",         "news",
    "nexus",       "ngo",       "ninja",    "nyc",        "one",        "onion",       "online",      "ooo",
    "org",         "page",      "paris",    "partners",   "photo",      "photography", "photos",      "pics",
    "pink",        "place",     "plus",     "post",       "press",      "pro",         "productions", "quebec",
    "radio",       "recipes",   "red",      "rest",       "rocks",      "run",         "sale",        "school",
    "science",     "scot",      "services", "sh",         "shop",       "show",        "site",        "social",
    "software",    "solutions", "space",    "store",      "stream",     "studio",      "style",       "support",
    "systems",     "team",      "tech",     "technology", "tel",        "test",        "tips",        "today",
    "tokyo",       "tools",     "top",      "town",       "toys",       "trade",       "travel",      "tube",
    "tv",          "uno",       "vip",      "vision",     "wales",      "wang",        "watch",       "web",
    "website",     "wiki",      "win",      "wine",       "work",       "works",       "world",       "wtf",
    "xxx",         "xyz",       "yoga",     "zone",
};

// Adding or dropping a name stops the build until the count here is changed as well, so a table
// cannot change its length unnoticed.
static_assert(std::size(kCountryCodeTlds) == 246);
static_assert(std::size(kGenericTlds) == 196);

// Accepted by addr_tld_known but kept out of the lists that the two accessors at the end return;
// "example" and "invalid" stand only here.
constexpr std::array<std::string_view, 3> kReservedTlds = {"test", "example", "invalid"};

// With a scheme not named here, scheme_form declines and the host form decides. "foo:bar" then
// fails as host and port, because "bar" is no number, and is searched for.
constexpr std::array<std::string_view, 12> kKnownSchemes = {
    "http", "https", "file", "data", "maps", "about", "tel", "sms", "mailto", "facetime", "itms-apps", "view-source",
};

using detail::has_white_space;
using vuro::ascii_lower;
using vuro::is_ascii_alpha;
using vuro::is_ascii_digit;

bool listed_in(std::span<const std::string_view> list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// One or more ASCII digits after an optional "+", with a value of at most `max`.
bool is_bounded_number(std::string_view text, unsigned max) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    unsigned value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Stopping once the limit is passed also keeps the arithmetic in range: with a limit of
        // 65535, value is never above 655359 at this test, however many digits follow. Leading
        // zeros do no harm, so "0080" is 80.
        if (value > max) return false;
    }
    return true;
}

bool is_valid_port(std::string_view text) { return is_bounded_number(text, 65535); }

bool is_scheme_char(char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.'; }

// Gives the parser's serialization of the address, or none when parsing fails. The host is
// demanded only where the caller asks for it, since addresses such as "about:blank" have none.
std::optional<std::string> parsed_with_host(std::string_view text, bool host_required) {
    auto url = vuro::url::Url::parse(text);
    if (!url) return std::nullopt;
    if (host_required && !detail::url_host(*url)) return std::nullopt;
    return std::string(url->href());
}

// The scheme form, or none when classification goes on with the host form.
std::optional<std::string> scheme_form(std::string_view t) {
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme_part = t.substr(0, colon);
    if (!std::all_of(scheme_part.begin(), scheme_part.end(), is_scheme_char)) return std::nullopt;
    const std::string_view after = t.substr(colon + 1);
    // A digit right after the first colon is taken for a port, so "localhost:8080" goes on to the
    // host form instead of being read as a scheme named "localhost". A "://" anywhere in the text
    // switches this rule off.
    if (!after.empty() && is_ascii_digit(after.front()) && t.find("://") == std::string_view::npos) return std::nullopt;
    const std::string scheme = ascii_lower(scheme_part);
    if (!listed_in(kKnownSchemes, scheme)) return std::nullopt;
    const bool web = scheme == "http" || scheme == "https";
    if (has_white_space(t)) {
        bool allowed = scheme == "data";
        if (web && after.starts_with('/')) {
            std::string_view authority = after;
            while (authority.starts_with('/')) authority.remove_prefix(1);
            authority = authority.substr(0, authority.find_first_of("/?#"));
            allowed = !has_white_space(authority);
        }
        if (!allowed) return std::nullopt;
    }
    // Only http and https must have a host. When parsing fails the result is none, so the text
    // still gets its turn in the host form.
    return parsed_with_host(t, web);
}

// The scheme for the host form, or none when the text searches.
std::optional<std::string_view> host_form_scheme(std::string_view t) {
    // find_first_of gives npos, the largest value, when there is no delimiter; the minimum then
    // makes the whole text the authority and leaves the remainder empty.
    const std::size_t authority_end = std::min(t.find_first_of("/?#"), t.size());
    const std::string_view authority = t.substr(0, authority_end);
    const std::string_view remainder = t.substr(authority_end);

    std::string_view host_and_port = authority;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        if (user.find(':') == std::string_view::npos || user.starts_with(':')) return std::nullopt;
        host_and_port = authority.substr(at + 1);
    }
    if (host_and_port.empty()) return std::nullopt;

    std::string_view host;
    bool has_port = false;
    // A bracketed host is cut at its closing bracket first, because its own colons would mislead
    // the port search below. In "[::1]:8080" the bracket closes at index 4, the port is read from
    // index 6, and the host keeps both brackets.
    if (host_and_port.starts_with('[')) {
        const std::size_t close = host_and_port.find(']', 1);
        if (close == std::string_view::npos) return std::nullopt;
        if (close + 1 < host_and_port.size()) {
            if (host_and_port[close + 1] != ':' || !is_valid_port(host_and_port.substr(close + 2))) return std::nullopt;
            has_port = true;
        }
        host = host_and_port.substr(0, close + 1);
    } else if (const std::size_t colon = host_and_port.rfind(':'); colon != std::string_view::npos) {
        // A colon must be followed by a valid port and preceded by a host, so "example.com:" and
        // ":80" are both searched for.
        if (!is_valid_port(host_and_port.substr(colon + 1)) || colon == 0) return std::nullopt;
        host = host_and_port.substr(0, colon);
        has_port = true;
    } else {
        host = host_and_port;
    }

    const std::string lower = ascii_lower(host);
    if (lower == "localhost" || lower.ends_with(".localhost")) return "http";
    if (addr_is_ip_host(lower)) return "http";
    const bool dotted = lower.find('.') != std::string::npos;
    // An explicit port is enough to make a single word a host: "router:8080" opens over http,
    // while "router" alone is searched for.
    if (has_port && !dotted) return "http";
    if (dotted) {
        // A dotted name needs valid labels and a known last label. "example.com" gets https;
        // "3.14" is searched for, because "5" or "14" as a last label is not made of letters.
        if (addr_is_host_name(lower) && addr_tld_known(lower)) return "https";
        return std::nullopt;
    }
    // A slash after a single word also marks it as a host, so "router/admin" opens over http. A
    // "?" or "#" in that place does not.
    if (remainder.starts_with('/') && addr_is_host_label(lower)) return "http";
    return std::nullopt;
}

TypedAddress host_form(std::string_view t) {
    // Unlike the scheme form, white space anywhere rules out an address here, even in the path:
    // "example.com/a b" is a search.
    if (has_white_space(t)) return TypedAddress::search(std::string(t));
    const auto scheme = host_form_scheme(t);
    if (!scheme) return TypedAddress::search(std::string(t));
    std::string candidate(*scheme);
    candidate.append("://").append(t);
    // The shape tests above are only a first sieve. If the parser refuses the completed address,
    // the text as typed is searched for, without the added scheme.
    auto url = parsed_with_host(candidate, true);
    if (!url) return TypedAddress::search(std::string(t));
    return TypedAddress::url(std::move(*url));
}

}  // namespace

TypedAddress addr_classify_input(std::string_view text) {
    const std::string_view t = vuro::trim_white_space(text);
    if (t.empty()) return TypedAddress::empty();
    // The "?" goes before any other test, so "?example.com" searches for "example.com" instead of
    // opening it. A "?" with nothing behind it counts as empty.
    if (t.starts_with('?')) {
        const std::string_view rest = vuro::trim_white_space(t.substr(1));
        if (rest.empty()) return TypedAddress::empty();
        return TypedAddress::search(std::string(rest));
    }
    if (auto url = scheme_form(t)) return TypedAddress::url(std::move(*url));
    return host_form(t);
}

std::optional<std::string> addr_url_from_input(std::string_view text) {
    TypedAddress typed = addr_classify_input(text);
    // Empty input and searches both give none, so a caller that must tell them apart needs
    // addr_classify_input.
    if (typed.kind != TypedAddress::Kind::Url) return std::nullopt;
    return std::move(typed.text);
}

bool addr_tld_known(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    const std::size_t dot = host.rfind('.');
    const std::string_view label = dot == std::string_view::npos ? host : host.substr(dot + 1);
    // Encoded and non-ASCII last labels are accepted without a lookup, as the tables hold only
    // ASCII names. The bare prefix "xn--" gets past neither this test nor the letters-only test
    // below.
    if (label.size() > 3 && label.starts_with("xn--")) return true;
    if (!detail::is_ascii(label)) return true;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return is_ascii_alpha(c); })) return false;
    return listed_in(kCountryCodeTlds, label) || listed_in(kGenericTlds, label) || listed_in(kReservedTlds, label);
}

bool addr_is_ip_host(std::string_view host) {
    if (host.starts_with('[')) {
        std::string probe("http://");
        probe.append(host).append("/");
        return vuro::url::Url::parse(probe).has_value();
    }
    std::size_t parts = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t dot = host.find('.', at);
        const std::string_view part = host.substr(at, dot == std::string_view::npos ? host.size() - at : dot - at);
        // An empty part fails too, so "1..2.3" and "1.2.3.4." are not IP hosts.
        if (!is_bounded_number(part, 255)) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        at = dot + 1;
    }
    return parts == 4;
}

bool addr_is_host_label(std::string_view label) {
    // The limit of 63 counts UTF-8 bytes, not characters, so a label in a non-Latin script reaches
    // it with fewer letters.
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (std::size_t i = 0; i < label.size();) {
        const detail::Scalar s = detail::scalar_at(label, i);
        // Letters and digits of any script pass, as does the underscore. Stepping by the scalar's
        // length keeps multi-byte characters whole.
        if (s.value != '-' && s.value != '_' && !detail::is_letter_or_digit(s.value)) return false;
        i += s.length;
    }
    return true;
}

bool addr_is_host_name(std::string_view host) {
    // One trailing dot is allowed, so "example.com." passes. Any other empty label fails in
    // addr_is_host_label, which covers "a..b" and the empty host.
    if (host.ends_with('.')) host.remove_suffix(1);
    std::size_t at = 0;
    while (true) {
        const std::size_t dot = host.find('.', at);
        const std::string_view label = host.substr(at, dot == std::string_view::npos ? host.size() - at : dot - at);
        if (!addr_is_host_label(label)) return false;
        if (dot == std::string_view::npos) return true;
        at = dot + 1;
    }
}

// Both spans view static tables, so they stay valid for the whole run of the program.
std::span<const std::string_view> addr_country_code_tlds() { return kCountryCodeTlds; }
std::span<const std::string_view> addr_generic_tlds() { return kGenericTlds; }

}  // namespace pellix
