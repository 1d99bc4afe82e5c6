// A small HTTP/1.1 server for tests, on a loopback address and a free port,
// optionally over TLS with a certificate the test makes itself. One thread
// per connection, keep-alive, Content-Length or chunked request bodies.
// Stalled answers wait until the server goes, so a test never sleeps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange_backend.hpp"
#include "vuro/http/digest.hpp"

typedef struct ssl_ctx_st SSL_CTX;

namespace vuro::http::testing {

// A self-signed certificate for 127.0.0.1 with its key, as a server context.
struct SelfSigned {
    std::shared_ptr<SSL_CTX> server_context;
    Sha256 spki_digest{};
};
SelfSigned make_self_signed_certificate();

class LoopbackServer {
public:
    using Handler = SharedFn<RouteResponse(const RouteRequest&)>;

    // `label` names the host in the requests handed to `handler`. Fails the
    // test (empty port) when `address` cannot be bound.
    LoopbackServer(std::string address, std::string label, Handler handler, std::shared_ptr<SSL_CTX> tls = nullptr);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<RouteRequest> seen();

private:
    struct Connection;
    void accept_loop();
    void serve(std::shared_ptr<Connection> connection);
    void answer(Connection& connection);
    void wait_until_stopped();

    std::string label_;
    Handler handler_;
    std::shared_ptr<SSL_CTX> tls_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;

    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<std::thread> workers_;
    std::vector<RouteRequest> seen_;
};

}  // namespace vuro::http::testing
