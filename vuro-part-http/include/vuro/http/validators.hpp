// Conditional requests: the validators kept between fetches of one resource,
// turned into If-None-Match / If-Modified-Since headers, and derived again
// from each response. A present value is 1 to 8,192 bytes after trimming
// white space and holds no byte below 0x20 and no 0x7F; any other value is
// treated as absent and never sent.
#pragma once

#include <optional>
#include <string>

#include "vuro/http/request.hpp"
#include "vuro/http/response.hpp"

namespace vuro::http {

struct HttpValidators {
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;
    friend bool operator==(const HttpValidators&, const HttpValidators&) = default;
};

// For GET and HEAD: drops the request's conditional headers, then appends
// If-None-Match and If-Modified-Since from the valid validators. Other
// methods pass through unchanged.
HttpRequest http_apply_validators(HttpRequest request, const HttpValidators& validators);

// 304: the response's valid values, else the previous ones; 2xx: only the
// response's valid values; any other status: the previous record.
HttpValidators http_update_validators(const HttpValidators& previous, const HttpResponse& response);

}  // namespace vuro::http
