/*
 * Tracks the application's windows as entries in the tree core state, keyed by root node, from
 * opening to teardown. Opening asks the tree for a native window and falls back to a cover node
 * under the main root when it gets neither an opened nor a pending one. Native events reach a
 * handler attached to each root, and both they and requests from the program lead to
 * app_window_teardown, which drops the entry before it takes anything else apart. The entry list
 * is a borrow-checked cell, so functions copy out what they need, end the borrow, and only then
 * touch signals or the tree. Content is built after registration, because registering provides the
 * context through which views find their window.
 */
#include "vuro/core/windows.hpp"

#include <algorithm>
#include <utility>

#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/frame_timing.hpp"
#include "vuro/core/frames.hpp"
#include "vuro/core/lifecycle.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/node_handler.hpp"
#include "vuro/core/status_items.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

namespace {

// The context value that names, to the views built under a window's owner,
// the window they belong to.
struct WindowOfView {
    NodeId root;
};

constexpr std::string_view kWindowsTarget = "vuro_core::windows";
constexpr std::string_view kPreferencesId = "vuro.preferences";
// The capability asked of the tree before an auxiliary cover is shown as a sheet; only level 2
// counts as support.
constexpr std::uint8_t kCoverSheet = 47;

WindowServices& services() { return tree_core_state().window_services; }

// Makes readers of the window list rerun. Callers here let their own borrow of the list end first,
// since a reader may borrow it in turn.
void notify() { app_windows_signal().bump(); }

// Runs `f` on the entry of the root under an exclusive borrow; false without one.
template <class F>
bool with_entry(NodeId root, F&& f) {
    // The exclusive borrow lasts until `f` returns, so `f` must not call anything that borrows the
    // list again. This is why callers set a local in the callback and act on it afterwards.
    auto windows = tree_core_state().windows.borrow_mut();
    const auto found = std::ranges::find(*windows, root, &WindowEntry::root);
    if (found == windows->end()) return false;
    f(*found);
    return true;
}

// The first entry of the root holds a native window.
bool entry_attached(NodeId root) {
    bool attached = false;
    with_entry(
        root, [&](WindowEntry& entry) { attached = std::holds_alternative<WindowState::Attached>(entry.state.value); });
    return attached;
}

// The callback does nothing; with_entry's own result says whether the root was found.
bool is_registered(NodeId root) {
    return with_entry(root, [](WindowEntry&) {});
}

// A root without an entry counts as inactive.
bool is_active(NodeId root) {
    bool active = false;
    with_entry(root, [&](WindowEntry& entry) { active = entry.active; });
    return active;
}

std::optional<Rect> native_frame(NodeId root) {
    return with_tree([&](TreeHost& tree) { return tree.window_frame_of(root); });
}

// The content a window is built from later: a node moves under its root.
WindowContentBuilder builder_of(WindowContent content) {
    if (auto* builder = std::get_if<WindowContentBuilder>(&content)) return std::move(*builder);
    const NodeId node = std::get<NodeId>(content);
    // The node is captured by its id and nothing moves yet: it goes under the window's root when
    // the mount returned by this builder is run.
    return [node] { return WindowMount([node](NodeId root) { tree_build_node_under_root(root, node); }); };
}

// Building under the window's owner lets the views find the window through its context, and ties
// what they create to the owner that teardown disposes. The owner must therefore be registered
// first.
void build_content(NodeId root, OwnerKey owner, const WindowContent& content) {
    with_owner(owner, [&] {
        std::visit(
            Overloaded{[&](const WindowContentBuilder& builder) { tree_build_under_parent_shared(root, builder); },
                       [&](NodeId node) { tree_build_node_under_root(root, node); }},
            content);
    });
}

// Saves the frame of an attached window unless it is minimised or full screen;
// the size is the content's laid-out size when the root has one.
void save_frame(NodeId root, const std::string& key, Signal<std::uint8_t> display_state) {
    // Read untracked, so saving from inside an effect does not subscribe that effect to the state.
    // An empty answer counts as 0, and the frame is then saved as an ordinary one.
    const std::optional<std::uint8_t> state = display_state.with_untracked([](std::uint8_t value) { return value; });
    const std::uint8_t value = state.value_or(0);
    // States 1 and 3 leave the earlier saved frame in place, as their bounds are not ones to
    // reopen with. State 2 is saved with the maximised flag set.
    if (value == 1 || value == 3) return;
    const std::optional<Rect> frame = native_frame(root);
    if (!frame) return;
    const std::optional<Rect> inner = tree_node_frame(root);
    // Position comes from the native frame and size from the content. A window at 10, 20 measuring
    // 800 by 632 with a root laid out at 800 by 600 is stored as 10, 20, 800, 600.
    frames_save(key, {frame->x, frame->y, inner ? inner->width : frame->width, inner ? inner->height : frame->height,
                      value == 2});
}

// What the user did to the window natively becomes the requested state too,
// so the display-state effect sends nothing back and a teardown saves the
// frame as the window really is.
void note_reported_state(NodeId root, std::uint8_t state) {
    std::optional<Signal<std::uint8_t>> signal;
    with_entry(root, [&](WindowEntry& entry) {
        *entry.reported_state = state;
        signal = entry.display_state;
    });
    // Set after the borrow has ended, because effects that follow the signal may look at the
    // window list. The reported state is already stored by then, so requested and reported values
    // agree when they run.
    if (signal) signal->set_if_changed(state);
}

// Handles the events of a root that has, or is waiting for, a native window. Close requests go
// through a posted task; the other events are applied at once.
struct WindowEvents final : NodeHandler {
    explicit WindowEvents(NodeId root) : root(root) {}
    NodeId root;

