/*
 * Reads and changes a URL kept as one serialized string, href_, with offsets marking where its
 * parts begin and end. The getters for its text cut views out of href_, so a view must not be used
 * after the URL changes. Apart from set_href, which parses anew, the setters take the URL apart
 * into UrlParts, replace what they are given and let build() write a new string with new offsets.
 * That result replaces the URL only once it is complete, and a refused value leaves the URL as it
 * was.
 */
#include "vuro/url/url.hpp"

#include <charconv>

#include "chars.hpp"
#include "host.hpp"
#include "url_internal.hpp"

namespace vuro::url {

using namespace detail;

namespace {

// Takes the first offset that is set. The query comes before the fragment in href_, so a caller
// with both passes the query's start first.
std::uint32_t end_or(std::uint32_t a, std::uint32_t b, std::size_t size) {
    if (a != kNpos) return a;
    if (b != kNpos) return b;
    return static_cast<std::uint32_t>(size);
}

}  // namespace

std::string_view Url::username() const {
    if (host_kind_ == HostKind::none) return {};
    return std::string_view(href_).substr(scheme_end_ + 3, username_end_ - scheme_end_ - 3);
}

// Equal offsets mean no credentials, and the byte at username_end_ is then not theirs, so this is
// tested before looking for ':'. The 2 takes off ':' and '@': with username_end_ 9 and host_start_
// 12, one byte at 10 is left.
std::string_view Url::password() const {
    if (host_kind_ == HostKind::none || username_end_ == host_start_ || href_[username_end_] != ':') return {};
    return std::string_view(href_).substr(username_end_ + 1, host_start_ - username_end_ - 2);
}

// build() puts at least the '@' between these two offsets when there is a username or a password.
bool Url::has_credentials() const { return host_kind_ != HostKind::none && username_end_ != host_start_; }

std::string_view Url::hostname() const {
    if (host_kind_ == HostKind::none) return {};
    return std::string_view(href_).substr(host_start_, host_end_ - host_start_);
}

// Runs up to the path, so unlike hostname() it includes ':' and the port.
std::string_view Url::host() const {
    if (host_kind_ == HostKind::none) return {};
    return std::string_view(href_).substr(host_start_, path_start_ - host_start_);
}

// A negative port_ means that href_ has no port written in it.
std::string_view Url::port() const {
    if (port_ < 0) return {};
    return std::string_view(href_).substr(host_end_ + 1, path_start_ - host_end_ - 1);
}

std::optional<std::uint16_t> Url::port_number() const {
    if (port_ < 0) return std::nullopt;
    return static_cast<std::uint16_t>(port_);
}

std::string_view Url::pathname() const {
    const std::uint32_t end = end_or(query_start_, fragment_start_, href_.size());
    return std::string_view(href_).substr(path_start_, end - path_start_);
}

// No value without a '?', but an empty one for a lone '?'; search() returns empty for both.
std::optional<std::string_view> Url::query() const {
    if (query_start_ == kNpos) return std::nullopt;
    const std::uint32_t end = end_or(fragment_start_, kNpos, href_.size());
    return std::string_view(href_).substr(query_start_ + 1, end - query_start_ - 1);
}

std::optional<std::string_view> Url::fragment() const {
    if (fragment_start_ == kNpos) return std::nullopt;
    return std::string_view(href_).substr(fragment_start_ + 1);
}

std::string_view Url::search() const {
    if (query_start_ == kNpos) return {};
    const std::uint32_t end = end_or(fragment_start_, kNpos, href_.size());
    if (end == query_start_ + 1) return {};
    return std::string_view(href_).substr(query_start_, end - query_start_);
}

std::string_view Url::hash() const {
    if (fragment_start_ == kNpos || fragment_start_ + 1 == href_.size()) return {};
    return std::string_view(href_).substr(fragment_start_);
}

std::string_view Url::href_without_fragment() const {
    return std::string_view(href_).substr(0, fragment_start_ == kNpos ? href_.size() : fragment_start_);
}

Origin Url::origin() const {
    switch (special_) {
        case kHttp:
        case kHttps:
        case kWs:
        case kWss:
        case kFtp: return Origin::tuple(std::string(scheme()), std::string(hostname()), port_number());
        default: break;
    }
    if (scheme() == "blob") {
        const auto inner = Url::parse(pathname());
        if (inner && (inner->special_ == kHttp || inner->special_ == kHttps)) return inner->origin();
    }
    return Origin::opaque();
}

// ---- UrlParts: take apart, replace, serialize again ----

UrlParts::UrlParts(const Url& url)
    : scheme(url.scheme()),
      special(url.special_),
      username(url.username()),
      password(url.password()),
      host_kind(url.host_kind_),
      host(url.hostname()),
      port(url.port_),
      path(url.pathname()),
      opaque_path(url.opaque_path_),
      query(url.query()),
      fragment(url.fragment()) {}

// Each offset is the length of the string at that moment, so the order of appends and assignments
// matters. The parts are written as they stand, without encoding or checks; callers must have done
// both.
Url UrlParts::build() const {
    Url url;
    std::string& o = url.href_;
    // The 16 cover the separators and the port: "://", ':', '@', ':', five digits, '?' and '#'
    // come to 13.
    o.reserve(scheme.size() + username.size() + password.size() + host.size() + path.size() +
              (query ? query->size() : 0) + (fragment ? fragment->size() : 0) + 16);
    o.append(scheme);
    url.scheme_end_ = static_cast<std::uint32_t>(o.size());
    o.push_back(':');
    if (host_kind != HostKind::none) {
        o.append("//");
        o.append(username);
        url.username_end_ = static_cast<std::uint32_t>(o.size());
        if (!password.empty()) {
            o.push_back(':');
            o.append(password);
        }
        // A password without a username still needs the '@': ":p@h".
        if (!username.empty() || !password.empty()) o.push_back('@');
        url.host_start_ = static_cast<std::uint32_t>(o.size());
        o.append(host);
        url.host_end_ = static_cast<std::uint32_t>(o.size());
        if (port >= 0) {
            o.push_back(':');
            char buf[8];
            o.append(buf, std::to_chars(buf, buf + sizeof buf, port).ptr);
        }
    } else {
        url.username_end_ = url.host_start_ = url.host_end_ = static_cast<std::uint32_t>(o.size());
        // Without a host, a path starting with "//" would be parsed as one. Scheme "a" with path
        // "//b" becomes "a:/.//b"; path_start_ is taken after the "/.", so pathname() still gives
        // "//b".
        if (!opaque_path && path.size() >= 2 && path[0] == '/' && path[1] == '/') o.append("/.");
    }
    url.path_start_ = static_cast<std::uint32_t>(o.size());
    o.append(path);
    if (query) {
        url.query_start_ = static_cast<std::uint32_t>(o.size());
        o.push_back('?');
        o.append(*query);
    }
    if (fragment) {
        url.fragment_start_ = static_cast<std::uint32_t>(o.size());
        o.push_back('#');
        o.append(*fragment);
    }
    url.port_ = port;
    url.host_kind_ = host_kind;
    url.opaque_path_ = opaque_path;
    url.special_ = special;
    return url;
}

// ---- setters ----

namespace {

// The scheme is tested too, since a file URL can have a host that is not empty.
bool cannot_have_credentials_or_port(const Url& url) {
    return url.host_kind() == HostKind::none || url.host_kind() == HostKind::empty || url.scheme() == "file";
}

// Leading ASCII digits of `in` as a port; no value when there are none or
// the number is above 65535.
std::optional<std::int32_t> leading_port(std::string_view in) {
    // Checking the limit after each digit keeps the value from overflowing. "8080x" gives 8080,
    // "65536" gives nothing.
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < in.size() && is_ascii_digit(static_cast<unsigned char>(in[i])); ++i) {
        value = value * 10 + (in[i] - '0');
        if (value > 65535) return std::nullopt;
    }
    if (i == 0) return std::nullopt;
    return value;
}

}  // namespace

