// A complete response: status, headers in the order received, the whole
// body, the address that produced it (the last one after redirects) and the
// transport's report when it gave one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vuro/http/body.hpp"
#include "vuro/http/headers.hpp"
#include "vuro/http/transport.hpp"

namespace vuro::http {

struct HttpResponse {
    std::optional<ExchangeReportRecord> report;
    HeaderList headers;
    Bytes body;
    std::string url;
    std::uint16_t status = 0;
};

}  // namespace vuro::http