    void invoke(const PieceEvent& event) override {
        std::visit(Overloaded{
                       [&](const PieceEvent::WindowResized& resized) {
                           // The size goes in before the size class, because publishing a changed
                           // class can run a layout pass, which then already works with the new
                           // size.
                           tree_set_root_size(root, resized.width, resized.height);
                           app_ambient_set_measured_size_class(root,
                                                               app_size_class_for(root, resized.width, resized.height));
                       },
                       [&](const PieceEvent::CloseRequested&) {
                           // The posted task gets its own copy of the id instead of `this`, since
                           // the handler may be gone once the window is torn down.
                           const NodeId window = root;
                           // Read now: the closing window stops being active
                           // as it hides, before the teardown runs.
                           const bool hand_back = is_active(window) && services().main_root != window;
                           // Posted so that the root is not dismantled while one of its own events
                           // is still being delivered.
                           post_main([window, hand_back] {
                               app_window_teardown(window);
                               // The window active before takes the keyboard
                               // back, as the window manager's focus order
                               // gives it, also where no window manager would
                               // hand it over: the main window took it from
                               // Settings, in front, when About closed. With
                               // every other one minimised none takes it, as
                               // activating one brings it back: the browser
                               // window, minimised, came up again.
                               if (!hand_back) return;
                               // Asked after the teardown, when the closed window has left the
                               // list and cannot be the answer.
                               if (const std::optional<NodeId> next = window_registry_last_active())
                                   app_window_activate(*next);
                           });
                       },
                       [&](const PieceEvent::WindowActivation& activation) {
                           if (activation.active != 0) {
                               window_registry_make_active(root);
                           } else {
                               // The borrow ends with this branch, before notify lets readers at
                               // the list.
                               auto windows = tree_core_state().windows.borrow_mut();
                               for (WindowEntry& entry : *windows)
                                   if (entry.root == root) entry.active = false;
                           }
                           notify();
                       },
                       [&](const PieceEvent::WindowStateChanged& changed) { note_reported_state(root, changed.state); },
                       [](const auto&) {},
                   },
                   event.value);
    }
};

// Handles the events of a cover. `size` is shared with the cover's layout and `hidden` with its
// window entry, so a dismissal by the user and one by app_window_request_close see the same flag.
// Hiding sets the flag and sends the hide update; the teardown waits for the CoverClosed event
// that follows.
struct CoverEvents final : NodeHandler {
    CoverEvents(SharedCoverSize size, NodeId cover, std::shared_ptr<bool> hidden)
        : size(std::move(size)), cover(cover), hidden(std::move(hidden)) {}
    SharedCoverSize size;
    NodeId cover;
    std::shared_ptr<bool> hidden;

