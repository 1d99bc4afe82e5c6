/*
 * Carries cache validators from a response into a later conditional request. Values pass the same
 * check when they are taken from a response and when they are put into a request.
 */
#include "vuro/http/validators.hpp"

#include "vuro/base/text.hpp"

namespace vuro::http {

namespace {

// Counted in bytes after trimming: 8192 passes, 8193 does not.
constexpr std::size_t kLongestValidator = 8192;

std::optional<std::string> valid_value(std::string_view text) {
    std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty() || trimmed.size() > kLongestValidator) return std::nullopt;
    for (char c : trimmed) {
        // Where char is signed, a byte such as 0xE9 would be negative and fail the test below
        // without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return std::nullopt;
    }
    return std::string(trimmed);
}

std::optional<std::string> valid_header(const HeaderList& headers, std::string_view name) {
    std::optional<std::string_view> value = http_response_header(headers, name);
    if (!value) return std::nullopt;
    return valid_value(*value);
}

}  // namespace

HttpRequest http_apply_validators(HttpRequest request, const HttpValidators& validators) {
    if (request.method != HttpMethod::Get && request.method != HttpMethod::Head) return request;
    // Existing conditional headers go even if no validator replaces them.
    http_headers_remove_class(request.headers, HeaderClass::Conditional);
    if (validators.etag) {
        if (auto etag = valid_value(*validators.etag)) request.headers.emplace_back("If-None-Match", std::move(*etag));
    }
    if (validators.last_modified) {
        if (auto modified = valid_value(*validators.last_modified)) {
            request.headers.emplace_back("If-Modified-Since", std::move(*modified));
        }
    }
    return request;
}

HttpValidators http_update_validators(const HttpValidators& previous, const HttpResponse& response) {
    std::optional<std::string> etag = valid_header(response.headers, "etag");
    std::optional<std::string> modified = valid_header(response.headers, "last-modified");
    // A 304 may leave out a validator, so each one falls back to its previous value on its own.
    if (response.status == 304) {
        return HttpValidators{etag ? etag : previous.etag, modified ? modified : previous.last_modified};
    }
    // A full success replaces both; a missing header clears the old value.
    if (response.status >= 200 && response.status <= 299) return HttpValidators{etag, modified};
    return previous;
}

}  // namespace vuro::http
