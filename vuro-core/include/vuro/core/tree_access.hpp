// Tree accessors: the only way core services, pieces and automation reach
// the installed tree. Each one borrows the tree slot exclusively for one or a
// few TreeHost calls, gives the tree back on every path, then catches up with
// what could not run meanwhile: a requested turn, then the deferred callbacks.
// Try-borrow accessors answer nothing, and run nothing, when the tree is busy
// or missing.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_host.hpp"

namespace vuro {

inline constexpr const char* kNoTreeInstalled = "vuro: no tree installed on this thread";

namespace detail {
// The relayout step of the accessors that lay out at once.
inline void lay_out_now(TreeLayout& layout) {
    layout.mark_layout_dirty();
    layout.layout_pass();
}
}  // namespace detail

// Runs a requested turn (clearing the request), then the deferred callbacks.
void tree_settle();

// One tree access: `op(TreeHost&)` under an exclusive borrow of the tree slot.
template <class F>
decltype(auto) with_tree(F&& op, std::source_location location = std::source_location::current()) {
    CoreThreadState& state = tree_core_state();
    using R = std::invoke_result_t<F, TreeHost&>;
    auto call = [&]() -> R {
        auto slot = state.tree.borrow_mut(location);
        if (!*slot) panic(kNoTreeInstalled, location);
        return std::invoke(std::forward<F>(op), **slot);
    };
    if constexpr (std::is_void_v<R>) {
        call();
        tree_settle();
    } else {
        R result = call();
        tree_settle();
        return result;
    }
}

// The try-borrow form: none (false for calls without a result) when the tree
// is in use or not installed.
template <class F>
auto try_with_tree(F&& op) {
    using R = std::invoke_result_t<F, TreeHost&>;
    CoreThreadState* state = tree_core_state_get();
    auto call = [&](auto&& slot) -> decltype(auto) { return std::invoke(std::forward<F>(op), **slot); };
    if constexpr (std::is_void_v<R>) {
        if (state == nullptr) return false;
        {
            auto slot = state->tree.try_borrow_mut();
            if (!slot || !**slot) return false;
            call(*slot);
        }
        tree_settle();
        return true;
    } else {
        std::optional<R> result;
        if (state == nullptr) return result;
        {
            auto slot = state->tree.try_borrow_mut();
            if (!slot || !**slot) return result;
            result.emplace(call(*slot));
        }
        tree_settle();
        return result;
    }
}

// Structure, identity and props.
NodeId tree_create_node(std::string_view kind, const AnyBox& props, SharedLayout layout, LayoutParams layout_params,
                        bool with_native, std::uint8_t layout_boundary, OwnerKey owner);
void tree_append_child(NodeId parent, NodeId child);
void tree_remove_node(NodeId node);
// Whether the node moved (stale ids, roots and cycles are refused).
bool tree_move_node(NodeId child, NodeId new_parent);
std::optional<NodeId> tree_first_child(NodeId node);
// Where the first child would end when its height is left open (its placed
// top plus its natural height at its placed width); 0 without a child or
// frame. A window that follows its content shrinks to it.
double tree_first_child_natural_bottom(NodeId node);
std::optional<std::string_view> tree_node_kind(NodeId node);
NodeId tree_root_node();
std::optional<NodeId> tree_try_root_node();
std::optional<Rect> tree_root_node_frame();
std::optional<Rect> tree_node_frame(NodeId node);
void tree_attach_to_node(NodeId node, SharedNodeHandler handler);
void tree_update_prop(NodeId node, AnyBox props);
// Updates, then lays out at once.
void tree_update_prop_layout(NodeId node, AnyBox props);
std::optional<NodeId> tree_find_element(std::string_view element_id);
std::optional<std::string> tree_element_id_of(std::uint64_t packed_node);
std::optional<Semantics> tree_semantics_of(std::uint64_t packed_node);
// Whether the node is a text field in its secure form; false for a node that is gone.
bool tree_node_is_secure(std::uint64_t packed_node);
// Text areas and text fields take the text as props; any other node gets the
// named event "vuro:synthesized-text".
void tree_set_text(NodeId node, std::string_view text);

// Layout and roots.
void tree_relayout_now();
void tree_layout_if_dirty();
void tree_add_root(NodeId node);
void tree_set_root_size(NodeId root, double width, double height);
// The form used when a window opens: resizes, then lays out at once.
void tree_set_root_size_and_layout(NodeId root, double width, double height);
void tree_remove_root(NodeId node);

// Windows, presentations and the application.
OpenWindowResult tree_open_window(WindowSpec spec, std::uint8_t owned);
void tree_window_command(NodeId root, WindowCommand command);
// Asks the root's native window to close; it reports the request back.
void tree_close_window(NodeId root);
void tree_activate_window(NodeId root);
void tree_set_window_title(NodeId root, std::string_view title);
std::vector<std::uint64_t> tree_window_tab_group(NodeId root);
void tree_set_window_tab_group(std::span<const NodeId> roots);
bool tree_window_tabs_native();
std::vector<MonitorInfo> tree_screens();
void tree_quit_app();
std::expected<PngBytes, std::string> tree_snapshot();
void tree_present(std::uint64_t request_id, PresentSpec spec, std::optional<NodeId> window);
void tree_dismiss_presentation(std::uint64_t request_id);

// Appearance, menus and the system.
bool tree_system_appearance();
std::optional<bool> tree_system_is_dark();
std::optional<bool> tree_system_reduce_motion();
std::optional<std::array<Color, 5>> tree_theme_palette();
void tree_set_theme_mode(std::uint8_t mode);  // 0 light, 1 dark, 2 follow the system
bool lifecycle_supported(std::uint8_t phase);
void tree_set_status(std::uint8_t status);
void tree_set_menu_items(std::vector<MenuItem> items);
void tree_set_shortcut_menu(std::vector<MenuItem> items);
// Whether the host's bar took the entries.
bool tree_set_toolbar_items(NodeId host, std::vector<ToolbarEntry> entries);
// Whether the node's window toggled a navigation view's pane.
bool tree_toggle_sidebar(NodeId node);
// Shares the texts, anchored at the element with the id when one is live.
bool tree_share(std::string_view title, std::string_view text, std::optional<std::string_view> anchor_element_id);
std::uint8_t tree_share_availability();  // 2: sharing is not available
bool tree_apply_toolbar_update(NodeId host, ToolbarItemUpdate update);
std::uint8_t tree_capability_level(std::uint8_t code);

// Mounting: creates the node under the current reactive owner, then appends
// it to `parent`. The props are lent to the tree and released afterwards.
NodeId app_mount_piece_node(NodeId parent, std::string_view kind, AnyBox props, SharedLayout layout,
                            LayoutParams layout_params, std::uint8_t value);
// A leaf: its own fresh layout that lets the native control measure itself.
NodeId app_mount_leaf_node(NodeId parent, std::string_view kind, AnyBox props, LayoutParams layout_params,
                           std::uint8_t value);
// A "vuro.layout" node without native view that only arranges its children.
NodeId app_mount_layout_node(NodeId parent, SharedLayout layout, LayoutParams layout_params, std::uint8_t value);

// Where built content goes: straight under the parent, or into the panel of
// a layered container mounted there (sheets and dialogs).
enum class BuildPlacement : std::uint8_t { Direct, Layered, LayeredLarge };

// Runs `builder` with `parent` as the current build parent, then mounts what
// it built under `parent`; the build parent is restored on every path.
using MountCallback = OnceFn<void(NodeId)>;
void tree_build_under_parent(NodeId parent, OnceFn<MountCallback()> builder,
                             BuildPlacement placement = BuildPlacement::Direct);
// The shared-builder form: the builder only loses the reference the call held.
void tree_build_under_parent_shared(NodeId parent, const SharedFn<MountCallback()>& builder,
                                    BuildPlacement placement = BuildPlacement::Direct);
// Puts back a build parent saved before a build under a temporary one.
void app_restore_build_parent(std::optional<NodeId> saved);
// Sets the build parent until the scope ends, also on unwinding.
class BuildParentScope {
public:
    explicit BuildParentScope(NodeId parent);
    BuildParentScope(const BuildParentScope&) = delete;
    BuildParentScope& operator=(const BuildParentScope&) = delete;
    ~BuildParentScope() { app_restore_build_parent(saved_); }

private:
    std::optional<NodeId> saved_;
};

}  // namespace vuro