    void invoke(const PieceEvent& event) override {
        std::visit(Overloaded{
                       [&](const PieceEvent::Resized& resized) {
                           const Size next{resized.width, resized.height};
                           {
                               auto stored = size->borrow_mut();
                               // A repeated report of the same size ends here without a layout
                               // pass. Otherwise the enclosing block releases the cell before the
                               // relayout, since the cover's layout holds the same one.
                               if (*stored == next) return;
                               *stored = next;
                           }
                           tree_set_root_size_and_layout(cover, next.width, next.height);
                       },
                       [&](const PieceEvent::DismissRequest&) {
                           // Whoever hides the cover first sends the update; a second request
                           // finds the flag set and does nothing.
                           if (*hidden) return;
                           *hidden = true;
                           tree_update_prop(cover, AnyBox(CoverUpdate{CoverUpdate::Hide{}}));
                       },
                       [&](const PieceEvent::CoverClosed&) {
                           // A cover revived while it was closing has its flag back at false, and
                           // the late event must not tear down the window that was just shown
                           // again.
                           if (!*hidden) return;
                           const NodeId node = cover;
                           post_main([node] { app_window_teardown(node); });
                       },
                       [](const auto&) {},
                   },
                   event.value);
    }
};

}  // namespace

// The counter is created on first use and kept in the window services, so all callers share one
// signal. Its value carries no meaning beyond having changed.
Signal<std::uint64_t> app_windows_signal() {
    std::optional<Signal<std::uint64_t>>& changes = services().changes;
    if (!changes) changes = signal_new_root<std::uint64_t>(0);
    return *changes;
}

// Enters a window in the list, whether attached, pending or a cover. It must run before the
// content is built: app_window_of_view finds the root only through the context provided here.
void app_window_register(NodeId root, std::optional<std::string_view> id, std::uint8_t auxiliary, OwnerKey owner,
                         WindowState state) {
    window_registry_insert(std::move(state), root, owner, id, auxiliary);
    provide_context(owner, WindowOfView{root});
    notify();
}

// The lookup starts at the current owner, so it gives nothing when called outside the views of a
// window.
std::optional<NodeId> app_window_of_view() {
    const std::optional<WindowOfView> window = use_context<WindowOfView>(reactive_current_owner());
    if (!window) return std::nullopt;
    return window->root;
}

// For opened and pending native windows; covers get CoverEvents instead.
void app_window_bind_events(NodeId root) { tree_attach_to_node(root, std::make_shared<WindowEvents>(root)); }

void app_description_store(AppDescription description) { services().description.replace(std::move(description)); }

// Returns a copy, so no borrow of the stored description outlives the call.
std::optional<AppDescription> app_description_get() { return *services().description.borrow(); }

void app_window_register_main(NodeId root, OwnerKey owner) {
    app_window_register(root, std::nullopt, 0, owner, WindowState{WindowState::Attached{}});
    app_window_bind_events(root);
    services().main_root = root;
    std::optional<std::string> frame_key;
    // The key is copied out so that the borrow of the description is over before the frame is
    // restored.
    if (auto description = services().description.borrow(); *description) frame_key = (*description)->frame_key;
    if (frame_key) app_window_restore_frame(root, *frame_key);
}

