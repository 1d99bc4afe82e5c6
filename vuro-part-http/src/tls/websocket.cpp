// The module's WebSockets, over Boost.Beast: plain and secure alike, so
// that the program holds no instance of Boost's TLS stream.
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>

#include <fmt/format.h>

#include "curl/client_identity.hpp"
#include "tls_api.hpp"

namespace vuro::http::detail {

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

using PlainSocket = websocket::stream<beast::tcp_stream>;
using TlsSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// A control frame carries at most 125 bytes, and the close code takes two of them.
constexpr std::size_t kCloseReasonLimit = 123;
// The protocol's code for a close that named none; it is reported to the sink and must not be sent
// in a frame.
constexpr std::uint16_t kNoStatus = 1005;

HttpError closed_error() { return HttpError::other("the WebSocket is closed"); }

HttpError error_of(const WebSocketHost& host, const boost::system::error_code& ec) {
    // Stays in place for errors that no branch below picks out, such as a connection reset by the
    // server.
    std::uint32_t number = 12030;
    if (ec == beast::error::timeout)
        number = 12002;
    else if (ec == net::error::host_not_found || ec == net::error::host_not_found_try_again ||
             ec == net::error::no_data)
        number = 12007;
    else if (ec == net::error::connection_refused || ec == net::error::network_unreachable ||
             ec == net::error::host_unreachable)
        number = 12029;
    else if (ec == net::error::operation_aborted)
        number = 12017;
    else if (ec.category() == net::error::get_ssl_category() || ec == ssl::error::stream_truncated)
        number = 12175;
    return host.platform_error(number);
}

// At most 123 bytes, cut back to a whole UTF-8 character.
std::string cut_reason(std::string reason) {
    if (reason.size() <= kCloseReasonLimit) return reason;
    // Indexes the first byte to be dropped, which exists because the text is longer. If a
    // three-byte character fills bytes 122 to 124, byte 123 is a continuation, so the end moves
    // back to 122 and the whole character goes.
    std::size_t end = kCloseReasonLimit;
    while (end > 0 && (static_cast<unsigned char>(reason[end]) & 0xC0) == 0x80) --end;
    reason.resize(end);
    return reason;
}

// One connection, run by a thread of its own: resolve, connect, secure_handshake and upgrade
// follow each other through their completion handlers, then pump_sends and read_next each keep a
// loop going. After start, the changing state belongs to that thread; calls from outside are
// posted to it, and only the atomic finished_ is read directly. An empty sink_ means the end was
// already handed out or the handle was dropped.
class BeastSocket final : public std::enable_shared_from_this<BeastSocket> {
public:
    BeastSocket(TransportRequest request, WebSocketSink sink, WebSocketTarget target,
                std::shared_ptr<const LoadedIdentity> identity, std::string user_agent, const WebSocketHost& host)
        : host_(host),
          request_(std::move(request)),
          sink_(std::move(sink)),
          target_(std::move(target)),
          identity_(std::move(identity)),
          user_agent_(std::move(user_agent)),
          work_(net::make_work_guard(io_)) {
        if (target_.secure) {
            tls_.emplace(ssl::context::tls_client);
            tls_->set_default_verify_paths();
            // The identity must be in the context before the stream is made, since the stream's
            // SSL object copies the certificate settings at creation. The context takes its own
            // references, so identity_ keeps its own.
            if (identity_) {
                SSL_CTX_use_certificate(tls_->native_handle(), identity_->contents().certificate);
                if (identity_->contents().key) SSL_CTX_use_PrivateKey(tls_->native_handle(), identity_->contents().key);
            }
            secure_ = std::make_unique<TlsSocket>(io_, *tls_);
        } else {
            plain_ = std::make_unique<PlainSocket>(io_);
        }
    }

    void start() {
        auto self = shared_from_this();
        // The thread holds the socket until run() returns. The work guard keeps run() from
        // returning while nothing is queued yet, so the job may be posted after the thread starts.
        host_.spawn([self] { self->io_.run(); });
        net::post(io_, [self] { self->resolve(); });
    }

