/*
 * Answers HTTP sign-in challenges. A challenge header is split into schemes with their parameters,
 * auth_choose picks one, and auth_authorization turns that choice and the prompt's answer into an
 * outcome: a Bearer, Basic or Digest value to send, a cancel, or delivery of the response.
 * auth_set_header then puts a value into a request. AuthCache keeps answers by origin and realm
 * under its own lock; the other shared state is the counter behind auth_digest_cnonce.
 */
#include "vuro/http/auth.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <fmt/format.h>

#include "vuro/base/ascii.hpp"
#include "vuro/base/base64.hpp"
#include "vuro/base/text.hpp"
#include "vuro/http/digest.hpp"
#include "vuro/http/headers.hpp"

namespace vuro::http {

namespace {

// Reads one UTF-8 scalar at `at`; an ill-formed byte reads as U+FFFD.
char32_t scalar_at(std::string_view text, std::size_t at, std::size_t& length) {
    // For example the bytes E2 80 83 give extra = 2, and the lead's low four bits plus two groups
    // of six build 0x2003. Each failure leaves length at 1, so the caller steps over one byte and
    // tries again at the next.
    auto lead = static_cast<unsigned char>(text[at]);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || at + extra >= text.size()) {
        return U'\uFFFD';
    }
    char32_t c = lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return U'\uFFFD';
        c = (c << 6) | (next & 0x3F);
    }
    // The smallest scalar for each sequence length. An overlong form falls below it: C0 A0 decodes
    // to 0x20, under 0x80, so it does not pass as a space.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra]) return U'\uFFFD';
    length = extra + 1;
    return c;
}

// The first white-space character of `text`: its offset and byte length.
std::pair<std::size_t, std::size_t> find_white_space(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        char32_t c = scalar_at(text, at, length);
        if (is_white_space(c)) return {at, length};
        at += length;
    }
    return {std::string_view::npos, 0};
}