// Opens a window, or brings back the one already open under the same id. In that case the new spec
// and content are dropped and the existing root is returned.
NodeId app_open_window(WindowSpec spec, WindowContent content) {
    const std::optional<std::string> id = std::move(spec.id);
    if (id) {
        if (const std::optional<NodeId> open = app_window_find_by_id(*id)) {
            // Each of the two calls acts on its own kind of window and ignores the rest: the first
            // shows a hidden cover again, the second raises an attached window. Calling both saves
            // checking the state here.
            app_window_revive_cover(*open);
            app_window_activate(*open);
            return *open;
        }
    }
    // A child of the root owner, not of the current one, so the window outlives the view that
    // opened it. Teardown disposes this owner.
    const OwnerKey owner = reactive_owner_new_child(reactive_root_owner());
    // These values are needed after the spec has been moved into tree_open_window, so they are
    // copied out first.
    const std::uint8_t owned = spec.owned;
    const std::optional<std::string> frame_key = spec.frame_key;
    const bool fit = spec.fit_to_content;
    const double width = spec.width;
    const double height = spec.height;
    std::string title = spec.title;
    const OpenWindowResult result = tree_open_window(std::move(spec), owned);
    if (const auto* opened = std::get_if<OpenWindowResult::Opened>(&result.value)) {
        const NodeId root = opened->root;
        app_window_register(root, id, owned, owner, WindowState{WindowState::Attached{}});
        app_window_bind_events(root);
        if (frame_key) app_window_restore_frame(root, *frame_key);
        build_content(root, owner, content);
        // The natural height read below exists only once the new content has been laid out.
        tree_relayout_now();
        if (fit) {
            const double bottom = tree_first_child_natural_bottom(root);
            // The window only ever shrinks to its content. With a spec height of 600, a bottom of
            // 420 gives a height of 420, while 700 leaves it at 600; 0 means there is nothing to
            // fit to.
            if (bottom > 0 && bottom < height) {
                tree_set_root_size_and_layout(root, width, bottom);
                // No position is set, so the command changes the size alone.
                WindowCommand::MoveResize shrink;
                shrink.size = Size{width, bottom};
                tree_window_command(root, WindowCommand{shrink});
            }
        }
        // Registration notified before there was any content; this tells readers again once the
        // window is built and sized.
        notify();
        return root;
    }
    if (const auto* pending = std::get_if<OpenWindowResult::Pending>(&result.value)) {
        // The native window is not there yet, so the title and a builder for the content wait in
        // the entry. Nothing is built here, and the events are bound now so that later ones find
        // their handler.
        app_window_register(pending->root, id, owned, owner,
                            WindowState{WindowState::Pending{std::move(title), builder_of(std::move(content))}});
        app_window_bind_events(pending->root);
        return pending->root;
    }
    return app_window_open_cover(id, owned, owner, builder_of(std::move(content)));
}

NodeId app_window_open_cover(std::optional<std::string_view> id, std::uint8_t auxiliary, OwnerKey owner,
                             WindowContentBuilder content) {
    // Empty until the first Resized event reports how large the cover is.
    auto size = std::make_shared<RefCell<std::optional<Size>>>();
    const NodeId main = tree_root_node();
    bool wide = false;
    bool sheet = false;
    if (auxiliary != 0) {
        const std::optional<SizeClass> size_class = app_ambient_size_class_untracked(main);
        // Only an auxiliary window on a main window known to be wider than compact is shown wide;
        // an unknown size class is treated like a compact one. A sheet also needs capability level
        // 2, so a Medium main window at level 1 gives a wide cover that is not a sheet.
        if (size_class && size_class->width != WidthClass::Compact) {
            wide = true;
            sheet = tree_capability_level(kCoverSheet) == 2;
        }
    }
    const NodeId cover = tree_create_node("vuro.cover", AnyBox(CoverProps{wide ? std::uint8_t{1} : std::uint8_t{0}}),
                                          std::make_shared<CoverLayout>(size), {}, true, 0, reactive_current_owner());
    // The cover is a child of the main root and a root of its own as well, which is why teardown
    // takes it out with tree_remove_root.
    tree_append_child(main, cover);
    tree_add_root(cover);
    // One flag for both the entry and the event handler; separate copies would let a cover be
    // hidden twice or torn down after a revival.
    auto hidden = std::make_shared<bool>(false);
    app_window_register(cover, id, auxiliary, owner, WindowState{WindowState::Cover{cover, hidden}});
    tree_attach_to_node(cover, std::make_shared<CoverEvents>(size, cover, hidden));
    with_owner(owner, [&] {
        tree_build_under_parent_shared(cover, content, sheet ? BuildPlacement::Layered : BuildPlacement::Direct);
    });
    // Shown only after the content is built, so the cover does not appear empty.
    tree_update_prop(
        cover, sheet ? AnyBox(CoverUpdate{CoverUpdate::ShowColor{}}) : AnyBox(CoverUpdate{CoverUpdate::ShowPage{}}));
    // The cover is invalidated and the tree marked dirty before the pass, so that the pass reaches
    // the new content straight away.
    with_tree([&](TreeHost& tree) {
        tree.invalidate_layout(cover);
        tree.mark_layout_dirty();
        tree.layout_pass();
    });
    notify();
    return cover;
}

// Acts only on an attached window that is not already closing; pending windows, covers and unknown
// roots are left alone.
void app_window_activate(NodeId root) {
    bool open = false;
    with_entry(root, [&](WindowEntry& entry) {
        const auto* attached = std::get_if<WindowState::Attached>(&entry.state.value);
        open = attached != nullptr && !attached->close_requested;
    });
    if (!open) return;
    // The registry and its readers learn of the change before the native call, so they do not
    // depend on an activation event coming back.
    window_registry_make_active(root);
    notify();
    tree_activate_window(root);
}

