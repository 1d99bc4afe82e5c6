// The one table between the network library's result codes and the client's
// errors. Codes are first turned into the platform error numbers the rest of
// the system knows (12002 time-out, 12029 cannot connect, ...), then those
// numbers into `HttpError` kinds and texts.
#pragma once

#include <cstdint>

#include "vuro/http/http_error.hpp"

namespace vuro::http::detail {

// The platform error number of a libcurl result code (`CURLcode`).
std::uint32_t platform_error_number(int curl_code);

// The error a platform error number stands for.
HttpError platform_error(std::uint32_t number);

}  // namespace vuro::http::detail
