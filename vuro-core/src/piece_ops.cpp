/*
 * Lets code attach named operations to a kind of node and invoke them on a single node. Handlers
 * sit in a per-thread table keyed by kind and operation, so one registered on a thread is found
 * only there. Invoking reads the node's kind, copies the matching handler out and then runs it.
 */
#include "vuro/core/piece_ops.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {

namespace {

using PieceOpKey = std::pair<std::string, std::string>;  // (kind, operation)

struct PieceOpRegistry {
    RefCell<std::map<PieceOpKey, PieceOpHandler, std::less<>>> handlers;
};
struct PieceOpTag {};

PieceOpRegistry& registry() { return ThreadLocal<PieceOpRegistry, PieceOpTag>::get(); }

// Returns the old handler instead of destroying it under the borrow, since its destructor may run
// other code. try_emplace gets a copy, so `handler` is still intact for the exchange when the key
// exists.
std::optional<PieceOpHandler> piece_ops_insert(PieceOpKey key, PieceOpHandler handler) {
    auto handlers = registry().handlers.borrow_mut();
    auto [slot, inserted] = handlers->try_emplace(std::move(key), handler);
    if (inserted) return std::nullopt;
    return std::exchange(slot->second, std::move(handler));
}

// Returns a copy, so the borrow is over when the handler runs and it may register operations
// itself.
std::optional<PieceOpHandler> piece_ops_get(std::string_view kind, std::string_view operation) {
    const auto handlers = registry().handlers.borrow();
    const auto found = handlers->find(PieceOpKey(kind, operation));
    if (found == handlers->end()) return std::nullopt;
    return found->second;
}

}  // namespace

void piece_op_register(std::string_view kind, std::string_view operation, PieceOpHandler handler) {
    // The replaced handler is released here, after the registry.
    const std::optional<PieceOpHandler> replaced = piece_ops_insert({std::string(kind), std::string(operation)},
                                                                    std::move(handler));
}

// False means that the node has no kind or nothing is registered for it; the reply is then never
// used.
bool piece_op_invoke(NodeId node, std::string_view operation, std::string_view payload, PieceOpReply reply) {
    const std::optional<std::string> kind = [&]() -> std::optional<std::string> {
        if (const std::optional<std::string_view> found = tree_node_kind(node)) return std::string(*found);
        return std::nullopt;
    }();
    const std::optional<PieceOpHandler> handler = kind ? piece_ops_get(*kind, operation) : std::nullopt;
    if (!handler) return false;
    (*handler)(node, payload, std::move(reply));
    return true;
}

}  // namespace vuro
