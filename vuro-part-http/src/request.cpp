/*
 * Gives methods their wire names and adds headers to a request.
 */
#include "vuro/http/request.hpp"

#include <array>

namespace vuro::http {

// The table is indexed by the enum value, so its order must follow HttpMethod.
std::string_view http_method_name(HttpMethod method) {
    static constexpr std::array<std::string_view, 15> kNames{
        "GET",       "POST",  "PUT",  "DELETE", "PATCH", "HEAD",   "OPTIONS", "PROPFIND",
        "PROPPATCH", "MKCOL", "COPY", "MOVE",   "LOCK",  "UNLOCK", "REPORT",
    };
    return kNames[static_cast<std::size_t>(method)];
}

// Appends without replacing, so a repeated name stays twice; the request is taken and returned by
// value, which allows chaining.
HttpRequest http_request_header(HttpRequest request, std::string name, std::string value) {
    request.headers.emplace_back(std::move(name), std::move(value));
    return request;
}

}  // namespace vuro::http
