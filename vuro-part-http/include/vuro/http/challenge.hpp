// Sign-in challenges as read from "www-authenticate" and "proxy-authenticate"
// headers, and what the exchange knows about the one it answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vuro::http {

// Basic, Bearer, Digest, Ntlm, Negotiate, or another scheme token as written.
struct AuthScheme {
    enum class Kind : std::uint8_t { Basic, Bearer, Digest, Ntlm, Negotiate, Other };
    Kind kind = Kind::Other;
    std::string other;  // the token, for Other

    static AuthScheme from_token(std::string_view token);
    friend bool operator==(const AuthScheme&, const AuthScheme&) = default;
};

struct Challenge {
    std::vector<std::pair<std::string, std::string>> params;  // keys lower-cased, values unquoted
    AuthScheme scheme;

    // The value of the first parameter `key` (compared exactly).
    const std::string* param(std::string_view key) const;
    friend bool operator==(const Challenge&, const Challenge&) = default;
};

struct ChallengeInfo {
    std::string url;
    std::string host;  // empty when the URL has none
    std::uint16_t port = 0;
    std::optional<std::string> realm;
    AuthScheme scheme;
    std::uint32_t attempts = 0;
    bool proxy = false;  // status 407
};

}  // namespace vuro::http
