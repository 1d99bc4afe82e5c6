// Request preparation: what runs before every transport attempt. It checks
// the address (only http and https; ws and wss for a WebSocket), merges the
// client's default headers with the request's, adds the "Cookie" header from
// the client's jar, lays out the body (multipart framing included), writes
// the method's name and resolves the time limit. A header name or value
// holding CR or LF is refused, so no request can smuggle extra header lines.
// Preparation changes nothing outside itself but takes the jar's lock briefly.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "vuro/http/client.hpp"
#include "vuro/http/cookie_jar.hpp"
#include "vuro/http/http_error.hpp"
#include "vuro/http/request.hpp"
#include "vuro/http/transport.hpp"
#include "vuro/url/url.hpp"

namespace vuro::http {

std::expected<TransportRequest, HttpError> http_prepare_request(const HttpClient& client, const HttpRequest& request,
                                                                bool websocket);

// The "Cookie" header value for a request to `url`, if any cookie goes.
std::optional<std::string> http_cookie_header(CookieJar& jar, const url::Url& url);

}  // namespace vuro::http
