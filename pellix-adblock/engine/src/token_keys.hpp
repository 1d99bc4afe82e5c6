// Finding and keying a request's URL tokens: the step that takes most of
// the making of a request with a long address. A scan finds where the
// tokens start and end, their edges, in one pass over the text, and the
// keying then reads them in one loop: keying each token as the scan comes
// to it would branch on how many a block of the text holds, which no
// predictor guesses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellix::adblock::detail {

// A pathological address is looked up under its first kMaxTokens tokens
// only.
inline constexpr std::size_t kMaxTokens = 2048;

// Room a scan needs past the edges it finds: a block of 64 bytes may have
// its edges written eight at a time, and a scan may finish the block it
// reached its bound in.
inline constexpr std::size_t kEdgeSlack = 72;

// The edges of the tokens of the n bytes at `text`, as if lower-cased:
// each token's start, then its end, token after token, written to `edges`;
// with `lower`, the text is written there lower-cased. Stops after the
// block of 64 bytes where the count reaches `most`; `edges` has room for
// `most` plus kEdgeSlack. Returns the count, even unless it stopped early.
std::size_t find_token_edges(const char* text, std::size_t n, char* lower, std::uint32_t* edges, std::size_t most);

// What copy_token_edges found besides the edges.
struct CopiedText {
    std::size_t edge_count = 0;
    bool capitals = false;
    bool escaped = false;  // a byte the URL parser would escape: the copy is not its serialization
};

#if defined(__SSE2__)
// The same scan over an address of at least 16 bytes, copying it to `copy`
// and, lower-cased, to `lower` on the way, so that the fast path of the
// URL parser reads the address once. `edges` has room for n + 1 plus
// kEdgeSlack.
CopiedText copy_token_edges(const char* input, std::size_t n, char* copy, char* lower, std::uint32_t* edges);
#endif

// Keys the `count` tokens whose edges are at `edges`, in `text` in lower
// case (the first kTokenKeyBytes bytes of every token may be read): each
// token's key to `token_out`, and the key of each token with the start of
// the one after it to `pair_out`. Repeats are kept: looking a key up again
// costs less than finding that it was.
void key_tokens(const char* text, const std::uint32_t* edges, std::size_t count, std::uint64_t* token_out,
                std::uint64_t* pair_out);

}  // namespace pellix::adblock::detail