bool Url::set_href(std::string_view value) {
    auto parsed = Url::parse(value);
    if (!parsed) return false;
    *this = std::move(*parsed);
    return true;
}

// Uses the text before the first ':', or all of it when there is none, so "WS:x" asks for "ws".
// Returns false when the change is refused.
bool Url::set_protocol(std::string_view value) {
    std::string scratch;
    const std::string_view in = strip_tabs_and_newlines(value, scratch);
    if (in.empty() || !is_ascii_alpha(static_cast<unsigned char>(in[0]))) return false;
    std::string scheme;
    std::size_t i = 0;
    for (; i < in.size() && in[i] != ':'; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return false;
        scheme.push_back(ascii_lower(in[i]));
    }
    const std::uint8_t new_special = special_scheme(scheme);
    // A special scheme can only be replaced by another special one, and likewise for the rest.
    if ((new_special != kNotSpecial) != is_special()) return false;
    // A file URL holds no credentials or port, so a URL with either cannot become one; the next
    // test keeps a file URL without a host from taking a scheme that needs one.
    if ((has_credentials() || port_ >= 0) && new_special == kFile) return false;
    if (special_ == kFile && host_kind_ == HostKind::empty) return false;
    UrlParts parts(*this);
    parts.scheme = scheme;
    parts.special = new_special;
    // The port may be the default of the new scheme: 443 on an http URL is dropped when it becomes
    // https.
    if (parts.port >= 0 && parts.port == default_port(new_special)) parts.port = -1;
    *this = parts.build();
    return true;
}

