// The platform transport's WebSockets against a small echo server on the
// loopback interface, written with the same library on its synchronous side.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/socket.h>

#include <fmt/format.h>

#include "loopback_server.hpp"
#include "sim_recorder.hpp"
#include "vuro/http/curl_transport.hpp"

namespace vuro::http {
namespace websocket_test {
namespace {

using namespace std::chrono_literals;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Echoes messages; "frag" is answered by "abc" in three fragments and "bye"
// by a close with 4000 "done".
class EchoServer {
public:
    // Port 0 lets the system pick a free port. The acceptor already listens when the constructor
    // ends, so a client may connect before the thread reaches its accept. The thread starts in the
    // body, once the members declared after it, such as the mutex, exist.
    EchoServer() : acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
        thread_ = std::thread([this] { serve(); });
    }
    // The serving thread may still be blocked in an accept or a read: a
    // shutdown of the sockets' descriptors wakes it, where closing the
    // objects under it raced with it on their state and at times crashed.
    ~EchoServer() {
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        {
            // The lock is held across the shutdown, so serve() cannot clear peer_ and destroy its
            // socket between the check and the call.
            std::lock_guard guard(lock_);
            if (peer_) ::shutdown(peer_->native_handle(), SHUT_RDWR);
        }
        // The thread uses the members, so it must end before they are destroyed.
        thread_.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
    // The reason of the client's close, once the server read it.
    std::string close_reason() {
        std::unique_lock guard(lock_);
        // The wait is bounded: with no close within ten seconds the caller gets "(none)" and its
        // comparison fails instead of hanging.
        closed_.wait_for(guard, 10s, [&] { return close_reason_.has_value(); });
        return close_reason_.value_or("(none)");
    }

private:
    // Serves a single connection and returns. The socket calls report through ec, so a broken
    // connection ends the loop; an exception leaving the thread's function would end the whole
    // process.
    void serve() {
        boost::system::error_code ec;
        tcp::socket socket(io_);
        acceptor_.accept(socket, ec);
        if (ec) return;
        {
            std::lock_guard guard(lock_);
            peer_ = &socket;
        }
        websocket::stream<tcp::socket&> ws(socket);
        // Must be set before accept, which sends the upgrade response. The header names "chat" as
        // the chosen subprotocol, which the client side reports as "opened chat".
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(beast::http::field::sec_websocket_protocol, "chat"); }));
        ws.accept(ec);
        while (!ec) {
            beast::flat_buffer buffer;
            ws.read(buffer, ec);
            // A read ends with this error once the client's close frame has arrived, and only then
            // does ws.reason() hold what the client sent. The check below then leaves the loop.
            if (ec == websocket::error::closed) {
                std::lock_guard guard(lock_);
                close_reason_ = std::string(ws.reason().reason.data(), ws.reason().reason.size());
                closed_.notify_all();
            }
            if (ec) break;
            std::string text = beast::buffers_to_string(buffer.data());
            if (text == "bye") {
                websocket::close_reason why;
                why.code = 4000;
                why.reason = "done";
                ws.close(why, ec);
                while (!ec) ws.read(buffer, ec);
                break;
            }
            // Sets the type of the reply from the message just read, so binary input comes back as
            // binary.
            ws.text(ws.got_text());
            if (text == "frag") {
                // The first argument says whether the frame ends the message: two unfinished
                // frames and a final one make a single message, "abc".
                ws.write_some(false, net::buffer("a", 1), ec);
                ws.write_some(false, net::buffer("b", 1), ec);
                ws.write_some(true, net::buffer("c", 1), ec);
            } else {
                ws.write(buffer.data(), ec);
            }
        }
        // Declared after the socket, this guard is released before the socket is destroyed, so
        // peer_ is already null by the time its target goes.
        std::lock_guard guard(lock_);
        peer_ = nullptr;
    }

    net::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
    std::mutex lock_;
    // Points at a local of serve() and is guarded by lock_; null except while a connection is
    // being served.
    tcp::socket* peer_ = nullptr;
    std::condition_variable closed_;
    std::optional<std::string> close_reason_;
};

// Gathers socket events and send results into one list, in order of arrival. The callbacks may run
// on another thread than the test, hence the lock. They capture this object, so it must outlive
// their last call.
struct Events {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> seen;

