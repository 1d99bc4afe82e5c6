/*
 * Accepts connections on one thread and gives each its own worker, which reads a request, records
 * it, calls the handler, writes the reply and starts over until the peer leaves or the answer ends
 * the connection. The mutex guards the stop flag, the connection and worker lists and the request
 * log. The handler runs outside it, so several workers may call it at once. Shutdown wakes blocked
 * threads first, then joins the acceptor before the workers, because the acceptor is what adds
 * workers. A separate helper makes the certificate for TLS runs, together with the key digest that
 * a pin is compared to.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <charconv>

#include <fmt/format.h>

#include "vuro/http/pinning.hpp"

namespace vuro::http::testing {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The result points into the argument's storage, so it must be copied before that storage goes.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

SelfSigned make_self_signed_certificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that permits extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity runs from an hour ago to an hour ahead, which tolerates a small clock difference.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name, so the common name alone
    // would not satisfy a host check.
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // The context takes its own references to certificate and key, which is why both can be freed
    // at the end.
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);

    SelfSigned made;
    // The first call only measures. The second one writes and moves the pointer it is given, hence
    // the separate `out`.
    int length = i2d_X509(cert, nullptr);
    Bytes der(static_cast<std::size_t>(length));
    unsigned char* out = der.data();
    i2d_X509(cert, &out);
    made.spki_digest = spki_sha256(der).value();
    made.server_context = std::shared_ptr<SSL_CTX>(ctx, &SSL_CTX_free);
    X509_free(cert);
    EVP_PKEY_free(key);
    return made;
}

// One accepted socket with an optional TLS session on top. `buffered` keeps bytes that arrived
// beyond what has been consumed, so a body or a following request that came along with a header is
// not lost.
struct LoopbackServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;
    std::string buffered;

    ~Connection() {
        // The session goes before the descriptor it works on. SSL_set_fd does not pass on
        // ownership, so the socket needs its own close.
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
    }
    // Some bytes, or false at the end of the stream.
    bool fill() {
        char chunk[16384];
        long n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffered.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    // Loops because a send may accept only part of the bytes. MSG_NOSIGNAL covers the plain path
    // only; for TLS, serve() blocks SIGPIPE.
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            long n = ssl ? SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()))
                         : ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // The next line without its CR LF.
    std::optional<std::string> line() {
        for (;;) {
            std::size_t end = buffered.find("\r\n");
            if (end != std::string::npos) {
                std::string text = buffered.substr(0, end);
                buffered.erase(0, end + 2);
                return text;
            }
            if (!fill()) return std::nullopt;
        }
    }
    std::optional<std::string> exactly(std::size_t n) {
        while (buffered.size() < n) {
            if (!fill()) return std::nullopt;
        }
        std::string text = buffered.substr(0, n);
        buffered.erase(0, n);
        return text;
    }
};

LoopbackServer::LoopbackServer(std::string address, std::string label, Handler handler, std::shared_ptr<SSL_CTX> tls)
    : label_(std::move(label)), handler_(std::move(handler)), tls_(std::move(tls)) {
    // A colon occurs in IPv6 literals but not in IPv4 ones.
    bool ipv6 = address.find(':') != std::string::npos;
    listener_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Zeroing leaves the port at 0, which asks the kernel for a free one; getsockname below reads
    // back the choice.
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (ipv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr);
        size = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &in4->sin_addr);
        size = sizeof(sockaddr_in);
    }
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(listener_, 128) != 0) {
        ::close(listener_);
        // With -1 here and no acceptor thread started, the destructor has nothing to close or
        // join, and port() stays 0.
        listener_ = -1;
        return;
    }
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&storage), &size);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    // Started in the body, when all members exist, including the mutex and lists declared after
    // `acceptor_`.
    acceptor_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
    std::vector<std::thread> workers;
    {
        // The flag and the shutdowns share one locked section. A connection accepted meanwhile is
        // therefore either in the list and shut down here, or sees the flag in accept_loop() and
        // is dropped.
        std::lock_guard guard(lock_);
        stopping_ = true;
        for (const auto& c : connections_) ::shutdown(c->fd, SHUT_RDWR);
    }
    stopped_.notify_all();
    // Wakes the acceptor from its blocking accept4. The descriptor is closed only after the joins,
    // so its number cannot be reused while still in use.
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard guard(lock_);
        // Workers take the same mutex to log requests and to wait for the stop, so joining them
        // while holding it could deadlock.
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
    if (listener_ >= 0) ::close(listener_);
}

std::vector<RouteRequest> LoopbackServer::seen() {
    std::lock_guard guard(lock_);
    return seen_;
}

void LoopbackServer::accept_loop() {
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        std::lock_guard guard(lock_);
        if (stopping_) return;
        // The list shares ownership, which keeps the descriptor open after its worker ends. The
        // destructor's shutdown thus cannot hit a number the system has given to something else.
        connections_.push_back(connection);
        workers_.emplace_back([this, connection] { serve(connection); });
    }
}

void LoopbackServer::wait_until_stopped() {
    std::unique_lock guard(lock_);
    // The predicate covers a stop that came before the wait as well as spurious wakeups.
    stopped_.wait(guard, [&] { return stopping_; });
}

void LoopbackServer::serve(std::shared_ptr<Connection> c) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // Blocked for this thread only, so a TLS write to a closed peer returns an error instead of
    // killing the test process.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    answer(*c);
    ::shutdown(c->fd, SHUT_RDWR);  // the client sees the end now, not when the server goes
}

// Each return ends the connection, while `continue` keeps it alive for the next request.
void LoopbackServer::answer(Connection& connection) {
    Connection* c = &connection;
    if (tls_) {
        c->ssl = SSL_new(tls_.get());
        SSL_set_fd(c->ssl, c->fd);
        if (SSL_accept(c->ssl) != 1) return;
    }
    for (;;) {
        std::optional<std::string> request_line = c->line();
        if (!request_line || request_line->empty()) return;
        RouteRequest request;
        request.host = label_;
        std::size_t first = request_line->find(' ');
        std::size_t second = request_line->find(' ', first + 1);
        request.method = request_line->substr(0, first);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so this takes 2 characters from
        // position 4: "/a".
        request.target = request_line->substr(first + 1, second - first - 1);
        for (;;) {
            std::optional<std::string> header = c->line();
            if (!header) return;
            if (header->empty()) break;
            std::size_t colon = header->find(':');
            request.headers.emplace_back(header->substr(0, colon), std::string(trim(header->substr(colon + 1))));
        }
        // A Content-Length wins over chunked coding. With neither, the body stays empty.
        if (std::optional<std::string_view> length = http_response_header(request.headers, "content-length")) {
            std::size_t n = 0;
            std::from_chars(length->data(), length->data() + length->size(), n);
            std::optional<std::string> body = c->exactly(n);
            if (!body) return;
            request.body = std::move(*body);
        } else if (lower(http_response_header(request.headers, "transfer-encoding").value_or("")) == "chunked") {
            for (;;) {
                std::optional<std::string> size_line = c->line();
                if (!size_line) return;
                std::size_t n = 0;
                // The size is hexadecimal, and parsing stops at the first other character, so a
                // chunk extension after ";" is ignored.
                std::from_chars(size_line->data(), size_line->data() + size_line->size(), n, 16);
                // The extra 2 bytes are the CR LF after the data. For the final zero-sized chunk
                // they are the blank line that ends the body.
                std::optional<std::string> piece = c->exactly(n + 2);
                if (!piece) return;
                if (n == 0) break;
                request.body += piece->substr(0, n);
            }
        }
        {
            // Logged before the handler runs, so seen() also shows requests whose answer stalls.
            std::lock_guard guard(lock_);
            seen_.push_back(request);
        }
        RouteResponse response = handler_(request);
        if (response.stall) {
            wait_until_stopped();
            return;
        }
        std::size_t total = 0;
        for (const std::string& chunk : response.chunks) total += chunk.size();
        std::string head = fmt::format("HTTP/1.1 {} Answer\r\n", response.status);
        for (const Header& h : response.headers) head += h.first + ": " + h.second + "\r\n";
        // These replies have no body by definition, so they get no Content-Length and any chunks
        // are left out.
        bool bodiless = response.status == 304 || response.status == 204 || request.method == "HEAD";
        // A short body promises 5 bytes more than it sends: 10 bytes of chunks are announced as
        // 15. The return after the write then closes the stream, and the client sees a truncated
        // body.
        if (!bodiless) head += fmt::format("Content-Length: {}\r\n", total + (response.short_body ? 5 : 0));
        head += "\r\n";
        if (!response.stall_after_head && !bodiless) {
            for (const std::string& chunk : response.chunks) head += chunk;
            if (!c->write(head) || response.short_body) return;
            continue;
        }
        if (!c->write(head)) return;
        if (bodiless) continue;
        for (const std::string& chunk : response.chunks) {
            if (!c->write(chunk)) return;
            // The client has the head and the first chunk by now; the rest is never sent.
            if (response.stall_after_head) {
                wait_until_stopped();
                return;
            }
        }
    }
}

}  // namespace vuro::http::testing
