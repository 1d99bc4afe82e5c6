/*
 * Opens a WebSocket by turning the request's address into a connection target and passing it, with
 * the sink, identity and user agent, to the TLS module, which is loaded on demand. A bad address
 * or a failed load is reported through the sink as WebSocketFailed, and the caller still gets a
 * handle, one that refuses sends. The module also receives kHost, two function pointers it can use
 * for platform errors and for starting threads.
 */
#include "beast_websocket.hpp"

#include "tls_module.hpp"
#include "transport_error.hpp"
#include "vuro/async/thread.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/url/url.hpp"

namespace vuro::http::detail {

namespace {

// Gives nothing for an address without a host or with a scheme other than ws, wss, http and https.
std::optional<WebSocketTarget> target_of(std::string_view address) {
    std::optional<url::Url> url = url::Url::parse(address);
    if (!url || !url->has_host()) return std::nullopt;
    std::string_view scheme = url->scheme();
    WebSocketTarget t;
    t.secure = scheme == "wss" || scheme == "https";
    if (!t.secure && scheme != "ws" && scheme != "http") return std::nullopt;
    std::string host(url->hostname());
    // An IPv6 literal loses its brackets in host but keeps them in host_header: "[::1]" with port
    // 8080 gives "::1" and "[::1]:8080".
    t.host = host.starts_with('[') ? host.substr(1, host.size() - 2) : host;
    t.port = url->port().empty() ? (t.secure ? "443" : "80") : std::string(url->port());
    t.host_header = url->port().empty() ? host : host + ":" + t.port;
    t.path = std::string(url->pathname()) + std::string(url->search());
    return t;
}

void spawn_socket_thread(OnceFn<void()> body) {
    if (!spawn_detached_thread("vuro-websocket", kBackgroundStackSize, std::move(body))) {
        panic("the WebSocket thread could not be started");
    }
}

constexpr WebSocketHost kHost{&platform_error, &spawn_socket_thread};

class FailedWebSocketHandle final : public WebSocketHandle {
public:
    void send(WebSocketMessage, Completion done) override { done(std::unexpected(HttpError::unsupported())); }
    void probe(Completion done) override { done(std::unexpected(HttpError::unsupported())); }
    void close(std::uint16_t, std::string) override {}
    void grant_credit(std::uint32_t) override {}
};

}  // namespace

std::shared_ptr<WebSocketHandle> failed_websocket_handle() { return std::make_shared<FailedWebSocketHandle>(); }

std::shared_ptr<WebSocketHandle> beast_websocket_open(TransportRequest request, WebSocketSink sink,
                                                      std::shared_ptr<const LoadedIdentity> identity,
                                                      std::string user_agent) {
    std::optional<WebSocketTarget> target = target_of(request.url);
    if (!target) {
        // The sink hears of the failure before this function returns, so it runs while the caller
        // has no handle yet.
        sink(WebSocketFailed{HttpError::bad_url(request.url)});
        return failed_websocket_handle();
    }
    std::string load_error;
    const TlsApi* tls = tls_module_load(&load_error);
    if (tls == nullptr) {
        sink(WebSocketFailed{HttpError::other(load_error)});
        return failed_websocket_handle();
    }
    return tls->open_websocket(std::move(request), std::move(sink), std::move(*target), std::move(identity),
                               std::move(user_agent), kHost);
}

}  // namespace vuro::http::detail
