/*
 * Reads simple http and https addresses by scanning their bytes, and falls back to the URL parser
 * for the rest. split_plain does the shared work: it cuts off the scheme, checks the host and
 * port, and notes where the authority ends. plain_web_host returns those pieces, while
 * plain_page_key also checks the path and query and returns the text up to the fragment.
 * comparison_key tries that key first, then addr_page_key_url, then the raw text. The views handed
 * out point into the caller's url, so that text must outlive them.
 */
#include "plain_address.hpp"

#include "pellix/model/address_forms.hpp"
#include "text_scan.hpp"

namespace pellix::detail {

namespace {

// Uppercase letters are left out because the parser would lowercase them, so "Example.com" has to
// take the parser's route.
bool is_host_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Characters that the parser copies unchanged into the path and query of a
// special URL (a conservative subset).
bool is_kept_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
        case '%':
        case '?': return true;
        default: return false;
    }
}

// Domain labels only: no empty label, no punycode to validate, and a last
// label that cannot read as an IPv4 number.
bool is_plain_domain(std::string_view host) {
    if (host.empty()) return false;
    std::size_t at = 0;
    while (true) {
        const std::size_t dot = host.find('.', at);
        const std::string_view label =
            host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        if (label.empty() || label.starts_with("xn--")) return false;
        if (dot == std::string_view::npos) return !(label.front() >= '0' && label.front() <= '9');
        at = dot + 1;
    }
}

// Reports success through ok. A leading zero is refused because the parser would drop it, and five
// digits at most still lets 70000 through to the range check below, which refuses it.
std::optional<std::uint16_t> plain_port(std::string_view digits, bool& ok) {
    ok = !digits.empty() && digits.size() <= 5 && digits.front() != '0';
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') ok = false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!ok || value > 65535) {
        ok = false;
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

struct Split {
    WebHost web;
    std::size_t authority_end;  // index in the url
    // True even when the port is the scheme's default and web.port therefore stays empty.
    bool has_port_text;
};

std::optional<Split> split_plain(std::string_view url) {
    std::size_t start = 0;
    Split split{};
    if (url.starts_with("https://")) {
        split.web.scheme = "https";
        start = 8;
    } else if (url.starts_with("http://")) {
        split.web.scheme = "http";
        start = 7;
    } else {
        return std::nullopt;
    }
    std::size_t end = start;
    while (end < url.size() && is_host_char(url[end])) ++end;
    const std::string_view host = url.substr(start, end - start);
    if (!is_plain_domain(host)) return std::nullopt;
    std::size_t colon = std::string_view::npos;
    if (end < url.size() && url[end] == ':') {
        colon = end - start;
        ++end;
        while (end < url.size() && url[end] >= '0' && url[end] <= '9') ++end;
    }
    // The host scan stops at the first character outside its set, so user info, an underscore, a
    // backslash or a non-ASCII byte ends up here and is refused.
    if (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#') return std::nullopt;
    const std::string_view authority = url.substr(start, end - start);
    split.web.host = host;
    split.authority_end = end;
    split.has_port_text = colon != std::string_view::npos;
    if (split.has_port_text) {
        bool ok = false;
        const auto port = plain_port(authority.substr(colon + 1), ok);
        if (!ok) return std::nullopt;
        const std::uint16_t default_port = split.web.scheme == "https" ? 443 : 80;
        if (*port != default_port) split.web.port = port;
    }
    return split;
}

// The parser resolves "." and ".." segments, also when the dots are written as %2e, so such a path
// would not stay as typed. The escape is looked for anywhere in the path, which also turns away
// harmless names like "a%2eb".
bool has_dot_segment(std::string_view path) {
    if (path.find("%2e") != std::string_view::npos || path.find("%2E") != std::string_view::npos) return true;
    std::size_t at = 0;
    while (true) {
        const std::size_t slash = path.find('/', at);
        const std::string_view segment =
            path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        if (segment == "." || segment == "..") return true;
        if (slash == std::string_view::npos) return false;
        at = slash + 1;
    }
}

}  // namespace

std::optional<WebHost> plain_web_host(std::string_view url) {
    const auto split = split_plain(url);
    if (!split) return std::nullopt;
    return split->web;
}

std::optional<std::string_view> plain_page_key(std::string_view url) {
    const auto split = split_plain(url);
    // A written port is refused even if it is the default, because the parser would drop ":443"
    // from an https address and the text would no longer equal its serialization.
    if (!split || split->has_port_text) return std::nullopt;
    const std::size_t end = std::min(url.find('#'), url.size());
    if (split->authority_end >= end || url[split->authority_end] != '/') return std::nullopt;
    const std::string_view rest = url.substr(split->authority_end, end - split->authority_end);
    for (char c : rest) {
        if (!is_kept_char(c)) return std::nullopt;
    }
    // Dots are checked in the path alone, since the parser leaves ".." in a query as it is.
    if (has_dot_segment(rest.substr(0, rest.find('?')))) return std::nullopt;
    return url.substr(0, end);
}

std::string comparison_key(std::string_view url) {
    if (auto key = plain_page_key(url)) return std::string(*key);
    if (auto key = addr_page_key_url(url)) return std::move(*key);
    return std::string(url);
}

}  // namespace pellix::detail