    WebSocketSink sink() {
        return [this](WebSocketEvent e) {
            std::lock_guard guard(lock);
            seen.push_back(testing::describe(e));
            changed.notify_all();
        };
    }
    Completion note() {
        return [this](std::expected<void, HttpError> result) {
            std::lock_guard guard(lock);
            seen.push_back(result ? "sent" : "send failed: " + result.error().display());
            changed.notify_all();
        };
    }
    // Waits until `text` was seen; answers everything seen so far.
    std::vector<std::string> until(std::string_view text) {
        std::unique_lock guard(lock);
        // The condition is tested before waiting, so a text seen earlier returns at once. After
        // ten seconds the list comes back without it, and the caller's comparison reports what did
        // arrive.
        changed.wait_for(guard, 10s, [&] { return std::ranges::find(seen, text) != seen.end(); });
        return seen;
    }
};

// Offers two subprotocols, of which the echo server picks "chat". The ten-second limit keeps a
// stuck opening from blocking a test.
std::shared_ptr<WebSocketHandle> open(const std::string& url, Events& events) {
    TransportRequest request;
    request.method = "GET";
    request.url = url;
    request.subprotocols = {"chat", "superchat"};
    request.timeout = 10s;
    return curl_transport_new(TransportSettings{})->open_websocket(std::move(request), events.sink());
}

TEST(PlatformWebSocket, OpensSendsInOrderAndReceivesAgainstCredits) {
    EchoServer server;
    Events events;
    auto socket = open(fmt::format("ws://127.0.0.1:{}/chat", server.port()), events);
    // These sends do not wait for the opening, so the transport has to hold them and deliver them
    // in order after the handshake.
    socket->send(WebSocketText{"early"}, events.note());
    socket->send(WebSocketBinary{bytes_of("bin")}, events.note());
    socket->send(WebSocketText{"frag"}, events.note());
    // One credit for each expected message; the three fragments of the last reply count as one.
    socket->grant_credit(3);
    std::vector<std::string> seen = events.until("text abc");
    // Send completions may fall anywhere between the received messages, so they are dropped before
    // the order is compared.
    std::erase(seen, "sent");
    EXPECT_EQ(seen, (std::vector<std::string>{"opened chat", "text early", "binary bin", "text abc"}));

    socket->grant_credit(1);  // the server's close is read like a message
    socket->send(WebSocketText{"bye"}, events.note());
    events.until("closed 4000 done");
    // A send after the close must still complete, with an error, rather than be dropped silently.
    socket->send(WebSocketText{"late"}, events.note());
    seen = events.until("send failed: the WebSocket is closed");
    EXPECT_EQ(seen.back(), "send failed: the WebSocket is closed");
}

TEST(PlatformWebSocket, TheClientClosesWithItsCodeAndAReasonCutToFit) {
    EchoServer server;
    Events events;
    auto socket = open(fmt::format("ws://127.0.0.1:{}/", server.port()), events);
    events.until("opened chat");
    // A close frame holds at most 125 bytes, two of them for the code, which leaves 123 for the
    // reason. This one has 122 + 2 = 124, so a plain cut would keep half of the last character;
    // the whole character goes and 122 bytes remain.
    std::string reason = std::string(122, 'r') + "\xC3\xA9";  // the limit falls inside the last character
    socket->close(1000, reason);
    std::vector<std::string> seen = events.until("closed 1000 ");
    EXPECT_EQ(seen.back(), "closed 1000 ");  // the server's answer carries no reason
    EXPECT_EQ(server.close_reason(), std::string(122, 'r'));
}

TEST(PlatformWebSocket, AnUpgradeAnsweredWithoutSwitchingFails) {
    testing::LoopbackServer plain("127.0.0.1", "a", [](const testing::RouteRequest&) {
        return testing::RouteResponse{200, {}, {"no"}, false, false};
    });
    Events events;
    auto socket = open(fmt::format("ws://127.0.0.1:{}/", plain.port()), events);
    std::vector<std::string> seen = events.until("failed the server answered 200 to the upgrade");
    // Comparing the whole list also shows that no "opened" event came before the failure.
    EXPECT_EQ(seen, std::vector<std::string>{"failed the server answered 200 to the upgrade"});
}

TEST(PlatformWebSocket, ASecureServerWithAnUntrustedCertificateIsRefused) {
    // A self-signed certificate leads to no trusted root, so the connection should fail during the
    // TLS handshake, before any upgrade request reaches the route handler.
    testing::SelfSigned certificate = testing::make_self_signed_certificate();
    testing::LoopbackServer server(
        "127.0.0.1", "a", [](const testing::RouteRequest&) { return testing::RouteResponse{}; },
        certificate.server_context);
    Events events;
    auto socket = open(fmt::format("wss://127.0.0.1:{}/", server.port()), events);
    std::vector<std::string> seen = events.until("failed TLS failure: winhttp secure failure 12175");
    EXPECT_EQ(seen, std::vector<std::string>{"failed TLS failure: winhttp secure failure 12175"});
}

}  // namespace
}  // namespace websocket_test
}  // namespace vuro::http