// Starts closing a window in the way its state needs. Only a pending window is torn down at once,
// as nothing native has to close first; an attached window or a cover keeps its entry until its
// closing event arrives.
void app_window_request_close(NodeId root) {
    enum class Action { None, CloseNative, Teardown, DismissCover } action = Action::None;
    with_entry(root, [&](WindowEntry& entry) {
        std::visit(Overloaded{[&](WindowState::Attached& attached) {
                                  // A second request finds the flag set and leaves the action at
                                  // None, so the native close is sent once.
                                  if (attached.close_requested) return;
                                  attached.close_requested = true;
                                  action = Action::CloseNative;
                              },
                              [&](WindowState::Pending&) { action = Action::Teardown; },
                              [&](WindowState::Cover& cover) {
                                  if (*cover.hidden) return;
                                  *cover.hidden = true;
                                  action = Action::DismissCover;
                              }},
                   entry.state.value);
    });
    notify();
    // Carried out after the borrow, since the teardown removes the entry from the very list that
    // was borrowed above.
    switch (action) {
        case Action::CloseNative: tree_close_window(root); break;
        case Action::Teardown: app_window_teardown(root); break;
        case Action::DismissCover: tree_update_prop(root, AnyBox(CoverUpdate{CoverUpdate::Hide{}})); break;
        case Action::None: break;
    }
}

// Takes a window apart in a fixed order: entry, saved frame, per-window records, owner, nodes,
// close callbacks. If it was the last window that is not secondary, and no status item keeps the
// program running, it then ends the program.
void app_window_teardown(NodeId root) {
    // Removing the entry first makes a repeated call harmless: the second one finds nothing and
    // returns.
    std::optional<WindowEntry> entry = window_registry_remove(root);
    if (!entry) return;
    notify();
    const bool attached = std::holds_alternative<WindowState::Attached>(entry->state.value);
    // The frame is read while the root and its native window still exist.
    if (entry->frame_key && attached) save_frame(root, *entry->frame_key, entry->display_state);
    app_frame_forget_node(root);
    app_toolbar_forget_host(root);
    // Disposed before the nodes go, so cleanups of the window's views run while the tree still
    // holds them.
    reactive_owner_dispose(entry->owner);
    app_ambient_forget(root);
    if (std::holds_alternative<WindowState::Cover>(entry->state.value)) {
        tree_remove_root(root);
    } else {
        while (const std::optional<NodeId> child = tree_first_child(root)) tree_remove_node(*child);
        // A secondary root goes, and its native window with it; the main
        // root lives as long as the tree.
        if (root != tree_root_node()) tree_remove_root(root);
    }
    tree_relayout_now();
    // The callbacks are taken out of the cell before they run, so one that adds another cannot
    // disturb the loop or meet a borrow.
    std::vector<OnceFn<void()>> callbacks = std::exchange(*entry->close_handlers->borrow_mut(), {});
    for (OnceFn<void()>& callback : callbacks) callback();
    // Closing a secondary window does not end the program, and app_window_close_all does the
    // ending itself.
    if (entry->secondary || services().closing_all) return;
    {
        // Scoped so that this borrow is over before the teardowns below change the list. With two
        // ordinary windows and Settings open, closing the first stops here; closing the second
        // goes on to tear down Settings and quit.
        auto windows = tree_core_state().windows.borrow();
        if (std::ranges::any_of(*windows, [](const WindowEntry& other) { return !other.secondary; })) return;
    }
    if (app_status_items_keep_running()) return;
    // The windows left are all secondary, so each nested teardown returns at the secondary check
    // and the termination phase is emitted once.
    for (NodeId other : window_registry_roots()) app_window_teardown(other);
    app_lifecycle_emit(LifecyclePhase::WillTerminate);
    tree_quit_app();
}

void app_window_close_all() {
    for (NodeId root : window_registry_roots()) {
        // While this is set, tearing down the last ordinary window does not quit by itself, which
        // would emit the termination phase a second time.
        services().closing_all = true;
        app_window_teardown(root);
        services().closing_all = false;
    }
    app_lifecycle_emit(LifecyclePhase::WillTerminate);
    tree_quit_app();
}

std::optional<NodeId> app_window_find_by_id(std::string_view id) { return window_registry_find_by_id(id); }