void Url::set_username(std::string_view value) {
    if (cannot_have_credentials_or_port(*this)) return;
    // Encoded first because build() writes it raw, where a plain '@' or '/' would end the username
    // early.
    const std::string encoded = percent_encode(value, EncodeSet::userinfo);
    UrlParts parts(*this);
    parts.username = encoded;
    *this = parts.build();
}

void Url::set_password(std::string_view value) {
    if (cannot_have_credentials_or_port(*this)) return;
    const std::string encoded = percent_encode(value, EncodeSet::userinfo);
    UrlParts parts(*this);
    // An empty password also removes its ':', and the '@' too when there is no username.
    parts.password = encoded;
    *this = parts.build();
}

namespace {

// The host and hostname setters: the host state (or file host state) with a state override.
void set_host_with_override(Url& url, std::string_view value, bool hostname_only) {
    if (url.has_opaque_path()) return;
    std::string scratch;
    const std::string_view in = strip_tabs_and_newlines(value, scratch);
    const bool special = url.is_special();
    std::size_t end = 0;
    // A backslash ends the host only in special schemes, where it counts as a slash.
    while (end < in.size() && in[end] != '/' && in[end] != '?' && in[end] != '#' && !(special && in[end] == '\\')) {
        ++end;
    }
    UrlParts parts(url);
    std::string host;
    // File URLs have no port, so a ':' is not split off here but goes to parse_host with the rest.
    if (url.scheme() == "file") {
        const std::string_view buffer = in.substr(0, end);
        if (buffer.empty()) {
            parts.host_kind = HostKind::empty;
        } else {
            const auto kind = parse_host(buffer, false, host);
            if (!kind) return;
            parts.host_kind = host == "localhost" ? HostKind::empty : *kind;
            if (host == "localhost") host.clear();
        }
        parts.host = host;
        url = parts.build();
        return;
    }
    // Colons inside brackets belong to an IPv6 address: in "[::1]:80" the one at index 5 is found.
    std::size_t colon = std::string_view::npos;
    bool inside_brackets = false;
    for (std::size_t i = 0; i < end; ++i) {
        if (in[i] == '[') inside_brackets = true;
        if (in[i] == ']') inside_brackets = false;
        if (in[i] == ':' && !inside_brackets) {
            colon = i;
            break;
        }
    }
    const std::string_view buffer = in.substr(0, colon == std::string_view::npos ? end : colon);
    if (colon != std::string_view::npos) {
        // set_hostname refuses a value with a port altogether instead of using its host part.
        if (buffer.empty() || hostname_only) return;
    } else {
        if (buffer.empty() && special) return;
        // Other schemes may have an empty host, but not while credentials or a port depend on it.
        if (buffer.empty() && (url.has_credentials() || url.port_number())) return;
    }
    const auto kind = parse_host(buffer, !special, host);
    if (!kind) return;
    parts.host_kind = *kind;
    parts.host = host;
    if (colon != std::string_view::npos) {
        // Digits are read up to the first other character, so "h:81/x" gives 81. With no usable
        // number, as in "h:" or "h:99999", the host changes and the old port stays.
        const auto port = leading_port(in.substr(colon + 1));
        if (port) parts.port = *port == default_port(parts.special) ? -1 : *port;
    }
    url = parts.build();
}

}  // namespace

