// Compiled alone, not in a batch with the other sources: the scan and the
// keying must inline whole into each form, and a batch near the compiler's
// growth limit for a unit would leave them calls.
#include "token_keys.hpp"

#include "keys.hpp"
#include "tokens.hpp"

namespace pellix::adblock::detail {
namespace {

// Repeats are kept: looking a key up again costs less than finding that it
// was. The first token's pair goes to pair_out[-1], so that no token tests
// whether it is the first; when that is the last token's own place, the
// last token writes it later. The index is signed: -1 as an unsigned
// offset would wrap the pointer.
template <class Lanes, bool kCapped>
[[gnu::always_inline]] inline std::size_t key_tokens(const char* url, std::size_t n, char* lower,
                                                     std::uint64_t* token_out, std::uint64_t* pair_out,
                                                     std::size_t most) {
    std::size_t count = 0;
    std::uint64_t previous = 0;
    auto key_token = [&](std::size_t start, std::size_t end) {
        if constexpr (kCapped)
            if (count == most) return;
        const TokenStart token = folded_token_start(url + start, end - start);
        pair_out[static_cast<std::ptrdiff_t>(count) - 1] = token_pair_key(previous, follower_word(token));
        previous = token_key(token);
        token_out[count++] = previous;
    };
    if (lower != nullptr)
        for_each_lower_token<Lanes, true>(url, n, lower, key_token);
    else
        for_each_lower_token<Lanes, false>(url, n, nullptr, key_token);
    return count;
}

}  // namespace

std::size_t key_tokens_narrow(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                              std::uint64_t* pair_out) {
    return key_tokens<NarrowLanes, false>(url, n, lower, token_out, pair_out, 0);
}

#if defined(__SSE2__)
[[gnu::target("avx2")]] std::size_t key_tokens_wide(const char* url, std::size_t n, char* lower,
                                                    std::uint64_t* token_out, std::uint64_t* pair_out) {
    return key_tokens<WideLanes, false>(url, n, lower, token_out, pair_out, 0);
}
#else
std::size_t key_tokens_wide(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                            std::uint64_t* pair_out) {
    return key_tokens_narrow(url, n, lower, token_out, pair_out);
}
#endif

std::size_t key_tokens_capped(const char* url, std::size_t n, char* lower, std::uint64_t* token_out,
                              std::uint64_t* pair_out, std::size_t most) {
    return key_tokens<NarrowLanes, true>(url, n, lower, token_out, pair_out, most);
}

}  // namespace pellix::adblock::detail