std::optional<NodeId> app_window_root_for_id(std::string_view id) { return window_registry_find_root_for_id(id); }

// The stored root is not cleared when the main window is torn down, so it counts only while it
// still has an entry.
std::optional<NodeId> app_window_main_root() {
    const std::optional<NodeId> main = services().main_root;
    if (main && is_registered(*main)) return main;
    return std::nullopt;
}

NodeId app_window_active_root_or_tree() { return app_window_active_root().value_or(tree_root_node()); }

// Picks the window an operation belongs to when none is named. During a build that is the build
// parent, if it is a registered root. Outside one the tree's root is tried first, then the active
// window, then the main one.
std::optional<NodeId> app_window_context_root() {
    const std::optional<NodeId> parent = tree_core_state().build_parent;
    const NodeId candidate = parent ? *parent : tree_root_node();
    if (is_registered(candidate)) return candidate;
    if (const std::optional<NodeId> active = app_window_active_root()) return active;
    return app_window_main_root();
}

std::vector<OwnerKey> app_window_scope_owners() {
    // Reading the signal subscribes the caller, so an effect that walks these owners reruns when a
    // window comes or goes.
    app_windows_signal().get();
    return window_registry_context_owners();
}

// Changes only the owner used for context; teardown still disposes the one given at registration.
void app_window_set_scope_owner(NodeId root, OwnerKey owner) {
    with_entry(root, [&](WindowEntry& entry) { entry.context_owner = owner; });
    notify();
}

void app_window_set_title(NodeId root, std::string_view title) {
    if (window_registry_set_title(root, title)) tree_set_window_title(root, title);
}

// Pending windows and covers have no native frame of their own, so they give nothing.
std::optional<Rect> app_window_frame(NodeId root) {
    if (!entry_attached(root)) return std::nullopt;
    return native_frame(root);
}

void app_window_set_visible(NodeId root, bool visible) {
    if (entry_attached(root)) tree_window_command(root, WindowCommand{WindowCommand::Visible{visible}});
}

// Changes the requested state only. The reported state stays as it was, and the difference is what
// the display-state effect acts on.
void app_window_set_display_state(NodeId root, WindowDisplayState state) {
    std::optional<Signal<std::uint8_t>> signal;
    with_entry(root, [&](WindowEntry& entry) { signal = entry.display_state; });
    if (signal) signal->set(static_cast<std::uint8_t>(state));
}

void app_window_restore_frame(NodeId root, std::string_view key) {
    // The key is stored even when no frame is remembered under it, so that the first teardown can
    // save one.
    window_registry_set_frame_key(root, key);
    const std::optional<RememberedFrame> frame = frames_lookup(key);
    if (!frame) return;
    std::vector<Rect> areas;
    for (const MonitorInfo& monitor : tree_screens()) areas.push_back(monitor.work_area);
    // Without any monitor to go by, the tree root's laid-out area at the origin stands in as the
    // only one, or an area of zero size if there is no layout yet.
    if (areas.empty()) {
        const std::optional<Rect> laid_out = tree_root_node_frame();
        areas.push_back({0, 0, laid_out ? laid_out->width : 0, laid_out ? laid_out->height : 0});
    }
    const bool visible = frames_frame_visible(*frame, areas);
    if (entry_attached(root)) {
        WindowCommand::MoveResize move;
        // The size is restored in either case, the position only if the frame would be visible. A
        // window saved at x 3000 with a single 1920-wide area left gets its size back but no
        // position, so it is not placed out of reach.
        if (visible) move.position = std::pair(frame->x, frame->y);
        move.size = Size{frame->width, frame->height};
        tree_window_command(root, WindowCommand{move});
    }
    // Outside the attached check because it only sets the signal, which a pending window has too.
    if (frame->maximised) app_window_set_display_state(root, WindowDisplayState::Maximized);
}

void app_window_save_all_frames() {
    for (const auto& [root, key] : window_registry_frame_keys()) {
        std::optional<Signal<std::uint8_t>> signal;
        with_entry(root, [&](WindowEntry& entry) { signal = entry.display_state; });
        // Saved after the borrow has ended. A window without a native frame falls out inside
        // save_frame and its earlier record stays.
        if (signal) save_frame(root, key, *signal);
    }
}

