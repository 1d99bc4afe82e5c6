// The thread's registry of top-level windows: one record per window (the
// main window, secondary windows, and covers that stand in for a secondary
// window inside the main window), in registration order; every search takes
// the first match. The operations here change records only; the window
// entry points (windows.hpp) call the tree and notify the windows signal.
//
// Invariant: at most one entry is active after any operation. No operation
// calls out while it holds the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/app_description.hpp"

namespace vuro {

// What a window's content is built from when its native window exists: a
// mount callback that builds the window's piece under the root it is given.
using WindowMount = OnceFn<void(NodeId)>;
using WindowContentBuilder = SharedFn<WindowMount()>;

struct WindowState {
    // The native window exists; a close is on its way once requested.
    struct Attached {
        bool close_requested;
    };  // value-initialised: false
    // The native window comes later, to be titled and filled with this.
    struct Pending {
        std::string title;
        std::optional<WindowContentBuilder> content;
    };
    // Shown as a cover inside the main window; hidden while closed but kept for reuse.
    struct Cover {
        NodeId cover_node;
        std::shared_ptr<bool> hidden;
    };
    std::variant<Attached, Pending, Cover> value;
};

// 0 normal, 1 minimised, 2 maximised, 3 full screen.
enum class WindowDisplayState : std::uint8_t { Normal, Minimized, Maximized, FullScreen };

struct WindowEntry {
    std::optional<std::string> id;
    std::optional<std::string> frame_key;
    WindowState state;
    NodeId root;  // for a cover, the cover node
    OwnerKey owner;
    std::shared_ptr<RefCell<std::vector<OnceFn<void()>>>> close_handlers;
    Signal<std::uint8_t> display_state;            // what the application asks for
    std::shared_ptr<std::uint8_t> reported_state;  // what the native window last reported
    std::optional<OwnerKey> context_owner;
    SharedFn<void(std::uint64_t, std::uint64_t)> handler;  // empty: none
    bool secondary = false;                                // does not keep the application running
    bool active = false;
    std::uint64_t activated = 0;  // the registry's count of activations when it last became active
    std::uint8_t auxiliary = 0;

    // Attached with its close requested, or a hidden cover.
    bool closing() const;
};

// Appends the entry as the only active one. Its display-state signal and the
// effect that asks the native window to follow it are made under `owner`;
// the effect first runs with the next drain.
void window_registry_insert(WindowState state, NodeId root, OwnerKey owner, std::optional<std::string_view> id,
                            std::uint8_t auxiliary);
// The registry's other state in the thread's core state.
struct WindowServices {
    std::optional<Signal<std::uint64_t>> changes;  // the windows signal, made on first use
    std::optional<NodeId> main_root;
    // The main window's description, stored at start-up before the window exists.
    RefCell<std::optional<AppDescription>> description;
    bool closing_all = false;
    std::uint64_t activations = 0;  // every window made active counts one
    // What the standard Preferences and About commands open.
    struct Preferences {
        WindowContentBuilder content;
        WindowSpec spec;
    };
    RefCell<std::optional<Preferences>> preferences;
    RefCell<SharedFn<void()>> about_opener;  // empty: none
    RefCell<std::vector<std::pair<std::string, std::shared_ptr<void>>>> named_handlers;
};

// The root of the first entry with the id whose close was not requested.
std::optional<NodeId> window_registry_find_by_id(std::string_view id);
// Like the search by id, but a cover answers the tree's root.
std::optional<NodeId> window_registry_find_root_for_id(std::string_view id);
std::optional<WindowEntry> window_registry_remove(NodeId root);
std::vector<NodeId> window_registry_roots();
// (root, frame key) of every attached entry with a frame key.
std::vector<std::pair<NodeId, std::string>> window_registry_frame_keys();
// Whether the caller must title the native window itself; a pending window keeps the title.
bool window_registry_set_title(NodeId root, std::string_view title);
void window_registry_set_frame_key(NodeId root, std::string_view key);
// The owners context values of the key window are looked up in, innermost first.
std::vector<OwnerKey> window_registry_context_owners();
// Makes the entry of the root the only active one.
void window_registry_make_active(NodeId root);
// Counts the main window as the one active last. Its activation comes as the
// lifecycle's, which leaves the key window's flag as it is.
void window_registry_count_main_activation();
// The attached window, neither closing nor minimised, that was active last:
// where a window manager's focus order hands the keyboard when the active
// window closes.
std::optional<NodeId> window_registry_last_active();

// The root of the first active entry that is not closing.
std::optional<NodeId> app_window_active_root();

}  // namespace vuro
