// The network transport of this platform, over libcurl: http and https only
// (also after redirects, which it leaves to the client), HTTP/2 where the
// server offers it, no cookies or content decoding of its own, body reads
// paced by the client's credits, a per-request time limit on every wait for
// the network, and server-trust questions answered by the client's pins and
// trust hook when the client has them.
#pragma once

#include <memory>
#include <string>

#include "vuro/http/transport.hpp"
#include "vuro/http/transport_settings.hpp"

namespace vuro::http {

// A user agent holding CR, LF or NUL makes every request fail.
std::shared_ptr<HttpTransport> curl_transport_new(const TransportSettings& settings,
                                                  std::string user_agent = "vuro-part-http");
TransportCapabilities curl_transport_capabilities();

}  // namespace vuro::http