    // Handle operations, carried to the socket's thread.
    void send(WebSocketMessage message, Completion done) {
        if (finished_) {
            done(std::unexpected(closed_error()));
            return;
        }
        later([message = std::move(message), done = std::move(done)](BeastSocket* self) mutable {
            // A close does not wait in the queue: messages still queued are not written and
            // complete with the closed error when the end is delivered. Its own completion reports
            // success once the close is begun, not when the peer has answered.
            if (auto* close = std::get_if<WebSocketClose>(&message)) {
                self->close(close->code, std::move(close->reason));
                done({});
                return;
            }
            // The end may have come between posting this job and running it.
            if (!self->sink_) {
                done(std::unexpected(closed_error()));
                return;
            }
            // Messages sent before the upgrade are kept here, as pump_sends does nothing until
            // opened_ is set.
            self->queue_.push_back(Outgoing{std::move(message), std::move(done)});
            self->pump_sends();
        });
    }
    void close_later(std::uint16_t code, std::string reason) {
        later([code, reason = std::move(reason)](BeastSocket* self) mutable { self->close(code, std::move(reason)); });
    }
    void grant_later(std::uint32_t n) {
        later([n](BeastSocket* self) {
            self->credits_ = add_credit(self->credits_, n);
            // Reading stops when the credit reaches 0, so a grant has to start it again.
            self->read_next();
        });
    }
    // The client's handle is gone: end quietly.
    void abandon() {
        later([](BeastSocket* self) {
            // The sink goes first, because closing the socket makes running operations fail and
            // their handlers call fail, which then settles the waiting completions without sending
            // an event.
            self->sink_.reset();
            self->finish();
        });
    }

private:
    struct Outgoing {
        WebSocketMessage message;
        Completion done;
    };

    // Runs `job` on the socket's thread while the socket is running. The job
    // holds the socket weakly: one queued after the end cannot keep it alive.
    template <class Job>
    void later(Job job) {
        if (finished_) return;
        net::post(io_, [weak = weak_from_this(), job = std::move(job)]() mutable {
            if (std::shared_ptr<BeastSocket> self = weak.lock()) job(self.get());
        });
    }

    // The constructor makes exactly one of the two sockets. The callable is compiled for both
    // types, so it has to be generic.
    template <class F>
    void with_socket(F&& f) {
        if (secure_)
            f(*secure_);
        else
            f(*plain_);
    }

    void resolve() {
        resolver_.async_resolve(
            target_.host, target_.port,
            [self = shared_from_this()](boost::system::error_code ec, tcp::resolver::results_type found) {
                if (ec) return self->fail(error_of(self->host_, ec));
                self->connect(found);
            });
    }

    void connect(const tcp::resolver::results_type& found) {
        with_socket([&](auto& ws) {
            beast::tcp_stream& stream = beast::get_lowest_layer(ws);
            // This one deadline covers the connection and the TLS handshake, as it is not renewed
            // in between: with 30 s, a connect that takes 20 s leaves 10 s. Resolving the name
            // comes before it and is not counted.
            stream.expires_after(request_.timeout);
            stream.async_connect(found,
                                 [self = shared_from_this()](boost::system::error_code ec, const tcp::endpoint&) {
                                     if (ec) return self->fail(error_of(self->host_, ec));
                                     self->secure_handshake();
                                 });
        });
    }

    void secure_handshake() {
        if (!secure_) return upgrade();
        auto& layer = secure_->next_layer();
        // Names the host in the first handshake message, so a server with several hosts can pick
        // the right certificate; it must be set before the handshake starts.
        SSL_set_tlsext_host_name(layer.native_handle(), target_.host.c_str());
        layer.set_verify_mode(ssl::verify_peer);
        // The chain check alone would accept a valid certificate issued for some other host.
        layer.set_verify_callback(ssl::host_name_verification(target_.host));
        layer.async_handshake(ssl::stream_base::client, [self = shared_from_this()](boost::system::error_code ec) {
            if (ec) return self->fail(error_of(self->host_, ec));
            self->upgrade();
        });
    }

    void upgrade() {
        with_socket([&](auto& ws) {
            // The WebSocket layer has its own timers from here on, and Beast requires the TCP
            // stream's deadline to be off so that the two do not interfere.
            beast::get_lowest_layer(ws).expires_never();
            // The request's timeout limits the opening handshake and later the closing one. There
            // is no idle limit and no keep-alive ping, so an open but silent connection is left
            // alone.
            websocket::stream_base::timeout limits{request_.timeout, websocket::stream_base::none(), false};
            ws.set_option(limits);
            HeaderList headers = request_.headers;
            std::string protocols;
            // Joins the list without a leading separator: "a" and "b" become "a, b".
            for (const std::string& p : request_.subprotocols) protocols += (protocols.empty() ? "" : ", ") + p;
            // The decorator runs later, during the handshake, so it holds copies rather than
            // references to locals.
            ws.set_option(websocket::stream_base::decorator(
                [headers, protocols, agent = user_agent_](websocket::request_type& req) {
                    req.set(beast::http::field::user_agent, agent);
                    // Setting a field replaces it: a request's own User-Agent wins over the agent
                    // above, and of two headers with one name the last remains.
                    for (const Header& h : headers) req.set(h.first, h.second);
                    if (!protocols.empty()) req.set(beast::http::field::sec_websocket_protocol, protocols);
                }));
            ws.async_handshake(response_, target_.host_header, target_.path,
                               [self = shared_from_this()](boost::system::error_code ec) { self->on_upgrade(ec); });
        });
    }