void Url::set_host(std::string_view value) { set_host_with_override(*this, value, false); }

void Url::set_hostname(std::string_view value) { set_host_with_override(*this, value, true); }

void Url::set_port(std::string_view value) {
    if (cannot_have_credentials_or_port(*this)) return;
    std::string scratch;
    const std::string_view in = strip_tabs_and_newlines(value, scratch);
    UrlParts parts(*this);
    // Tests the value as given: only a truly empty one removes the port. One that is empty after
    // stripping has no digits and changes nothing.
    if (value.empty()) {
        parts.port = -1;
    } else {
        const auto port = leading_port(in);
        if (!port) return;
        parts.port = *port == default_port(special_) ? -1 : *port;
    }
    *this = parts.build();
}

void Url::set_pathname(std::string_view value) {
    if (opaque_path_) return;
    std::string scratch;
    const std::string_view in = strip_tabs_and_newlines(value, scratch);
    std::string path;
    if (is_special()) {
        // Steps over one leading slash, which may be a backslash in special schemes only.
        const std::size_t p = !in.empty() && (in[0] == '/' || in[0] == '\\') ? 1 : 0;
        run_path_state(path, 0, in, p, special_, true);
    } else if (!in.empty()) {
        run_path_state(path, 0, in, in[0] == '/' ? 1 : 0, special_, true);
    } else if (host_kind_ == HostKind::none) {
        // An empty value clears the path when there is a host; without one the path becomes "/".
        path = "/";
    }
    UrlParts parts(*this);
    parts.path = path;
    *this = parts.build();
}

void Url::set_search(std::string_view value) {
    UrlParts parts(*this);
    std::string query;
    if (value.empty()) {
        parts.query.reset();
    } else {
        std::string scratch;
        std::string_view in = strip_tabs_and_newlines(value, scratch);
        // build() writes its own '?', so one is taken off here. The value "?" leaves an empty
        // query, while an empty value removes the query with its '?'.
        if (!in.empty() && in[0] == '?') in.remove_prefix(1);
        append_encoded(query, in, is_special() ? EncodeSet::special_query : EncodeSet::query);
        parts.query = query;
    }
    *this = parts.build();
}

void Url::set_hash(std::string_view value) {
    UrlParts parts(*this);
    std::string fragment;
    if (value.empty()) {
        parts.fragment.reset();
    } else {
        std::string scratch;
        std::string_view in = strip_tabs_and_newlines(value, scratch);
        // As in set_search, one leading '#' goes because build() adds it, and "#" alone leaves an
        // empty fragment.
        if (!in.empty() && in[0] == '#') in.remove_prefix(1);
        append_encoded(fragment, in, EncodeSet::fragment);
        parts.fragment = fragment;
    }
    *this = parts.build();
}

}  // namespace vuro::url
