/*
 * Decides when a navigation scope is active and ties registrations to the reactive owner that
 * makes them. Scope handles are predicates, and page content is mounted inside a navigation
 * context and a toolbar scope together. Toolbar items, route handlers and back targets are
 * unregistered by a cleanup on the current owner, so these functions have to run under the owner
 * whose life the registration should share. Claim counts are kept per thread.
 */
#include "vuro/pieces/navigation/nav_scope.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "owner_counts.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/back_actions.hpp"
#include "vuro/pieces/testing/nav_counts.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {
namespace {

struct ScopeClaims {
    RefCell<std::map<std::string, std::uint64_t, std::less<>>> counts;
};
struct ScopeClaimsTag {};
using ClaimsState = ThreadLocal<ScopeClaims, ScopeClaimsTag>;

RefCell<std::map<std::string, std::uint64_t, std::less<>>>& claim_counts() { return ClaimsState::get().counts; }

}  // namespace

// The tests run in order of precedence. A `shown` signal that yields false or no value makes the
// scope inactive, then mode 0 makes it active whatever the gate says, and otherwise only a gate
// that reports itself active turns it off.
ScopeHandle nav_scope_object(std::optional<Signal<bool>> shown, std::optional<Signal<SidebarMode>> mode,
                             std::optional<Signal<SharedNavGate>> gate) {
    return [shown = std::move(shown), mode = std::move(mode), gate = std::move(gate)] {
        if (shown && shown->try_get() != std::optional<bool>(true)) return false;
        if (mode && mode->try_get() == std::optional<SidebarMode>(0)) return true;
        if (!gate) return true;
        const std::optional<SharedNavGate> held = gate->try_get();
        return !held || !*held || !(*held)->gate_active();
    };
}

void nav_scope_claim(std::string_view name) {
    detail::owner_count_take<&claim_counts>(std::string(name), "navigation scope claim");
}

std::uint64_t nav_scope_claim_count(std::string_view name) { return detail::owner_count_of<&claim_counts>(name); }

// With both handles present the enclosing one is asked first, and `own` is not evaluated when it
// says no. With one missing, the other is returned unwrapped.
ScopeHandle nav_toolbar_handle_chain(ScopeHandle own) {
    ScopeHandle enclosing = app_toolbar_scope_handle();
    if (!enclosing) return own;
    if (!own) return enclosing;
    return ScopeHandle([enclosing = std::move(enclosing), own = std::move(own)] { return enclosing() && own(); });
}

NodeId nav_page_content_mount(NodeId page, std::optional<NavContext> context, ScopeHandle handle,
                              std::uint8_t placement, BoxedPiece content, std::optional<NodeId> host) {
    return nav_build_with_context(std::move(context), [&] {
        // Without an explicit host the scope falls back to the current root, read here at mount
        // time.
        const NodeId scope_host = host ? *host : app_current_root();
        return nav_build_in_toolbar_scope(page, scope_host, std::move(handle), placement, [&] {
            return render_piece(decorate(std::move(content)).fill(FillAxis::Both), page);
        });
    });
}

void nav_toolbar_install(const ToolbarTarget& owner, std::vector<ToolbarItem> items, ScopeHandle active) {
    const std::uint64_t id = active ? app_toolbar_register(owner, std::move(items), std::move(active))
                                    : app_toolbar_register_always(owner, std::move(items));
    on_cleanup(reactive_current_owner(), [id] { app_toolbar_unregister(id); });
}

NodeId ScopeRecordingPage::build(NodeId parent) && {
    *cell->borrow_mut() = tree_toolbar_scope_top();
    return build_boxed(std::move(content), parent);
}

NodeId InRecordedScope::build(NodeId parent) && {
    // Copied out so the cell is not borrowed while the inner piece builds. If no scope was
    // recorded, the piece is built in whatever scope is current.
    const std::optional<ToolbarScope> record = *cell->borrow();
    if (!record) return build_boxed(std::move(inner), parent);
    return nav_build_in_toolbar_scope(record->owner, record->host, record->active, record->placement,
                                      [&] { return build_boxed(std::move(inner), parent); });
}

NavGroupContext nav_group_lookup() {
    return use_context<NavGroupContext>(reactive_current_owner()).value_or(NavGroupContext{});
}

void nav_group_provide(OwnerKey owner, NavGroupContext group) { provide_context(owner, std::move(group)); }

std::uint64_t nav_route_handler_register(NavRouteOps ops, const NavGroupContext& group) {
    RouteHandler handler;
    handler.open = std::move(ops.open);
    handler.back = std::move(ops.back);
    handler.current = std::move(ops.current);
    handler.push = std::move(ops.push);
    handler.segments = std::move(ops.segments);
    // Reads the group's value at each request, so a later change of the value changes the priority
    // without registering again.
    handler.priority = [value = group.value] { return *value->borrow(); };
    // The snapshot is taken now, during the build, because the activity in force here is what the
    // handler must be judged by later.
    handler.enabled = [activity = nav_activity_snapshot()] { return nav_activity_all(activity); };
    // Nesting of groups and of contexts add up: a group depth of 1 inside a context depth of 2
    // gives level 3.
    handler.level = group.depth + nav_context_depth();
    const std::uint64_t id = app_nav_register_handler(std::move(handler));
    on_cleanup(reactive_current_owner(), [id] { app_nav_unregister(id); });
    return id;
}

std::uint64_t nav_back_target_register(NodeId node, SharedFn<void()> action, FlagFn enabled) {
    const NavGroupContext group = nav_group_lookup();
    const ActivityPredicate visible = [activity = nav_activity_snapshot()] { return nav_activity_all(activity); };
    const std::uint64_t id = app_nav_register_back_handler(
        BackHandler{node, [value = group.value] { return *value->borrow(); }, visible,
                    [enabled] { return untrack([&] { return enabled(); }); }, std::move(action)});
    on_cleanup(reactive_current_owner(), [id] { app_nav_unregister(id); });
    // The system's back state depends on visibility and the enabled flag together, so it is
    // synchronised again whenever their combined value changes.
    effect_apply_on_change_new<bool>([visible, enabled] { return visible() && enabled(); },
                                     [](bool) { app_nav_sync_system_back(); });
    return id;
}

void nav_node_events_install(NodeId nav_node, std::shared_ptr<RefCell<std::vector<BackAction>>> back_actions) {
    struct_handler_install(nav_node, [back_actions = std::move(back_actions)](const PieceEvent& event) {
        if (const auto* back = event.get<PieceEvent::DismissRequest>()) {
            nav_back_run(*back_actions, back->flag);
        } else if (const auto* open = event.get<PieceEvent::OpenPath>()) {
            const std::string path = open->path;
            app_nav_open_path(path);
        }
    });
}

void nav_forward_events_install(NodeId node, SharedFn<void(const PieceEvent&)> forward) {
    struct_handler_install(node, [forward = std::move(forward)](const PieceEvent& event) { forward(event); });
}

}  // namespace vuro::pieces