    void on_upgrade(const boost::system::error_code& ec) {
        // The server answered with ordinary HTTP instead of switching protocols, so its status,
        // such as 403, says more than a platform error would.
        if (ec == websocket::error::upgrade_declined) {
            return fail(HttpError::other(fmt::format("the server answered {} to the upgrade", response_.result_int())));
        }
        if (ec) return fail(error_of(host_, ec));
        // The handle was dropped or the socket closed while the upgrade was under way, so nobody
        // is left to tell.
        if (!sink_) return finish();
        std::optional<std::string> protocol;
        auto chosen = response_.find(beast::http::field::sec_websocket_protocol);
        if (chosen != response_.end()) protocol = std::string(chosen->value());
        opened_ = true;
        (*sink_)(WebSocketOpened{std::move(protocol)});
        // Sends and credit that came in during the opening had no effect yet, so both loops are
        // started here, after the opened event.
        pump_sends();
        read_next();
    }

    void pump_sends() {
        // Beast allows one write at a time; in_flight_ marks the one that is running, and its
        // handler calls back here for the next.
        if (!sink_ || !opened_ || closing_ || in_flight_ || queue_.empty()) return;
        // The write only refers to the message's bytes, so they are kept in a member until it
        // completes.
        current_ = std::move(queue_.front());
        queue_.pop_front();
        in_flight_ = std::move(current_.done);
        with_socket([&](auto& ws) {
            net::const_buffer payload;
            if (auto* text = std::get_if<WebSocketText>(&current_.message)) {
                ws.text(true);
                payload = net::buffer(text->text);
            } else {
                ws.binary(true);
                payload = net::buffer(std::get<WebSocketBinary>(current_.message).bytes);
            }
            ws.async_write(payload, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                // take_all may have settled this completion already and left it empty; moving it
                // out and clearing the member keeps it from running twice.
                Completion done = std::move(self->in_flight_);
                self->in_flight_ = nullptr;
                if (done) {
                    if (ec)
                        done(std::unexpected(error_of(self->host_, ec)));
                    else
                        done({});
                }
                if (ec) return self->fail(error_of(self->host_, ec));
                self->pump_sends();
            });
        });
    }

