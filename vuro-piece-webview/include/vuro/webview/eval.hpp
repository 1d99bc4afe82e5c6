// Script evaluation against a view: as a future bound to a WebViewHandle, or
// in callback style through the per-kind service "vuro.webview.eval". Both
// wrap the script, take a request id (1, 2, ... per user-interface thread),
// send the evaluate command to the view's node and wait for the host's
// reply, which comes back as the "webview:eval" event numbered by the id.
//
// Every request ends exactly once: with its reply; with a second attempt
// without eval when the page refused eval and then that reply; or with
// "gone" when its view is unmounted. A future dropped before its reply
// removes its entries, and a late reply is discarded. There is no time-out.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/webview/eval_reply.hpp"

namespace vuro::webview {

inline constexpr std::string_view kEvalServiceKey = "vuro.webview.eval";

// The application's handle on a view it wants to evaluate in; the mount
// fills its signals. A zero node means no view.
struct WebViewHandle {
    Signal<NodeId> node;
    Signal<bool> unavailable;
    Signal<bool> hosted;
};

WebViewHandle webview_handle_new(std::source_location location = std::source_location::current());

// Success with the value's JSON text, or failure with the error's display text.
using EvalCallback = OnceFn<void(std::expected<std::string, std::string>)>;
// The service's handler type, as registered per piece kind.
using EvalService = SharedFn<void(NodeId, std::string_view, EvalCallback)>;

namespace detail {
struct EvalSlot;
}

class EvalFuture final : public Future<EvalResult> {
public:
    EvalFuture(const WebViewHandle& handle, std::string script, std::optional<std::string> fallback);
    EvalFuture(EvalFuture&& other) noexcept;
    EvalFuture& operator=(EvalFuture&&) = delete;
    ~EvalFuture() override;

    Poll<EvalResult> poll(Context& cx) override;
    std::uint64_t request_id() const { return request_id_; }

private:
    std::string script_;
    std::optional<std::string> fallback_;
    WebViewHandle handle_;
    std::shared_ptr<detail::EvalSlot> slot_;
    std::uint64_t request_id_ = 0;
    bool started_ = false;
};

// Nothing is sent before the first poll.
EvalFuture webview_eval(const WebViewHandle& handle, std::string_view script);
// The page-data form: the text is sent as it is, with no fallback.
EvalFuture webview_eval_raw(const WebViewHandle& handle, std::string text);

void webview_eval_with_callback(NodeId node, std::string_view script, EvalCallback callback);
// The service for "vuro.piece.webview" (also as its piece operation of the
// same name, answering an AnyBox of the callback's result), and one for
// "vuro.canvas" that answers every call as unsupported; a later call
// replaces them all.
void webview_register_eval_service();

// The reply handler, for every "webview:eval" event.
void webview_eval_reply(std::uint64_t request_id, std::string_view reply);
// Ends every request routed to the node as gone.
void webview_eval_end_for_node(NodeId node);

// Views the mount marked unavailable: their evaluations fail at once.
void webview_unavailable_add(NodeId node);
bool webview_unavailable_contains(NodeId node);
void webview_unavailable_forget(NodeId node);

std::optional<NodeId> webview_eval_route(std::uint64_t request_id);
// The next request id, taken (page-data requests count with evaluations).
std::uint64_t webview_next_request_id();

}  // namespace vuro::webview
