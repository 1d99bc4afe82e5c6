// The interface every transport implements: the simulated network, the
// metering wrapper and the platform's network transport. A transport takes
// one prepared request at a time and reports what happens to it through the
// request's sink; it also opens WebSockets.
//
// Contract of `start_request`, kept by every transport:
// - it returns at once with a handle and never fails by itself: a request
//   that cannot start is reported as `Failed` through the sink;
// - events come in this order: any number of `UploadProgress` and
//   `TransportQuestion`, one `TransportHead`, `TransportData` events (each
//   against one granted credit), optionally one report, then `TransportEnd`;
//   `TransportFailed` may come at any point and ends the request; after the
//   end or a failure nothing more arrives;
// - the sink is called with no lock of the transport held, so it may call the
//   handle's operations from inside the call. Handle operations may come from
//   any thread, concurrently with event delivery.
// `open_websocket` keeps the same rules: `Opened` or `Failed` first, then
// `Message` events against credits, then one `Closed` or `Failed`; every
// completion handed to `send` or `probe` is called exactly once.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/http/body.hpp"
#include "vuro/http/challenge.hpp"
#include "vuro/http/headers.hpp"
#include "vuro/http/http_error.hpp"

namespace vuro::http {

struct TransportBody {
    struct Empty {};
    struct Shared {
        SharedBytes bytes;
    };
    struct File {
        std::filesystem::path path;
        std::uint64_t length = 0;
    };
    struct Stream {
        std::optional<std::uint64_t> length;
        ReaderSlot reader;  // the transport that sends it takes the reader out
    };
    using Variant = std::variant<Empty, Shared, File, Stream>;
};

// Empty 0, Shared its size, File its length, Stream its length or nothing.
std::optional<std::uint64_t> declared_length(const TransportBody::Variant& body);

struct TransportRequest {
    std::string method;
    std::string url;  // absolute
    HeaderList headers;
    std::vector<std::string> subprotocols;  // WebSocket subprotocols to offer
    TransportBody::Variant body = TransportBody::Empty{};
    std::chrono::nanoseconds timeout{0};
    std::optional<float> transport_hint;  // carried from the request; read by no transport
    std::array<bool, 3> transport_flags{true, true, false};
};

// Fifteen flags in a fixed order. The client reads the named ones; the others
// are kept with the values each transport reports.
struct TransportCapabilities {
    enum Flag : std::size_t {
        ReportsUploadProgress = 2,
        ClientFollowsRedirects = 3,
        TokenOnly = 4,
        ServerTrustQuestions = 6,
        ClientCertificates = 7,
        OwnCookies = 8,
        WebSockets = 11,
    };
    std::array<bool, 15> flags{};

    bool has(Flag flag) const { return flags[flag]; }
    friend bool operator==(const TransportCapabilities&, const TransportCapabilities&) = default;
};

// A server-trust question: the transport stopped in the TLS handshake.
struct ServerTrust {
    std::string host;
    std::vector<Bytes> chain;           // DER certificates, the server's first
    std::uint32_t platform_detail = 0;  // the transport's own; passed on unread
    bool platform_rejected = false;
    std::uint64_t id = 0;
};

// A sign-in question the transport itself asks (a proxy or server challenge
// it handles below the client).
struct TransportSignIn {
    std::string host;
    std::optional<std::string> realm;
    AuthScheme scheme;
    std::uint32_t attempts = 0;
    std::uint16_t port = 0;
    bool proxy = false;
    std::uint64_t id = 0;
};

struct TransportVerdict {
    enum class Kind : std::uint8_t { Continue, Abort, Accept, Reject, Credentials };
    Kind kind = Kind::Continue;
    std::string user;      // Credentials only
    std::string password;  // Credentials only

