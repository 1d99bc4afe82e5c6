// Keying a request's URL tokens: the step that takes most of the making of
// a request with a long address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_ranges.hpp"

namespace pellix::adblock::detail {

// Keys the tokens of the n bytes of a URL at `url` (every token's first
// kTokenKeyBytes bytes may be read): each token's key to `token_out`, and
// the key of each token with the start of the one after it to `pair_out`,
// at most `most` of each; returns how many tokens were keyed. Token
// characters are read folded to lower case; with `lower`, the URL's bytes
// are written there lower-cased. `pair_out[-1]` must be writable (it may
// be `token_out[most - 1]`).
inline std::size_t key_url_tokens(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                                  std::uint64_t* pair_out, std::size_t most);

// The forms key_url_tokens takes: with no cap (`url` has at most `most`
// tokens), for processors with AVX2 or any; or with the cap.
std::size_t key_tokens_wide(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                            std::uint64_t* pair_out);
std::size_t key_tokens_narrow(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                              std::uint64_t* pair_out);
std::size_t key_tokens_capped(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                              std::uint64_t* pair_out, std::size_t most);

inline std::size_t key_url_tokens(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                                  std::uint64_t* pair_out, std::size_t most) {
    // Token characters come in runs apart: at most (n + 1) / 2 tokens.
    if (most < (n + 1) / 2) return key_tokens_capped(url, n, lower, token_out, pair_out, most);
    return wide_scans() ? key_tokens_wide(url, n, lower, token_out, pair_out)
                        : key_tokens_narrow(url, n, lower, token_out, pair_out);
}

}  // namespace pellix::adblock::detail