// Splits at commas outside quoted strings; the views point into value. Digest realm="a,b",
// nonce="c" gives two pieces, the second with its leading space. Empty input gives one empty
// piece.
std::vector<std::string_view> split_outside_quotes(std::string_view value) {
    std::vector<std::string_view> pieces;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (quoted && c == '\\') {
            // Skips the escaped character, so \" does not end the quoted string.
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            pieces.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(value.substr(start));
    return pieces;
}

// Text without a quote at both ends comes back as it is. Inside the quotes a backslash gives way
// to the character after it, and a lone one at the end is dropped.
std::string unquote(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (++i < value.size()) out.push_back(value[i]);
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

// Splits at the first '=', so a value may hold more of them. With no '=' or no name before it, the
// whole piece is kept under token68. Names are stored in lower case, which Challenge::param relies
// on.
void add_param(Challenge& challenge, std::string_view piece) {
    std::size_t eq = piece.find('=');
    std::string key = eq == std::string_view::npos ? std::string() : ascii_lower(trim_white_space(piece.substr(0, eq)));
    if (key.empty()) {
        challenge.params.emplace_back("token68", std::string(piece));
        return;
    }
    challenge.params.emplace_back(std::move(key), unquote(trim_white_space(piece.substr(eq + 1))));
}

// Order of preference for auth_choose. A scheme without its own case ranks 0 but can still be
// chosen when nothing better is offered.
int rank(const AuthScheme& scheme) {
    switch (scheme.kind) {
        case AuthScheme::Kind::Digest: return 3;
        case AuthScheme::Kind::Basic: return 2;
        case AuthScheme::Kind::Bearer: return 1;
        default: return 0;
    }
}

bool takes_part(const AuthScheme& scheme, bool token_only) {
    if (!token_only) return true;
    return scheme.kind == AuthScheme::Kind::Bearer || scheme.kind == AuthScheme::Kind::Other;
}

// A quoted-string of `value`, or nothing when it holds a control character
// (a server's NUL or CR would otherwise end up in our request).
std::optional<std::string> quoted_string(std::string_view value) {
    if (std::ranges::any_of(value, is_ascii_control)) return std::nullopt;
    std::string out = "\"";
    for (char c : value) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Compares whole list items, so auth-int alone does not count while "auth-int, auth" does. The
// match is case-sensitive.
bool offers_auth(std::string_view qop) {
    for (std::size_t start = 0;;) {
        std::size_t comma = qop.find(',', start);
        if (trim_white_space(qop.substr(
                start, comma == std::string_view::npos ? std::string_view::npos : comma - start)) == "auth") {
            return true;
        }
        if (comma == std::string_view::npos) return false;
        start = comma + 1;
    }
}

// Shared by all threads, so two cnonces made at the same clock reading still hash different input.
std::atomic<std::uint64_t> g_cnonce_counter{0};

}  // namespace

AuthScheme AuthScheme::from_token(std::string_view token) {
    if (ascii_iequals(token, "basic")) return AuthScheme{Kind::Basic, {}};
    if (ascii_iequals(token, "bearer")) return AuthScheme{Kind::Bearer, {}};
    if (ascii_iequals(token, "digest")) return AuthScheme{Kind::Digest, {}};
    if (ascii_iequals(token, "ntlm")) return AuthScheme{Kind::Ntlm, {}};
    if (ascii_iequals(token, "negotiate")) return AuthScheme{Kind::Negotiate, {}};
    return AuthScheme{Kind::Other, std::string(token)};
}

// Keys are compared exactly, so pass them in lower case. The first of two equal keys wins, and the
// pointer holds only while params is unchanged.
const std::string* Challenge::param(std::string_view key) const {
    for (const auto& [k, v] : params) {
        if (k == key) return &v;
    }
    return nullptr;
}

// Appends to challenges, so several header values can fill one list. A piece whose first word
// holds '=' continues the last challenge; other pieces start a new one. Digest realm="a",
// nonce="b", Basic realm="c" gives Digest with realm and nonce, then Basic with realm.
void auth_parse_challenges(std::string_view header_value, std::vector<Challenge>& challenges) {
    for (std::string_view raw : split_outside_quotes(header_value)) {
        std::string_view piece = trim_white_space(raw);
        if (piece.empty()) continue;
        auto [space, space_length] = find_white_space(piece);
        std::string_view first_word = piece.substr(0, space);
        if (first_word.find('=') != std::string_view::npos) {
            // A parameter before the first scheme has no owner and is dropped.
            if (!challenges.empty()) add_param(challenges.back(), piece);
            continue;
        }
        challenges.push_back(Challenge{{}, AuthScheme::from_token(first_word)});
        if (space == std::string_view::npos) continue;
        // White space can take more than one byte in UTF-8, hence the measured length.
        std::string_view rest = trim_white_space(piece.substr(space + space_length));
        if (!rest.empty()) add_param(challenges.back(), rest);
    }
}

std::optional<Challenge> auth_choose(const std::vector<Challenge>& challenges, bool token_only) {
    const Challenge* candidate = nullptr;
    for (const Challenge& c : challenges) {
        if (!takes_part(c.scheme, token_only)) continue;
        // With >= the later of two equal ranks wins.
        if (!candidate || rank(c.scheme) >= rank(candidate->scheme)) candidate = &c;
    }
    if (!candidate) return std::nullopt;
    return *candidate;
}

std::uint16_t auth_default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return 0;
}

ChallengeInfo auth_challenge_info(const url::Url& response_url, const Challenge& challenge, std::uint32_t attempts,
                                  bool proxy) {
    ChallengeInfo info;
    info.url = std::string(response_url.href());
    info.host = std::string(response_url.hostname());
    info.port = response_url.port_number().value_or(auth_default_port(response_url.scheme()));
    if (const std::string* realm = challenge.param("realm")) info.realm = *realm;
    info.scheme = challenge.scheme;
    info.attempts = attempts;
    info.proxy = proxy;
    return info;
}

std::string auth_basic_value(std::string_view user, std::string_view password) {
    std::string pair = fmt::format("{}:{}", user, password);
    return "Basic " + base64_encode(std::string_view(pair));
}

// Returns nothing when realm or nonce is missing, the algorithm is neither MD5 nor SHA-256, or a
// value bound for the header holds a control character. The method and uri in input must be those
// of the request that carries the value, since the server hashes them too.
std::optional<std::string> auth_digest_value(const Challenge& challenge, const DigestInput& input) {
    const std::string* realm = challenge.param("realm");
    const std::string* nonce = challenge.param("nonce");
    if (!realm || !nonce) return std::nullopt;
    const std::string* algorithm_param = challenge.param("algorithm");
    std::string algorithm = algorithm_param ? *algorithm_param : "MD5";
    if (!ascii_iequals(algorithm, "MD5") && !ascii_iequals(algorithm, "SHA-256")) return std::nullopt;
    auto h = [&](std::string text) { return *http_digest_hex(algorithm, std::move(text)); };

    // The quoted forms go into the header; the hashes below take the raw values, without added
    // backslashes.
    std::optional<std::string> q_user = quoted_string(input.user), q_realm = quoted_string(*realm),
                               q_nonce = quoted_string(*nonce), q_uri = quoted_string(input.uri);
    const std::string* opaque = challenge.param("opaque");
    // A missing opaque becomes an empty string so that the test below passes; the pointer decides
    // later whether it is sent.
    std::optional<std::string> q_opaque = opaque ? quoted_string(*opaque) : std::optional<std::string>("");
    if (!q_user || !q_realm || !q_nonce || !q_uri || !q_opaque) return std::nullopt;

    std::string ha1 = h(fmt::format("{}:{}:{}", input.user, *realm, input.password));
    std::string ha2 = h(fmt::format("{}:{}", input.method, input.uri));
    std::string value = fmt::format("Digest username={}, realm={}, nonce={}, uri={}, algorithm={}", *q_user, *q_realm,
                                    *q_nonce, *q_uri, algorithm);
    const std::string* qop = challenge.param("qop");
    if (qop && offers_auth(*qop)) {
        // One constant feeds both the hash and the header, because the server recomputes the hash
        // from the nc it receives.
        constexpr std::string_view kNc = "00000001";
        std::optional<std::string> q_cnonce = quoted_string(input.cnonce);
        if (!q_cnonce) return std::nullopt;
        std::string response = h(fmt::format("{}:{}:{}:{}:auth:{}", ha1, *nonce, kNc, input.cnonce, ha2));
        value += fmt::format(", response=\"{}\", qop=auth, nc={}, cnonce={}", response, kNc, *q_cnonce);
    } else {
        // Without qop=auth the hash covers neither count nor cnonce, so neither is sent.
        value += fmt::format(", response=\"{}\"", h(fmt::format("{}:{}:{}", ha1, *nonce, ha2)));
    }
    if (opaque) value += fmt::format(", opaque={}", *q_opaque);
    return value;
}

std::string auth_digest_cnonce() {
    std::uint64_t counter = g_cnonce_counter.fetch_add(1);
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    std::int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // A clock set before 1970 counts as 0; the counter still tells calls apart.
    Sha256 digest = sha256(fmt::format("{}:{}", counter, nanos < 0 ? 0 : nanos));
    return hex_lower(std::span<const std::uint8_t>(digest.data(), 8));
}

// Path /a with query b=1 gives /a?b=1. A query that is present but empty still adds the '?'.
std::string auth_request_uri(const url::Url& url) {
    std::string uri(url.pathname());
    if (std::optional<std::string_view> query = url.query()) {
        uri += '?';
        uri += *query;
    }
    return uri;
}

// A token answer is sent as Bearer whatever the challenge's scheme; credentials become Digest for
// a Digest challenge and Basic for the rest. Deliver is the outcome when the answer is of another
// kind or no Digest value can be built.
AuthOutcome auth_authorization(const Challenge& challenge, const PromptAnswer& answer, std::string_view method,
                               const url::Url& response_url) {
    using Kind = PromptAnswer::Kind;
    switch (answer.kind) {
        case Kind::Cancel: return AuthOutcome{AuthOutcome::Kind::Cancel, {}};
        case Kind::Token: return AuthOutcome{AuthOutcome::Kind::Authorize, "Bearer " + answer.token};
        case Kind::Credentials: break;
        default: return AuthOutcome{AuthOutcome::Kind::Deliver, {}};
    }
    if (challenge.scheme.kind != AuthScheme::Kind::Digest) {
        return AuthOutcome{AuthOutcome::Kind::Authorize, auth_basic_value(answer.user, answer.password)};
    }
    std::string uri = auth_request_uri(response_url);
    std::string cnonce = auth_digest_cnonce();
    std::optional<std::string> value =
        auth_digest_value(challenge, DigestInput{answer.user, answer.password, method, uri, cnonce});
    if (!value) return AuthOutcome{AuthOutcome::Kind::Deliver, {}};
    return AuthOutcome{AuthOutcome::Kind::Authorize, std::move(*value)};
}

std::string_view auth_header_name(bool proxy) { return proxy ? "Proxy-Authorization" : "Authorization"; }

// Removing the old header first leaves a single value when a request is sent again with a new
// answer.
void auth_set_header(HttpRequest& request, bool proxy, std::string value) {
    std::string_view name = auth_header_name(proxy);
    http_headers_remove_named(request.headers, name);
    request.headers.emplace_back(std::string(name), std::move(value));
}

// Only erases the entries with the same origin and realm; the caller appends the new one. An
// absent realm equals only another absent realm.
void http_auth_cache_replace(std::vector<AuthCacheEntry>& entries, const AuthCacheEntry& entry) {
    std::erase_if(entries, [&](const AuthCacheEntry& e) { return e.origin == entry.origin && e.realm == entry.realm; });
}

std::optional<PromptAnswer> AuthCache::lookup(std::string_view origin, const std::optional<std::string>& realm) const {
    std::lock_guard guard(lock_);
    for (const AuthCacheEntry& e : entries_) {
        if (e.origin == origin && e.realm == realm) return e.answer;
    }
    return std::nullopt;
}

void AuthCache::commit(AuthCacheEntry entry) {
    std::lock_guard guard(lock_);
    // The erase comes before the push, or the new entry would match itself and be erased too. One
    // lock spans both steps, so lookup never sees the gap between them.
    http_auth_cache_replace(entries_, entry);
    entries_.push_back(std::move(entry));
}

std::size_t AuthCache::size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

}  // namespace vuro::http
