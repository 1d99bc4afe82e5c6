// WebSockets of the platform transport, over Boost.Beast (TLS through
// OpenSSL), each on a thread of its own: the opening handshake, messages
// sent one at a time in the order given, messages received only against
// credits, and closing from either side. Exactly one `Closed` or `Failed`
// reaches the sink, and nothing after it. The sockets themselves live in the
// TLS module, which the first one loads.
#pragma once

#include <memory>
#include <string>

#include "client_identity.hpp"
#include "vuro/http/transport.hpp"

namespace vuro::http::detail {

std::shared_ptr<WebSocketHandle> beast_websocket_open(TransportRequest request, WebSocketSink sink,
                                                      std::shared_ptr<const LoadedIdentity> identity,
                                                      std::string user_agent);

// The handle of a socket that failed before it existed: sends and probes
// answer Unsupported, the rest does nothing.
std::shared_ptr<WebSocketHandle> failed_websocket_handle();

}  // namespace vuro::http::detail
