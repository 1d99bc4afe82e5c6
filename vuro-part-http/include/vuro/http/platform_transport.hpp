// The operating system's network transport, built per client from its
// transport settings: on this platform the libcurl transport.
#pragma once

#include <memory>

#include "vuro/http/transport.hpp"
#include "vuro/http/transport_settings.hpp"

namespace vuro::http {

std::shared_ptr<HttpTransport> platform_transport_new(const TransportSettings& settings);
TransportCapabilities platform_transport_capabilities();

}  // namespace vuro::http
