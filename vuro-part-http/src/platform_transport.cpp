#include "vuro/http/platform_transport.hpp"

namespace vuro::http {

namespace {

class NoopRequestHandle final : public RequestHandle {
public:
    void grant_credit(std::uint32_t) override {}
    void answer(std::uint64_t, TransportVerdict) override {}
    void cancel() override {}
};

class ClosedWebSocketHandle final : public WebSocketHandle {
public:
    void send(WebSocketMessage, Completion done) override { done(std::unexpected(HttpError::unsupported())); }
    void probe(Completion done) override { done(std::unexpected(HttpError::unsupported())); }
    void close(std::uint16_t, std::string) override {}
    void grant_credit(std::uint32_t) override {}
};

class UnavailableTransport final : public HttpTransport {
public:
    TransportCapabilities capabilities() const override { return platform_transport_capabilities(); }
    std::shared_ptr<RequestHandle> start_request(TransportRequest, TransportSink sink) override {
        sink(TransportFailed{HttpError::unsupported()});
        return std::make_shared<NoopRequestHandle>();
    }
    std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest, WebSocketSink sink) override {
        sink(WebSocketFailed{HttpError::unsupported()});
        return std::make_shared<ClosedWebSocketHandle>();
    }
};

}  // namespace

std::shared_ptr<HttpTransport> platform_transport_new(const TransportSettings&) {
    return std::make_shared<UnavailableTransport>();
}

TransportCapabilities platform_transport_capabilities() { return TransportCapabilities{}; }

}  // namespace vuro::http
