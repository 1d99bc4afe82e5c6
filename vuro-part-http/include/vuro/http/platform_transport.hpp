// The operating system's network transport, built per client from its
// transport settings. While no network library is linked in, it reports no
// capabilities and fails every request and WebSocket with Unsupported, as a
// platform whose network library cannot be loaded does.
#pragma once

#include <memory>

#include "vuro/http/transport.hpp"
#include "vuro/http/transport_settings.hpp"

namespace vuro::http {

std::shared_ptr<HttpTransport> platform_transport_new(const TransportSettings& settings);
TransportCapabilities platform_transport_capabilities();

}  // namespace vuro::http
