/*
 * Runs JavaScript in web view nodes and brings each answer back to the asker. A request gets a
 * number; its node and, where there is one, a fallback script are entered under that number before
 * the script goes out through webview_send. webview_eval_reply then finds the asker by number, as
 * a slot shared with an EvalFuture or as a callback, while webview_eval_end_for_node answers the
 * open requests of a node that goes away. The tables are thread-local, so a request has to be
 * started, answered and dropped on one thread.
 */
#include "vuro/webview/eval.hpp"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/kind_services.hpp"
#include "vuro/core/piece_ops.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/webview/command_channel.hpp"
#include "vuro/webview/script_text.hpp"

namespace vuro::webview {

namespace detail {

// Held jointly by an EvalFuture and the slot table: the reply side fills in the result and the
// future takes it out on its next poll.
struct EvalSlot {
    std::optional<EvalResult> result;
    std::optional<Waker> waker;
};

}  // namespace detail

namespace {

using detail::EvalSlot;

constexpr std::string_view kUnsupportedText = "javascript evaluation is unsupported here";
constexpr std::string_view kGoneText = "the web view is gone";

// One table per borrow flag, so a callback run from one table's operation
// may still use the others.
struct EvalRegistry {
    RefCell<std::unordered_set<NodeId>> placeholders;
    RefCell<std::unordered_map<std::uint64_t, NodeId>> routes;
    // Starts at 1 because an EvalFuture uses 0 to mark itself as moved from.
    std::uint64_t next_request_id = 1;
    RefCell<std::unordered_map<std::uint64_t, std::shared_ptr<EvalSlot>>> slots;
    RefCell<std::unordered_map<std::uint64_t, EvalCallback>> callbacks;
    // An entry is taken out as soon as a reply arrives, so a request is retried with its fallback
    // at most once.
    RefCell<std::unordered_map<std::uint64_t, std::string>> fallbacks;
};

EvalRegistry& registry() {
    thread_local EvalRegistry table;
    return table;
}

// The borrow ends on return, so callers can run or destroy the value with the table free again. An
// unknown number gives nullopt, which makes a second take of the same number harmless.
template <class Map>
auto take(RefCell<Map>& cell, std::uint64_t id) -> std::optional<typename Map::mapped_type> {
    auto map = cell.borrow_mut();
    auto found = map->find(id);
    if (found == map->end()) return std::nullopt;
    auto value = std::move(found->second);
    map->erase(found);
    return value;
}

void send_evaluate(NodeId node, std::uint64_t id, std::string script) {
    webview_send(node, WebCommand{WebCommand::Evaluate{id, std::move(script)}});
}

// The result is stored before the wake, since the woken task may poll straight away and look for
// it. The waker is moved out first, so it fires once.
void complete_slot(EvalSlot& slot, EvalResult result) {
    slot.result = std::move(result);
    if (std::optional<Waker> waker = std::exchange(slot.waker, std::nullopt)) std::move(*waker).wake();
}

std::expected<std::string, std::string> as_callback_result(EvalResult result) {
    if (result) return std::move(*result);
    return std::unexpected(eval_error_text(result.error()));
}

// Reads a signal outside any tracking run; none when it no longer exists.
template <class T>
std::optional<T> read_quietly(const Signal<T>& signal) {
    return untrack([&] { return signal.try_get(); });
}

}  // namespace

WebViewHandle webview_handle_new(std::source_location location) {
    WebViewHandle handle;
    handle.node = signal_new(NodeId{}, location);
    handle.unavailable = signal_new(false, location);
    handle.hosted = signal_new(false, location);
    return handle;
}

std::uint64_t webview_next_request_id() { return registry().next_request_id++; }

EvalFuture::EvalFuture(const WebViewHandle& handle, std::string script, std::optional<std::string> fallback)
    : script_(std::move(script)),
      fallback_(std::move(fallback)),
      handle_(handle),
      slot_(std::make_shared<EvalSlot>()),
      request_id_(webview_next_request_id()) {}

// The source is left with number 0, so its destructor leaves the registry entries to the new
// owner.
EvalFuture::EvalFuture(EvalFuture&& other) noexcept
    : script_(std::move(other.script_)),
      fallback_(std::move(other.fallback_)),
      handle_(other.handle_),
      slot_(std::move(other.slot_)),
      request_id_(std::exchange(other.request_id_, 0)),
      started_(other.started_) {}

// Dropping a started future only forgets the request; nothing is sent to the host. A reply that
// comes later finds no slot and is discarded.
EvalFuture::~EvalFuture() {
    if (request_id_ == 0 || !started_) return;
    EvalRegistry& reg = registry();
    take(reg.routes, request_id_);
    take(reg.slots, request_id_);
    take(reg.fallbacks, request_id_);
}

Poll<EvalResult> EvalFuture::poll(Context& cx) {
    // Checked before the signals, so a reply that arrived before the view became unavailable is
    // still delivered.
    if (slot_->result) return Poll<EvalResult>::ready(*std::exchange(slot_->result, std::nullopt));

    const std::optional<bool> unavailable = read_quietly(handle_.unavailable);
    // A signal that no longer exists means the handle's view has gone, which is reported
    // differently from a view that cannot evaluate.
    if (!unavailable) return Poll<EvalResult>::ready(std::unexpected(EvalError{EvalError::Gone{}}));
    if (*unavailable) return Poll<EvalResult>::ready(std::unexpected(EvalError{EvalError::Unsupported{}}));

    if (!started_) {
        started_ = true;
        const std::optional<NodeId> node = read_quietly(handle_.node);
        // Generation 0 counts as no node. Nothing has been entered in the registry at this point,
        // so there is nothing to undo.
        if (!node || node->generation == 0)
            return Poll<EvalResult>::ready(std::unexpected(EvalError{EvalError::Gone{}}));
        EvalRegistry& reg = registry();
        reg.routes.borrow_mut()->insert_or_assign(request_id_, *node);
        if (fallback_)
            reg.fallbacks.borrow_mut()->insert_or_assign(request_id_, *std::exchange(fallback_, std::nullopt));
        // Declared outside the block so that a displaced slot is destroyed after the borrow has
        // ended.
        std::shared_ptr<EvalSlot> replaced;
        {
            auto slots = reg.slots.borrow_mut();
            auto [entry, added] = slots->try_emplace(request_id_, slot_);
            if (!added) replaced = std::exchange(entry->second, slot_);
        }
        send_evaluate(*node, request_id_, std::move(script_));
        // The host may have answered during the send.
        if (slot_->result) return Poll<EvalResult>::ready(*std::exchange(slot_->result, std::nullopt));
    }

    // Replaced on each pending poll, so the task that polled last is the one woken.
    slot_->waker = cx.waker();
    return Pending{};
}

// The wrapped script goes out first; the expression form is sent only when the reply carries the
// refused name.
EvalFuture webview_eval(const WebViewHandle& handle, std::string_view script) {
    return EvalFuture(handle, eval_wrap_script(script), eval_wrap_expression(script));
}

// Sends the text as it stands and without a fallback, so a refusal reaches the caller as a script
// error named "EvalError".
EvalFuture webview_eval_raw(const WebViewHandle& handle, std::string text) {
    return EvalFuture(handle, std::move(text), std::nullopt);
}

// The callback may run before this returns: at once for a node listed as unavailable, or when the
// host answers during the send. It must therefore not rely on anything the caller sets up
// afterwards.
void webview_eval_with_callback(NodeId node, std::string_view script, EvalCallback callback) {
    if (webview_unavailable_contains(node)) {
        callback(std::unexpected(std::string(kUnsupportedText)));
        return;
    }
    EvalRegistry& reg = registry();
    const std::uint64_t id = webview_next_request_id();
    reg.routes.borrow_mut()->insert_or_assign(id, node);
    reg.fallbacks.borrow_mut()->insert_or_assign(id, eval_wrap_expression(script));
    EvalCallback replaced;
    {
        auto callbacks = reg.callbacks.borrow_mut();
        auto [entry, added] = callbacks->try_emplace(id, std::move(callback));
        // try_emplace leaves its argument unmoved when the number is already present, so the
        // callback can still be moved in here.
        if (!added) replaced = std::exchange(entry->second, std::move(callback));
    }
    send_evaluate(node, id, eval_wrap_script(script));
}

void webview_register_eval_service() {
    core_register_kind_service(
        "vuro.piece.webview", kEvalServiceKey,
        std::make_shared<EvalService>([](NodeId node, std::string_view script, EvalCallback callback) {
            webview_eval_with_callback(node, script, std::move(callback));
        }));
    // Automation holds only a node and reaches the view through its piece operation.
    piece_op_register(
        "vuro.piece.webview", kEvalServiceKey, [](NodeId node, std::string_view script, PieceOpReply reply) {
            webview_eval_with_callback(
                node, script, [reply = std::move(reply)](std::expected<std::string, std::string> result) mutable {
                    std::move(reply)(AnyBox(std::move(result)));
                });
        });
    core_register_kind_service("vuro.canvas", kEvalServiceKey,
                               std::make_shared<EvalService>([](NodeId, std::string_view, EvalCallback callback) {
                                   callback(std::unexpected(std::string(kUnsupportedText)));
                               }));
}

void webview_eval_reply(std::uint64_t request_id, std::string_view reply) {
    EvalRegistry& reg = registry();
    // Taken before the reply is parsed: after a retry the entry is gone, and a second refusal
    // falls through to the error below instead of looping.
    const std::optional<std::string> fallback = take(reg.fallbacks, request_id);
    EvalResult result = eval_reply_parse(reply);
    if (!result) {
        if (auto* script = std::get_if<EvalError::Script>(&result.error().kind);
            script && script->name == kEvalRefusedName) {
            // The retry keeps the same number and leaves the route and the callback or slot in
            // place, so the second reply finds the same asker.
            if (const std::optional<NodeId> node = webview_eval_route(request_id); fallback && node) {
                send_evaluate(*node, request_id, *fallback);
                return;
            }
            // The refused name is internal to the retry, so it is swapped for "EvalError" and the
            // reply parsed again. The first match is the name field, as it comes before the
            // message.
            std::string text(reply);
            text.replace(text.find(kEvalRefusedName), kEvalRefusedName.size(), "EvalError");
            result = eval_reply_parse(text);
        }
    }
    take(reg.routes, request_id);
    if (std::optional<EvalCallback> callback = take(reg.callbacks, request_id)) {
        (*callback)(as_callback_result(std::move(result)));
        return;
    }
    if (std::optional<std::shared_ptr<EvalSlot>> slot = take(reg.slots, request_id))
        complete_slot(**slot, std::move(result));
}

// The numbers are collected while the routes are borrowed, but the askers are told only after that
// borrow ends, because a callback may start a new evaluation, which writes to the routes.
void webview_eval_end_for_node(NodeId node) {
    EvalRegistry& reg = registry();
    std::vector<std::uint64_t> ended;
    {
        auto routes = reg.routes.borrow_mut();
        std::erase_if(*routes, [&](const auto& entry) {
            if (entry.second != node) return false;
            ended.push_back(entry.first);
            return true;
        });
    }
    for (const std::uint64_t id : ended) {
        take(reg.fallbacks, id);
        if (std::optional<EvalCallback> callback = take(reg.callbacks, id)) {
            (*callback)(std::unexpected(std::string(kGoneText)));
        }
        if (std::optional<std::shared_ptr<EvalSlot>> slot = take(reg.slots, id)) {
            complete_slot(**slot, std::unexpected(EvalError{EvalError::Gone{}}));
        }
    }
}

// Consulted by the callback path; futures read the handle's `unavailable` signal instead. An entry
// stays until it is forgotten explicitly.
void webview_unavailable_add(NodeId node) { registry().placeholders.borrow_mut()->insert(node); }
bool webview_unavailable_contains(NodeId node) { return registry().placeholders.borrow()->contains(node); }
void webview_unavailable_forget(NodeId node) { registry().placeholders.borrow_mut()->erase(node); }

// Answers nullopt once the request has had its final reply or its node has ended.
std::optional<NodeId> webview_eval_route(std::uint64_t request_id) {
    auto routes = registry().routes.borrow();
    auto found = routes->find(request_id);
    if (found == routes->end()) return std::nullopt;
    return found->second;
}

}  // namespace vuro::webview