    static TransportVerdict of(Kind kind) { return TransportVerdict{kind, {}, {}}; }
};

// A transport's statistics of one finished request.
struct ExchangeReport {
    static constexpr std::size_t kTimeToHeaders = 3;
    static constexpr std::size_t kTotalTime = 4;
    std::optional<std::uint64_t> bytes_sent;
    std::optional<std::uint64_t> bytes_received;
    std::optional<std::string> protocol;  // "h3", "h2" or "http/1.1"
    std::array<std::optional<std::string>, 2> notes;
    std::array<std::optional<std::chrono::nanoseconds>, 5> timings;
    friend bool operator==(const ExchangeReport&, const ExchangeReport&) = default;
};

// A report as delivered: transports send `redirects` 0 and the exchange puts
// its own count there when it keeps the report.
struct ExchangeReportRecord {
    ExchangeReport report;
    std::uint32_t redirects = 0;
    std::array<std::uint8_t, 3> extra{};
    friend bool operator==(const ExchangeReportRecord&, const ExchangeReportRecord&) = default;
};

struct TransportHead {
    std::optional<std::uint64_t> content_length;
    HeaderList headers;  // in the order received
    std::string url;
    std::uint16_t status = 0;
};
struct TransportData {
    Bytes bytes;
};
struct UploadProgress {
    std::optional<std::uint64_t> total;
    std::uint64_t sent = 0;
};
struct TransportQuestion {
    std::variant<TransportSignIn, ServerTrust> question;
};
struct TransportEnd {};
struct TransportFailed {
    HttpError error;
};

using TransportEvent = std::variant<TransportHead, TransportData, UploadProgress, TransportQuestion,
                                    ExchangeReportRecord, TransportEnd, TransportFailed>;
using TransportSink = SharedFn<void(TransportEvent)>;

// The handle of a started request.
class RequestHandle {
public:
    virtual ~RequestHandle() = default;
    // The client takes `n` more data events; credits add up, saturating.
    virtual void grant_credit(std::uint32_t n) = 0;
    // The answer to the question `id`; transports that ask none drop it.
    virtual void answer(std::uint64_t id, TransportVerdict verdict) = 0;
    // Ends the request: `Failed` with Cancelled unless it already ended.
    virtual void cancel() = 0;
};

struct WebSocketText {
    std::string text;
};
struct WebSocketBinary {
    Bytes bytes;
};
struct WebSocketClose {
    std::uint16_t code = 0;
    std::string reason;
};
using WebSocketMessage = std::variant<WebSocketText, WebSocketBinary, WebSocketClose>;

// Payload bytes of a message (0 for Close).
std::uint64_t payload_length(const WebSocketMessage& message);

struct WebSocketOpened {
    std::optional<std::string> protocol;
};
struct WebSocketClosed {
    std::uint16_t code = 0;
    std::string reason;
};
struct WebSocketFailed {
    HttpError error;
};
using WebSocketEvent = std::variant<WebSocketOpened, WebSocketMessage, WebSocketClosed, WebSocketFailed>;
using WebSocketSink = SharedFn<void(WebSocketEvent)>;

// Called exactly once with success or the failure.
using Completion = OnceFn<void(std::expected<void, HttpError>)>;

class WebSocketHandle {
public:
    virtual ~WebSocketHandle() = default;
    // Sends a message; a Close message closes with its code and reason.
    virtual void send(WebSocketMessage message, Completion done) = 0;
    // Success while the socket is open, else the transport's failure.
    virtual void probe(Completion done) = 0;
    virtual void close(std::uint16_t code, std::string reason) = 0;
    virtual void grant_credit(std::uint32_t n) = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual TransportCapabilities capabilities() const = 0;
    virtual std::shared_ptr<RequestHandle> start_request(TransportRequest request, TransportSink sink) = 0;
    virtual std::shared_ptr<WebSocketHandle> open_websocket(TransportRequest request, WebSocketSink sink) = 0;
};

// Adds `n` to a credit count, stopping at the largest value.
inline std::uint32_t add_credit(std::uint32_t credit, std::uint32_t n) {
    return credit > UINT32_MAX - n ? UINT32_MAX : credit + n;
}

}  // namespace vuro::http
