// Parsing the addresses of requests: the URL library's parser, behind a
// fast path for the plain http(s)/ws(s) addresses that make up nearly all
// requests.
//
// Invariant: for every input the fast path accepts, its result equals the
// URL library's (same serialization, same host); anything else goes to the
// URL library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::adblock::detail {

// Where a parsed URL stands in the buffer it was appended to.
struct UrlPlace {
    std::uint32_t begin = 0, end = 0;            // the serialization
    std::uint32_t host_begin = 0, host_end = 0;  // the hostname
    bool host_is_domain = false;                 // not an IP address, not empty
    bool has_capitals = false;                   // the serialization has a letter A-Z
};

// Appends the URL's serialization to `out`; no value (and `out` unchanged)
// when it does not parse.
std::optional<UrlPlace> append_request_url(std::string_view input, std::string& out);

// A request's URL as it is matched: the URL's serialization, then its
// lower-cased form when it has capitals (at `lower_begin`, 0 when it has
// none), then kTokenKeyBytes more bytes that a token's start may be read on
// into; and where its tokens start and end (see find_token_edges).
struct RequestText {
    UrlPlace place;
    std::uint32_t lower_begin = 0;
    std::size_t token_count = 0;  // at most kMaxTokens
};

// Appends a request's text for the URL `input` to `out`, and its first
// token_count tokens' edges to `edges`, grown as it needs; no value (and
// `out` unchanged) when the URL does not parse. The fast path copies,
// checks and scans the address in one pass.
std::optional<RequestText> append_request_text(std::string_view input, std::string& out,
                                               std::vector<std::uint32_t>& edges);

// The fast path alone: no value when it leaves the input to the URL library.
std::optional<UrlPlace> append_simple_url(std::string_view input, std::string& out);

// For a source address only the host matters: a plain http(s)/ws(s) address
// with a simple host is appended as given (the URL parser would give it the
// same hostname), anything else is parsed and serialized.
std::optional<UrlPlace> append_source_url(std::string_view input, std::string& out);

// Length of the registrable domain at the end of `host` (a domain in URL
// serialization); 0 when it has none (a public suffix, a single label).
// Answers are cached process-wide, since the public suffix lookup is slow.
std::size_t registrable_domain_length(std::string_view host, std::uint64_t host_key);

// Whether `domain` is itself a public suffix; cached the same way.
bool is_public_suffix(std::string_view domain, std::uint64_t domain_key);

// Fetch the cache's place for those answers ahead of their use, so that a
// miss overlaps other work.
void prefetch_registrable_domain_length(std::uint64_t host_key);
void prefetch_is_public_suffix(std::uint64_t domain_key);

}  // namespace pellix::adblock::detail
