// Everything the framework core keeps for one user-interface thread: the
// installed tree, the driver's queue, deferred callbacks and turn flags, the
// focused node, and the core services' state. Created with defaults on first
// use on a thread, destroyed at thread exit, unreachable afterwards.
//
// Every shared field sits behind a borrow cell; a borrow covers one field
// access or one tree call and is never held while program code runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/animation.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/frame_timing.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/navigation_state.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/core/registry_records.hpp"
#include "vuro/core/tree_host.hpp"
#include "vuro/core/window_registry.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/trigger.hpp"

namespace vuro {

// One queued event: the packed target node (all ones for none) and the event.
struct PendingAction {
    std::uint64_t node = kNoNodePacked;
    PieceEvent event;
};

// Sees every posted node event before it is queued; can neither alter nor swallow it.
using EventObserver = SharedFn<void(std::uint64_t, const PieceEvent&)>;

// The core services that take the actions no node handler takes; each
// installs its handler with `tree_set_turn_service`.
enum class TurnService : std::uint8_t {
    Presentation,     // presentation answers
    ImageRegistered,  // image registration answers
    BitmapExported,   // bitmap export answers
    VectorRendered,   // offscreen rendering answers
    TextResult,       // text results
    MenuAction,       // menu, context-menu, navigation-bar and share actions
    ToolbarItem,      // toolbar item events
    Lifecycle,        // application lifecycle phases
    SystemBack,       // a dismiss request without a node
};
inline constexpr std::size_t kTurnServices = 9;
using TurnServiceHandler = SharedFn<void(PendingAction)>;

// Points of every pass of a turn where services keep their state in step:
// before the pass (pending native image releases), whenever the navigation
// path may have changed, and after the pass (the system back action).
enum class TurnHook : std::uint8_t { PassStart, NavigationPath, PassEnd };
inline constexpr std::size_t kTurnHooks = 3;

struct CoreThreadState {
    // Tree driver.
    RefCell<std::vector<OnceFn<void()>>> deferred;
    RefCell<std::vector<std::uint64_t>> share_action_ids;
    RefCell<std::unique_ptr<TreeHost>> tree;  // the tree slot
    RefCell<std::deque<PendingAction>> actions;
    RefCell<EventObserver> event_observer;                                 // empty: none
    RefCell<std::array<TurnServiceHandler, kTurnServices>> turn_services;  // empty: none
    RefCell<std::array<SharedFn<void()>, kTurnHooks>> turn_hooks;          // empty: none
    std::uint64_t turn_count = 0;
    NodeId focused_node;  // generation 0: none
    bool turn_requested = false;
    bool in_turn = false;

    // Service state read by the tree host and the accessors.
    std::optional<AnimationSpec> current_animation;
    bool system_reduce_motion = false;
    std::uint8_t right_to_left = 2;               // 0 no, 1 yes, 2 not yet known
    std::optional<Signal<ThemePalette>> palette;  // created on first read
    std::optional<Signal<bool>> dark;             // created on first read
    RefCell<std::vector<WindowEntry>> windows;
    WindowServices window_services;
    std::optional<NodeId> build_parent;  // the node content is being built under

    // Registries filled while pieces build.
    RefCell<std::array<std::vector<LifecycleHandler>, kLifecyclePhases>> lifecycle_handlers;  // by phase
    std::array<bool, kLifecyclePhases> lifecycle_warned{};  // the unsupported-phase warning, once per phase
    RefCell<std::unordered_map<NodeId, std::shared_ptr<void>>> list_handlers;
    // The row maps of lists with sections, by packed list node; the tree host holds them.
    RefCell<std::unordered_map<std::uint64_t, std::weak_ptr<ListRowMap>>> list_layouts;
    RefCell<std::vector<ToolbarScope>> toolbar_scopes;

    // The user-interface thread's task executor: an empty future marks a task
    // being polled; `repoll` holds ids woken during their own poll.
    RefCell<std::map<std::uint64_t, BoxFuture<void>>> tasks;
    RefCell<std::vector<std::uint64_t>> repoll;
    std::uint64_t next_task_id = 1;
    bool executor_closed = false;

    // Presentations that wait for their answers, by request id.
    RefCell<PresentationTable> presentations;
    std::uint64_t next_request_id = 1;
    std::uint8_t dialog_mode = 2;  // DialogMode, or 2 while not yet decided

    // Open-URL requests: the handlers in registration order, and the check of
    // a path from outside against the routes the application declared.
    RefCell<std::vector<SharedFn<bool(std::string_view)>>> url_handlers;
    RefCell<SharedFn<bool(std::string_view)>> route_check;  // empty: none
    // Receives document batches from launches; nothing installs one yet.
    RefCell<SharedFn<void(std::vector<std::string>)>> documents_handler;  // empty: none
    NavigationState navigation;

    // Each window's toolbar search field: (window root, field).
    RefCell<std::vector<std::pair<NodeId, NodeId>>> search_fields;

    // Which toolbar scope each node belongs to: (host, node), a node once.
    RefCell<std::vector<std::pair<NodeId, NodeId>>> toolbar_scope_members;

    // Ambient values by node, the size adjustment table, insets reported
    // before the first record, input shields and one-shot frame callbacks.
    RefCell<std::vector<AmbientEntry>> ambient;
    RefCell<std::vector<SizeAdjustment>> size_adjustments;
    std::optional<SafeAreaInsets> stashed_safe_area;
    RefCell<std::vector<NodeId>> shields;
    std::optional<Trigger> shield_signal;  // created on first read
    RefCell<std::map<std::uint64_t, FrameCallback>> frame_callbacks;
    RefCell<FrameTimingState> frame_timing;
    // Asks the platform for one frame of a node; installed at start-up.
    RefCell<SharedFn<FrameRequestHandle(NodeId, FrameCallback)>> frame_requester;  // empty: none
    std::uint64_t last_frame_callback_id = 0;
};

// The thread's record, created on first use; null during thread teardown.
CoreThreadState* tree_core_state_get();
// The record when it is alive, without creating it.
CoreThreadState* tree_core_state_ptr();
// The record, created on first use; stops with the thread-local access
// failure during teardown.
CoreThreadState& tree_core_state();

// Whether a tree is installed (also while it is in use); false during teardown.
bool tree_is_installed();
// Replaces the installed tree: the previous one is dropped before the new one
// becomes visible.
void tree_install(std::unique_ptr<TreeHost> tree);
void tree_set_event_observer(std::optional<EventObserver> observer);
void tree_request_turn();
std::optional<NodeId> tree_focused_node();
std::uint64_t tree_turn_count();

}  // namespace vuro
