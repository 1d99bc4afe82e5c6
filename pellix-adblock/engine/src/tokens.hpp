// Choosing the token under which a rule is indexed.
//
// A request is looked up under every token of its URL (maximal runs of
// token characters); a rule may be filed under one of its tokens only if
// every URL it matches has that token whole, so the token must be bounded on
// both sides by something other than "*" (a literal non-token character, a
// "^", or an anchor).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellix::adblock::detail {

using TokenPairs = std::vector<std::pair<std::string, std::string>>;

// Tokens of a stored pattern (lower-cased here), for a rule with `mask`.
// `pairs`, when given, gets each whole token together with the start of the
// token that every match has right after it among the URL's tokens (up to
// kFollowerBytes of it): nothing but literal non-token characters and "^"
// stand between the two in the pattern.
void pattern_tokens(std::string_view pattern, std::uint32_t mask, std::vector<std::string>& out,
                    TokenPairs* pairs = nullptr);

// Tokens every match of a regular expression must contain whole. Only
// literal runs outside groups, classes and alternatives are used, and only
// when bounded by literal non-token characters, by "^" / "$", or by a group
// whose every match ends (starts) with one; a group that may match nothing
// bounds a run only when what lies beyond it does too.
void regex_tokens(std::string_view regex, std::vector<std::string>& out);

// Calls fn(token, avail) for each token of an already lower-cased URL;
// `avail` bytes may be read from the token's start.
template <class Fn>
void for_each_url_token(std::string_view url, Fn&& fn);

}  // namespace pellix::adblock::detail

#include "keys.hpp"

namespace pellix::adblock::detail {

inline constexpr auto kTokenChars = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = is_token_char(static_cast<unsigned char>(c));
    return t;
}();

template <class Fn>
void for_each_url_token(std::string_view url, Fn&& fn) {
    const char* p = url.data();
    std::size_t i = 0, n = url.size();
    while (i < n) {
        while (i < n && !kTokenChars[static_cast<unsigned char>(p[i])]) ++i;
        std::size_t start = i;
        while (i < n && kTokenChars[static_cast<unsigned char>(p[i])]) ++i;
        if (i > start) fn(url.substr(start, i - start), n - start);
    }
}

}  // namespace pellix::adblock::detail