// Shows a cover again that was hidden but not yet torn down. Clearing the flag also makes its
// CoverEvents ignore a CoverClosed that is still on its way.
void app_window_revive_cover(NodeId root) {
    bool revived = false;
    with_entry(root, [&](WindowEntry& entry) {
        auto* cover = std::get_if<WindowState::Cover>(&entry.state.value);
        if (cover == nullptr || !*cover->hidden) return;
        *cover->hidden = false;
        revived = true;
    });
    if (revived) tree_update_prop(root, AnyBox(CoverUpdate{CoverUpdate::ShowPage{}}));
}

std::vector<std::uint64_t> app_window_tab_group(NodeId root) { return tree_window_tab_group(root); }
void app_window_set_tab_group(const std::vector<NodeId>& roots) { tree_set_window_tab_group(roots); }
bool app_window_tabs_native() { return tree_window_tabs_native(); }

void app_window_set_handler(NodeId root, SharedFn<void(std::uint64_t, std::uint64_t)> handler) {
    with_entry(root, [&](WindowEntry& entry) { entry.handler = std::move(handler); });
}

// The callback runs once, at the end of the window's teardown. For an unknown root it is dropped
// without being run.
void app_window_add_close_callback(NodeId root, OnceFn<void()> callback) {
    std::shared_ptr<RefCell<std::vector<OnceFn<void()>>>> callbacks;
    with_entry(root, [&](WindowEntry& entry) { callbacks = entry.close_handlers; });
    if (callbacks) callbacks->borrow_mut()->push_back(std::move(callback));
}

void app_register_named_handler(std::string name, std::shared_ptr<void> handler) {
    services().named_handlers.borrow_mut()->emplace_back(name, std::move(handler));
    on_cleanup(reactive_current_owner(), [name] {
        // The cleanup may run when the thread's state is already gone, hence the pointer that is
        // checked instead of tree_core_state().
        if (CoreThreadState* state = tree_core_state_ptr())
            std::erase_if(*state->window_services.named_handlers.borrow_mut(),
                          [&](const auto& pair) { return pair.first == name; });
    });
}

namespace {

// The menu's standard command runs whatever is registered when it is chosen,
// so a later registration needs no new action.
void offer_standard_command(MenuRole role, bool (*open)()) {
    // A nonzero id means the role already has its action. Registering preferences a second time
    // replaces the stored content and stops here.
    if (app_menu_standard_id(role) != 0) return;
    app_menu_set_standard_id(role, app_menu_action_register(MenuAction([open] { open(); })));
    if (tree_is_installed()) app_menu_bar_refresh();
}

}  // namespace

void register_preferences(WindowSpec spec, WindowContentBuilder content) {
    services().preferences.replace(WindowServices::Preferences{std::move(content), std::move(spec)});
    offer_standard_command(MenuRole::Preferences, open_preferences);
}

void register_about(SharedFn<void()> opener) {
    services().about_opener.replace(std::move(opener));
    offer_standard_command(MenuRole::About, open_about);
}

bool open_preferences() {
    // A copy is taken because app_open_window consumes its arguments, and the registration must be
    // there for the next time.
    std::optional<WindowServices::Preferences> registration = *services().preferences.borrow();
    if (!registration) {
        log_warn(kWindowsTarget, "open_preferences without register_preferences — ignored");
        return false;
    }
    // The fixed id makes a second call bring back the open window instead of building another,
    // whatever id the registration carried.
    registration->spec.id = std::string(kPreferencesId);
    registration->spec.owned = 1;
    app_open_window(std::move(registration->spec), std::move(registration->content));
    return true;
}

bool open_about() {
    // Copied out so that the cell is free while the opener runs; it may register a new one.
    const SharedFn<void()> opener = *services().about_opener.borrow();
    if (!opener) {
        log_warn(kWindowsTarget, "open_about without register_about — ignored");
        return false;
    }
    opener();
    return true;
}

// Here and in the three below, 0 means that the role has no action yet.
std::uint64_t app_preferences_handler() { return app_menu_standard_id(MenuRole::Preferences); }
std::uint64_t app_about_handler() { return app_menu_standard_id(MenuRole::About); }
std::uint64_t app_check_updates_handler() { return app_menu_standard_id(MenuRole::CheckForUpdates); }
std::uint64_t app_new_window_handler() { return app_menu_standard_id(MenuRole::NewWindow); }

}  // namespace vuro
