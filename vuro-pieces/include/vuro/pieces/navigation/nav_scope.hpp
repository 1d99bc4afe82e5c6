// What every navigation piece does around its build: it opens a toolbar scope
// for the content it builds (so that items declared inside show only while
// their page is active), finds the navigation group it sits in (a cover
// provides one per presentation, one level deeper), and registers a route
// handler with the core that lives as long as the build's owner. Its nav node
// answers the platform's back and open-path events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/registry_records.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/back_actions.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/navigation/nav_page.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using ScopeHandle = SharedFn<bool()>;  // empty: always active

// A navigation's toolbar items show while its page is the one in view: not
// while `shown` is false (or disposed); always while `mode` is split (0);
// otherwise only while the gate, when there is one, is not covering the page.
// An absent signal does not hold the items back.
ScopeHandle nav_scope_object(std::optional<Signal<bool>> shown, std::optional<Signal<SidebarMode>> mode,
                             std::optional<Signal<SharedNavGate>> gate);

// Marks the current navigation scope as holding `name` for as long as the
// current owner lives; claims of one name add up.
void nav_scope_claim(std::string_view name);

// Opens the scope, runs `build`, and closes it again, also when `build` throws.
template <class F>
decltype(auto) nav_build_in_toolbar_scope(NodeId owner, NodeId host, ScopeHandle handle, std::uint8_t placement,
                                          F&& build) {
    tree_toolbar_scope_push(owner, placement, host, std::move(handle));
    struct Pop {
        ~Pop() { tree_toolbar_scope_pop(); }
    } pop;
    return std::forward<F>(build)();
}

// `own` joined with the innermost open scope's handle, which is asked first;
// `own` itself when no scope with a handle is open.
ScopeHandle nav_toolbar_handle_chain(ScopeHandle own);

// Builds `content` into the page, filling it both ways, with `context`
// innermost on the navigation context stack (none hides the enclosing
// navigation) inside a toolbar scope owned by the page whose host is `host`
// (the current root without one).
NodeId nav_page_content_mount(NodeId page, std::optional<NavContext> context, ScopeHandle handle,
                              std::uint8_t placement, BoxedPiece content, std::optional<NodeId> host = std::nullopt);

// Contributes the items to the toolbar for as long as the current owner
// lives, shown while `active` answers true (always without one).
void nav_toolbar_install(const ToolbarTarget& owner, std::vector<ToolbarItem> items, ScopeHandle active);

// A page whose parts are built again later, outside any build (a branch
// swapped by an effect), keeps the toolbar scope in force at its own build,
// and those parts re-enter it, so their items still reach the page's
// toolbar. An empty record (never taken, or taken outside any scope) builds
// with no scope.
using RecordedScope = std::shared_ptr<RefCell<std::optional<ToolbarScope>>>;

// Records the scope in force (replacing an earlier record), then builds.
struct ScopeRecordingPage {
    RecordedScope cell;
    BoxedPiece content;
    NodeId build(NodeId parent) &&;
};
struct InRecordedScope {
    RecordedScope cell;
    BoxedPiece inner;
    NodeId build(NodeId parent) &&;
};

// The group a navigation belongs to: the value orders route handlers (a
// cover puts its presentation stamp there) and the depth nests them.
struct NavGroupContext {
    std::shared_ptr<RefCell<std::uint64_t>> value = std::make_shared<RefCell<std::uint64_t>>(0);
    std::uint64_t depth = 0;
};
// The nearest group on the current owner chain, or a fresh one at depth 0.
NavGroupContext nav_group_lookup();
void nav_group_provide(OwnerKey owner, NavGroupContext group);

// A navigation's answers to the core's route registry; the priority, level
// and activity are filled in by `nav_route_handler_register`.
struct NavRouteOps {
    SharedFn<bool(std::string_view)> open;
    SharedFn<bool()> back;
    SharedFn<std::string()> current;
    SharedFn<bool(std::string_view)> push;
    SharedFn<std::vector<std::string>()> segments;
};
// Registers under the current owner, ordered by `group` and at its depth plus
// the context stack's depth now, active while every activity predicate of
// this moment holds; the owner's disposal unregisters it.
std::uint64_t nav_route_handler_register(NavRouteOps ops, const NavGroupContext& group);

// Makes the node a target of the system back action while the current owner
// lives: ordered by the navigation group, visible while every activity
// predicate of this moment holds, and enabled while `enabled` says so. The
// platform hears when the two together change.
std::uint64_t nav_back_target_register(NodeId node, SharedFn<void()> action, FlagFn enabled);

// The nav node's back event runs the newest back action with its flag; its
// open-path event opens the path. Runs under the current owner.
void nav_node_events_install(NodeId nav_node, std::shared_ptr<RefCell<std::vector<BackAction>>> back_actions);
// Hands every event of the node on, under the current owner.
void nav_forward_events_install(NodeId node, SharedFn<void(const PieceEvent&)> forward);

}  // namespace vuro::pieces
