// A navigation stack: a root page and, above it, one page per route of a
// caller-owned route list, oldest first. The list is the only source of
// truth: pushing appends a route, going back removes the last one, a deep
// link or a saved state sets the whole list. One effect mirrors every change
// into pages: it pops down to the common prefix, then builds the missing
// pages, so pages shared by the old and new list are never rebuilt.
//
// Built inside a page of another navigation (whose context is not isolated)
// the stack joins it: no nav node of its own, its root built in place, its
// pages pushed onto the enclosing nav node above that navigation's own pages.
// It also answers deep links, the registry's back step and the current path
// as a route handler, and can save its route list under a key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/toolbar_item.hpp"

namespace vuro::pieces {

using RoutePageBuilder = SharedFn<BoxedPiece(const std::string&)>;
// Handed the pop action; true when it took the back request over (it may
// pop later).
using BackInterceptor = SharedFn<bool(SharedFn<void()>)>;

struct NavStackPiece {
    std::vector<std::vector<ToolbarItem>> toolbars;  // of the root page
    PieceText title;                                 // a computed one follows its signals while the root shows
    std::optional<std::string> state_key;            // none: neither saved nor restored
    Signal<std::vector<std::string>> routes;
    BoxedPiece root;
    RoutePageBuilder page_builder;                    // empty: empty pages
    std::optional<BackInterceptor> back_interceptor;  // asked before every back not done by the platform
    // Deep links and saved states may only bring routes it accepts (all without one).
    std::optional<SharedFn<bool(std::string_view)>> accepts;
    // The page and header title of a route (the route itself without one).
    std::optional<SharedFn<std::string(const std::string&)>> route_title;

    // The new nav node; the root content's node when the stack joined.
    NodeId build(NodeId parent) &&;
};

inline NodeId nav_stack_render(NavStackPiece piece, NodeId parent) { return std::move(piece).build(parent); }

}  // namespace vuro::pieces
