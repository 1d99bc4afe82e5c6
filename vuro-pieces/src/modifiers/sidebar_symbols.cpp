/*
 * Builds the inner piece without a wrapper node, then offers its node and symbols to a
 * process-wide callback.
 */
#include "vuro/pieces/modifiers/sidebar_symbols.hpp"

#include <atomic>

#include "vuro/core/node_accessors.hpp"

namespace vuro::pieces {

namespace {
std::atomic<SidebarSymbolsHandOff> g_hand_off{nullptr};
}  // namespace

void sidebar_symbols_hand_off_set(SidebarSymbolsHandOff hand_off) { g_hand_off.store(hand_off); }

NodeId wrapper_build(SidebarSymbolsModifier payload, BoxedPiece inner, NodeId parent) {
    const NodeId node = build_boxed(std::move(inner), parent);
    // Loaded once, so a concurrent set cannot null the pointer between check and call.
    if (const SidebarSymbolsHandOff hand_off = g_hand_off.load()) hand_off(node, payload.symbols);
    tree_mark_tweaked(node);
    return node;
}

}  // namespace vuro::pieces
