// A network request prepared for filter matching: the URL parsed once, its
// host's parent domains, its tokens and whether it is third-party, so that
// checking it against several engines repeats none of that work.
//
// Invariant: a Request always holds a URL that parsed; construction from an
// address that does not parse gives no value. Third-party means the
// registrable domains of the request's host and the source's host differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellix::adblock {

// The resource types filters can name, in the order of their option bits.
enum class RequestType : std::uint8_t {
    document,
    subdocument,
    script,
    stylesheet,
    image,
    font,
    media,
    object,
    xmlhttprequest,
    websocket,
    ping,
    other,
};

// "document", "subdocument", ... "other"; unknown names read as other.
RequestType request_type_from_name(std::string_view name);
std::string_view request_type_name(RequestType type);

class Request {
public:
    // Parses `url` (must parse) and `source_url` (may be empty or unparsable:
    // then the request has no source and counts as first-party).
    static std::optional<Request> make(std::string_view url, std::string_view source_url, RequestType type);
    static std::optional<Request> make(std::string_view url, std::string_view source_url, std::string_view type_name) {
        return make(url, source_url, request_type_from_name(type_name));
    }

    std::string_view url() const { return std::string_view(text_).substr(url_begin_, url_end_ - url_begin_); }
    std::string_view hostname() const;
    // The source address as given (or serialized, when it was not plain).
    std::string_view source_url() const { return std::string_view(text_).substr(0, source_end_); }
    std::string_view source_hostname() const;
    RequestType type() const { return type_; }
    bool is_third_party() const { return third_party_; }
    bool has_source() const { return has_source_; }

    // For the constructing function alone: the tag cannot be named outside.
    class Tag {
        friend class Request;
        Tag() = default;
    };
    explicit Request(Tag) {}
    // A request gone leaves its buffers, with its source's text and keys at
    // their start, to the next one made on its thread.
    ~Request();
    Request(Request&&) noexcept = default;
    Request& operator=(Request&&) noexcept = default;
    Request(const Request&) = default;
    Request& operator=(const Request&) = default;

private:
    friend struct RequestAccess;
    const std::uint64_t* keys() const { return keys_.data(); }

    // The source address (as given, or serialized when it was not plain),
    // then the URL's serialization, then (when the URL has capitals) the URL
    // lower-cased. A page's own load has one address for both.
    std::string text_;
    std::uint32_t source_end_ = 0;  // the source is [0, source_end_)
    std::uint32_t url_begin_ = 0, url_end_ = 0;
    std::uint32_t lower_begin_ = 0;  // 0: the URL is its own lower-case form
    std::uint32_t host_begin_ = 0, host_end_ = 0;
    std::uint32_t source_host_begin_ = 0, source_host_end_ = 0;  // in `text_`
    std::uint32_t source_site_length_ = 0;                       // of its registrable domain
    RequestType type_ = RequestType::other;
    bool third_party_ = false;
    bool has_source_ = false;
    bool source_is_domain_ = false;
    // Every key of the request, in runs: [0, source_keys_end_) the source
    // host and each parent domain, most specific first; [entity_begin_,
    // entity_end_) the source's entity keys ("name.*" forms);
    // [host_keys_begin_, host_keys_end_) the request host and its parents;
    // [tokens_begin_, tokens_end_) the tokens of the lower-cased URL;
    // [tokens_end_, key_count_) each two tokens in a row. The source's runs
    // come first, so that a request from the same source as the one before
    // it on its thread keeps them. They are gathered in place, in a buffer
    // handed on from request to request, so that making one neither
    // allocates nor copies them.
    std::vector<std::uint64_t> keys_;  // the runs lie in the first key_count_
    std::uint32_t source_keys_end_ = 0, entity_begin_ = 0, entity_end_ = 0;
    std::uint32_t host_keys_begin_ = 0, host_keys_end_ = 0, tokens_begin_ = 0, tokens_end_ = 0;
    std::uint32_t key_count_ = 0;
};

}  // namespace pellix::adblock
