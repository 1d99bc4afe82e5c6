// Sign-in for 401 and 407 responses: parsing the challenges of
// "www-authenticate" / "proxy-authenticate" headers, choosing one, building
// the Basic, Bearer or Digest (RFC 7616, qop "auth" only) authorization from
// a hook's answer, and the client's cache of answers that worked.
//
// Digest values are written as quoted strings with backslash escapes, so a
// server's realm, nonce or opaque cannot break out of its quotes; a value
// holding CR or LF makes the Digest answer impossible (the 401 is delivered).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/http/challenge.hpp"
#include "vuro/http/prompts.hpp"
#include "vuro/http/request.hpp"
#include "vuro/url/url.hpp"

namespace vuro::http {

// Appends the challenges of one header value to `challenges`.
void auth_parse_challenges(std::string_view header_value, std::vector<Challenge>& challenges);

// The last challenge of the highest rank (Digest, Basic, Bearer, the rest);
// with `token_only`, only Bearer and unknown schemes take part.
std::optional<Challenge> auth_choose(const std::vector<Challenge>& challenges, bool token_only);

// 80 for http and ws, 443 for https and wss, 21 for ftp, else 0.
std::uint16_t auth_default_port(std::string_view scheme);

ChallengeInfo auth_challenge_info(const url::Url& response_url, const Challenge& challenge, std::uint32_t attempts,
                                  bool proxy);

// "Basic " and the Base64 of "user:password".
std::string auth_basic_value(std::string_view user, std::string_view password);

struct DigestInput {
    std::string_view user;
    std::string_view password;
    std::string_view method;  // the request's method name
    std::string_view uri;     // path, then "?" and the query when there is one
    std::string_view cnonce;
};

// The Digest authorization value, or nothing when the challenge lacks realm
// or nonce, names another algorithm than MD5 or SHA-256, or a value holds CR
// or LF.
std::optional<std::string> auth_digest_value(const Challenge& challenge, const DigestInput& input);

// A fresh client nonce: 16 hexadecimal digits from a process-wide counter
// and the time.
std::string auth_digest_cnonce();

// The request URI a Digest answer signs: the URL's path and query.
std::string auth_request_uri(const url::Url& url);

// What an answer to a challenge leads to.
struct AuthOutcome {
    enum class Kind : std::uint8_t {
        Authorize,  // retry with `value` as the authorization header
        Deliver,    // hand the challenge response to the caller as it is
        Cancel,     // fail the exchange with Cancelled
    };
    Kind kind = Kind::Deliver;
    std::string value;
};

AuthOutcome auth_authorization(const Challenge& challenge, const PromptAnswer& answer, std::string_view method,
                               const url::Url& response_url);

// "Proxy-Authorization" for a 407, else "Authorization".
std::string_view auth_header_name(bool proxy);

// Replaces every header of that name in `request` by (name, value).
void auth_set_header(HttpRequest& request, bool proxy, std::string value);

struct AuthCacheEntry {
    std::string origin;  // ASCII serialisation of the URL's origin
    std::optional<std::string> realm;
    PromptAnswer answer;
};

// Removes the entries with the identity (origin, realm) of `entry`.
void http_auth_cache_replace(std::vector<AuthCacheEntry>& entries, const AuthCacheEntry& entry);

// Answers that worked, per (origin, realm); shared by a client's exchanges.
class AuthCache {
public:
    std::optional<PromptAnswer> lookup(std::string_view origin, const std::optional<std::string>& realm) const;
    // Replaces the entry of the same origin and realm.
    void commit(AuthCacheEntry entry);
    std::size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<AuthCacheEntry> entries_;
};

}  // namespace vuro::http
