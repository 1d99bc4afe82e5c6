// The completion way into the client: a request answered with one complete
// response (status, headers, whole body) or an error. The body is gathered
// up to a size cap the caller chooses; a body past it, or a head announcing
// more, fails the exchange with TooLarge instead of filling memory.
//
// `http_global_send` uses the process-wide client, which neither sends nor
// stores cookies. Releasing an `HttpPending` before its result was taken
// cancels the exchange; a late result is then discarded and nobody is woken.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/http/client.hpp"
#include "vuro/http/http_error.hpp"
#include "vuro/http/request.hpp"
#include "vuro/http/response.hpp"

namespace vuro::http {

namespace detail {
class ExchangeState;
struct CompletionSlot;
}  // namespace detail

// The default cap of a collected body.
inline constexpr std::uint64_t kDefaultCollectLimit = 16 * 1024 * 1024;

using ResponseResult = std::expected<HttpResponse, HttpError>;
using FinalCallback = OnceFn<void(ResponseResult)>;

// Cancels the exchange when run; dropping it unrun cancels nothing.
class ExchangeCancel {
public:
    explicit ExchangeCancel(std::shared_ptr<detail::ExchangeState> exchange) : exchange_(std::move(exchange)) {}
    void run();

private:
    std::shared_ptr<detail::ExchangeState> exchange_;
};

// Starts an exchange whose body is collected; `done` is called once with the
// response or the error, unless the exchange is cancelled first.
ExchangeCancel http_exchange_start_collecting(const HttpClientRef& client, HttpRequest request, std::uint64_t limit,
                                              FinalCallback done);

class HttpPending {
public:
    HttpPending(std::shared_ptr<detail::CompletionSlot> slot, ExchangeCancel cancel);
    HttpPending(HttpPending&&) noexcept = default;
    HttpPending& operator=(HttpPending&&) = delete;
    ~HttpPending();

private:
    friend Poll<ResponseResult> http_pending_poll(HttpPending& pending, Context& cx);
    friend void http_pending_cancel(HttpPending& pending);
    std::shared_ptr<detail::CompletionSlot> slot_;
    std::optional<ExchangeCancel> cancel_;
    bool taken_ = false;
};

// The process-wide client: the default configuration without cookies.
const HttpClientRef& http_global_client();

HttpPending http_global_send(HttpRequest request, std::uint64_t limit = kDefaultCollectLimit);
// The same on a client of the caller's own.
HttpPending http_client_send(const HttpClientRef& client, HttpRequest request,
                             std::uint64_t limit = kDefaultCollectLimit);

// Answers the result once.
Poll<ResponseResult> http_pending_poll(HttpPending& pending, Context& cx);
// Gives the request up; idempotent, and nothing once the result was taken.
void http_pending_cancel(HttpPending& pending);

}  // namespace vuro::http