    void read_next() {
        // One read runs at a time, and only on credit. Unread data stays in the system's buffers,
        // which in the end slows the sender. Beast also handles pings and the peer's close only
        // during a read, so without credit they wait for the next grant.
        if (!sink_ || !opened_ || closing_ || reading_ || credits_ == 0) return;
        reading_ = true;
        with_socket([&](auto& ws) {
            ws.async_read(incoming_, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                self->reading_ = false;
                self->on_read(ec);
            });
        });
    }

    void on_read(const boost::system::error_code& ec) {
        if (ec == websocket::error::closed) {
            websocket::close_reason reason;
            with_socket([&](auto& ws) { reason = ws.reason(); });
            return deliver_closed(reason.code == websocket::close_code::none ? kNoStatus : reason.code,
                                  std::string(reason.reason.data(), reason.reason.size()));
        }
        if (ec) {
            // Our own close aborted this read; the handler of async_close reports the end.
            if (closing_ && ec == net::error::operation_aborted) return;
            return fail(error_of(host_, ec));
        }
        bool text = false;
        with_socket([&](auto& ws) { text = ws.got_text(); });
        // A flat buffer holds the message in one piece, so a single pointer and size cover it. The
        // bytes are copied before consume gives them up.
        auto data = static_cast<const std::uint8_t*>(incoming_.data().data());
        Bytes bytes(data, data + incoming_.size());
        incoming_.consume(incoming_.size());
        // Credit counts messages, not bytes: after a grant of 2, the first message leaves 1, the
        // second leaves 0, and read_next stops.
        if (credits_ > 0) --credits_;
        if (!sink_) return;
        if (text)
            (*sink_)(WebSocketMessage(WebSocketText{std::string(bytes.begin(), bytes.end())}));
        else
            (*sink_)(WebSocketMessage(WebSocketBinary{std::move(bytes)}));
        read_next();
    }

    void close(std::uint16_t code, std::string reason) {
        if (!sink_ || closing_) return;
        // Before the upgrade there is no closing handshake to make, so the end is reported at once
        // with the caller's code. The operation still running then fails and finds no sink.
        closing_ = opened_;
        if (!opened_) {
            deliver_closed(code, std::move(reason));
            return;
        }
        websocket::close_reason why;
        why.code = code;
        // Beast stores the reason in a string of fixed capacity, and assigning a longer one would
        // throw.
        why.reason = cut_reason(std::move(reason));
        with_socket([&](auto& ws) {
            // The error is ignored because the end is reported whether or not the peer answered.
            // If close(1000) gets no code back, the sink hears 1000 and an empty reason.
            ws.async_close(why, [self = shared_from_this(), code](boost::system::error_code) {
                websocket::close_reason echoed;
                self->with_socket([&](auto& s) { echoed = s.reason(); });
                std::uint16_t answered = echoed.code == websocket::close_code::none ? code : echoed.code;
                self->deliver_closed(answered, std::string(echoed.reason.data(), echoed.reason.size()));
            });
        });
    }

    // Hands out the end once: takes the sink and every waiting completion.
    std::vector<Completion> take_all(std::optional<WebSocketSink>& sink) {
        // Emptying sink_ is what marks the end: a later deliver_closed or fail gets no sink and
        // sends no second event.
        sink = std::exchange(sink_, std::nullopt);
        std::vector<Completion> waiting;
        for (Outgoing& o : queue_) waiting.push_back(std::move(o.done));
        queue_.clear();
        if (in_flight_) waiting.push_back(std::exchange(in_flight_, nullptr));
        return waiting;
    }

    void deliver_closed(std::uint16_t code, std::string reason) {
        std::optional<WebSocketSink> sink;
        std::vector<Completion> waiting = take_all(sink);
        // The sink hears of the end before the waiting sends are told they failed.
        if (sink) (*sink)(WebSocketClosed{code, std::move(reason)});
        for (Completion& done : waiting) done(std::unexpected(closed_error()));
        finish();
    }

    void fail(HttpError error) {
        std::optional<WebSocketSink> sink;
        std::vector<Completion> waiting = take_all(sink);
        if (sink) (*sink)(WebSocketFailed{std::move(error)});
        for (Completion& done : waiting) done(std::unexpected(closed_error()));
        finish();
    }

    // Lets the thread end once the last handler ran.
    void finish() {
        // May run again, for instance when an aborted handler calls fail after abandon; closing a
        // closed socket and resetting an empty guard change nothing. With the guard gone, run()
        // returns after the remaining handlers, and the thread lets go of the socket.
        finished_ = true;
        boost::system::error_code ignored;
        resolver_.cancel();
        with_socket([&](auto& ws) { beast::get_lowest_layer(ws).socket().close(ignored); });
        work_.reset();
    }

    // A reference, so the caller's WebSocketHost must outlive the socket and its thread.
    const WebSocketHost& host_;
    TransportRequest request_;
    std::optional<WebSocketSink> sink_;
    WebSocketTarget target_;
    std::shared_ptr<const LoadedIdentity> identity_;
    std::string user_agent_;

    // Declared ahead of the guard, the resolver and the sockets, which all refer to it: members
    // are built in this order and destroyed in reverse. For the same reason tls_ stands before
    // secure_.
    net::io_context io_;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work_;
    tcp::resolver resolver_{io_};
    std::optional<ssl::context> tls_;
    std::unique_ptr<PlainSocket> plain_;
    std::unique_ptr<TlsSocket> secure_;
    websocket::response_type response_;
    beast::flat_buffer incoming_;
    std::deque<Outgoing> queue_;
    Outgoing current_;
    Completion in_flight_;
    std::uint32_t credits_ = 0;
    bool opened_ = false;
    bool closing_ = false;
    bool reading_ = false;
    std::atomic<bool> finished_{false};
};

// What the client holds; dropping it ends the socket quietly.
class BeastSocketHandle final : public WebSocketHandle {
public:
    explicit BeastSocketHandle(std::shared_ptr<BeastSocket> socket) : socket_(std::move(socket)) {}
    // The socket's thread shares ownership, so releasing socket_ alone would not end the
    // connection.
    ~BeastSocketHandle() override { socket_->abandon(); }

    void send(WebSocketMessage message, Completion done) override {
        socket_->send(std::move(message), std::move(done));
    }
    // The platform cannot tell an open socket from a silent one.
    void probe(Completion done) override { done(std::unexpected(HttpError::unsupported())); }
    void close(std::uint16_t code, std::string reason) override { socket_->close_later(code, std::move(reason)); }
    void grant_credit(std::uint32_t n) override { socket_->grant_later(n); }

private:
    std::shared_ptr<BeastSocket> socket_;
};

}  // namespace

std::shared_ptr<WebSocketHandle> tls_open_websocket(TransportRequest request, WebSocketSink sink,
                                                    WebSocketTarget target,
                                                    std::shared_ptr<const LoadedIdentity> identity,
                                                    std::string user_agent, const WebSocketHost& host) {
    auto socket = std::make_shared<BeastSocket>(std::move(request), std::move(sink), std::move(target),
                                                std::move(identity), std::move(user_agent), host);
    // Cannot be part of the constructor: shared_from_this works only once make_shared has set up
    // the owner.
    socket->start();
    return std::make_shared<BeastSocketHandle>(std::move(socket));
}

}  // namespace vuro::http::detail
