// What the engine reads of a Request, in one place.
#pragma once

#include <span>
#include <string_view>

#include "pellix/adblock/engine/request.hpp"

namespace pellix::adblock {

// Hands out views into the request's own text and key buffers, valid only while the request keeps
// them.
struct RequestAccess {
    static std::string_view lower(const Request& r) {
        // Zero means the URL has no capitals and serves as its own lower-case form; a real copy
        // follows the URL, so it cannot start at 0.
        return r.lower_begin_ == 0 ? r.url() : std::string_view(r.text_).substr(r.lower_begin_, r.url().size());
    }
    // The host's place in the URL.
    static std::uint32_t host_begin(const Request& r) { return r.host_begin_ - r.url_begin_; }
    // Stored offsets count from the start of the text, where a source may come first: with a
    // 14-byte source, a host ending at 27 gives 13.
    static std::uint32_t host_end(const Request& r) { return r.host_end_ - r.url_begin_; }
    static std::span<const std::uint64_t> host_keys(const Request& r) {
        return {r.keys() + r.host_keys_begin_, r.host_keys_end_ - r.host_keys_begin_};
    }
    static std::span<const std::uint64_t> source_keys(const Request& r) { return {r.keys(), r.source_keys_end_}; }
    static std::span<const std::uint64_t> tokens(const Request& r) {
        return {r.keys() + r.tokens_begin_, r.tokens_end_ - r.tokens_begin_};
    }
    static std::span<const std::uint64_t> token_pairs(const Request& r) {
        return {r.keys() + r.tokens_end_, r.key_count_ - r.tokens_end_};
    }
    static std::span<const std::uint64_t> entity_keys(const Request& r) {
        return {r.keys() + r.entity_begin_, r.entity_end_ - r.entity_begin_};
    }
};

}  // namespace pellix::adblock
