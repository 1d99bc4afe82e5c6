/*
 * Forwards both creation and the capability query to the curl transport, so the two answers
 * describe the same backend.
 */
#include "vuro/http/platform_transport.hpp"

#include "vuro/http/curl_transport.hpp"

namespace vuro::http {

std::shared_ptr<HttpTransport> platform_transport_new(const TransportSettings& settings) {
    return curl_transport_new(settings);
}

TransportCapabilities platform_transport_capabilities() { return curl_transport_capabilities(); }

}  // namespace vuro::http
