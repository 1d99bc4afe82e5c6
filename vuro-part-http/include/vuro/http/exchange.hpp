// The streaming way into the client: start an exchange on a client, poll its
// head, then poll its body chunk by chunk. An exchange follows redirects,
// answers sign-in challenges and keeps cookies before the head is handed
// over; afterwards it only streams. The body flows against a window of four
// chunks, so a slow reader holds the transport back instead of buffering.
//
// Releasing a handle cancels the exchange unless it already answered: an
// `ExchangeHandle` until its head was taken, then the head's `BodyStream`
// until the end or the failure was read.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "vuro/base/futures.hpp"
#include "vuro/http/body.hpp"
#include "vuro/http/client.hpp"
#include "vuro/http/headers.hpp"
#include "vuro/http/http_error.hpp"
#include "vuro/http/request.hpp"
#include "vuro/http/transport.hpp"

namespace vuro::http {

namespace detail {
class ExchangeState;
struct HeadSlot;
}  // namespace detail

class BodyStream {
public:
    explicit BodyStream(std::shared_ptr<detail::ExchangeState> exchange) : exchange_(std::move(exchange)) {}
    BodyStream(BodyStream&& other) noexcept = default;
    BodyStream& operator=(BodyStream&& other) noexcept;
    ~BodyStream() { release(); }

    // Cancels the exchange unless the body's end or failure was read.
    void release();
    // Gives the body to someone else: releasing this stream cancels nothing.
    std::shared_ptr<detail::ExchangeState> detach();

private:
    friend struct BodyStreamAccess;
    std::shared_ptr<detail::ExchangeState> exchange_;
    bool finished_ = false;
};

struct ResponseHead {
    std::optional<std::uint64_t> content_length;
    HeaderList headers;
    std::string url;  // the last address after redirects
    std::uint16_t status = 0;
    BodyStream body;
};

struct BodyEnd {
    friend bool operator==(BodyEnd, BodyEnd) = default;
};
// A chunk, the end (answered again on every later poll) or the failure
// (answered once; later polls answer the end).
using BodyChunk = std::variant<Bytes, BodyEnd, HttpError>;

Poll<BodyChunk> http_body_stream_poll(BodyStream& stream, Context& cx);
// The transport's report on the exchange, once it gave one.
std::optional<ExchangeReportRecord> http_body_stream_report(const BodyStream& stream);

using HeadResult = std::expected<ResponseHead, HttpError>;

class ExchangeHandle {
public:
    ExchangeHandle(std::shared_ptr<detail::ExchangeState> exchange, std::shared_ptr<detail::HeadSlot> head)
        : exchange_(std::move(exchange)), head_(std::move(head)) {}
    ExchangeHandle(ExchangeHandle&&) noexcept = default;
    ExchangeHandle& operator=(ExchangeHandle&& other) noexcept;
    ~ExchangeHandle() { release(); }

    // Cancels the exchange unless the head poll already answered.
    void release();

private:
    friend Poll<HeadResult> http_exchange_poll_head(ExchangeHandle& handle, Context& cx);
    std::shared_ptr<detail::ExchangeState> exchange_;
    std::shared_ptr<detail::HeadSlot> head_;
    bool finished_ = false;
};

// Starts an exchange; never fails by itself: failures reach the head poll.
ExchangeHandle http_client_start(const HttpClientRef& client, HttpRequest request);

// The head or the failure before it; a head slot closed without an answer
// (the exchange was cancelled) answers Cancelled.
Poll<HeadResult> http_exchange_poll_head(ExchangeHandle& handle, Context& cx);

}  // namespace vuro::http
