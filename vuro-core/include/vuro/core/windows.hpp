// Opening, activating, closing and tearing down the application's windows,
// and the windows signal that every change of the registry notifies (views
// and menus that list windows read it). A window whose platform cannot give
// it a native window of its own opens as a cover inside the main window.
//
// Every tree call goes through an accessor and settles; the registry is never
// held while the tree, a signal, a builder or a callback runs. Closing a
// window through the platform and dismissing a cover tear the window down
// later, from the main poster, never inside the event that reported it.
// Closing the last window that keeps the application running (one that is not
// auxiliary) tears the rest down, emits WillTerminate and quits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/core/window_registry.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/app_description.hpp"

namespace vuro {

// A window's content: a builder, or a node that already exists and moves
// under the window's root.
using WindowContent = std::variant<WindowContentBuilder, NodeId>;

// Opens a window, or activates the open one with the same id (whose pending
// native window or hidden cover is shown first; the new content is not built).
NodeId app_open_window(WindowSpec spec, WindowContent content);
// Shows the content as a cover over the main window; auxiliary covers on a
// wide window show as sheets when the platform supports them.
NodeId app_window_open_cover(std::optional<std::string_view> id, std::uint8_t auxiliary, OwnerKey owner,
                             WindowContentBuilder content);
void app_window_register(NodeId root, std::optional<std::string_view> id, std::uint8_t auxiliary, OwnerKey owner,
                         WindowState state);
// The main window's description as start-up stored it; none before.
void app_description_store(AppDescription description);
std::optional<AppDescription> app_description_get();
// Registers the main window, binds its events and remembers its root; its
// remembered frame comes back when the stored description has a frame key.
void app_window_register_main(NodeId root, OwnerKey owner);
void app_window_bind_events(NodeId root);

void app_window_activate(NodeId root);
void app_window_request_close(NodeId root);
void app_window_teardown(NodeId root);
// Tears every window down, then emits WillTerminate and quits once.
void app_window_close_all();

std::optional<NodeId> app_window_find_by_id(std::string_view id);
std::optional<NodeId> app_window_root_for_id(std::string_view id);
std::optional<NodeId> app_window_main_root();
NodeId app_window_active_root_or_tree();
// The window the content being built belongs to, else the active window,
// else the main window.
std::optional<NodeId> app_window_context_root();
// The root of the window whose content the current owner lies under, as a
// view being built reads it; none outside every window's content.
std::optional<NodeId> app_window_of_view();

// The windows signal (a change counter), made on first use under the root owner.
Signal<std::uint64_t> app_windows_signal();
// Tracked: the owners in which the key window's context values are looked up.
std::vector<OwnerKey> app_window_scope_owners();
void app_window_set_scope_owner(NodeId root, OwnerKey owner);

void app_window_set_title(NodeId root, std::string_view title);
std::optional<Rect> app_window_frame(NodeId root);
void app_window_set_visible(NodeId root, bool visible);
// Writes the requested display state; the window follows.
void app_window_set_display_state(NodeId root, WindowDisplayState state);
// Records the key and applies the frame remembered under it: the position
// only when it lands visibly on some screen, then maximised when saved so.
void app_window_restore_frame(NodeId root, std::string_view key);
void app_window_save_all_frames();
void app_window_revive_cover(NodeId root);

std::vector<std::uint64_t> app_window_tab_group(NodeId root);
void app_window_set_tab_group(const std::vector<NodeId>& roots);
bool app_window_tabs_native();
void app_window_set_handler(NodeId root, SharedFn<void(std::uint64_t, std::uint64_t)> handler);
// Runs once at teardown; released unrun when the root is not registered.
void app_window_add_close_callback(NodeId root, OnceFn<void()> callback);
// Kept until the current owner goes, then every pair with the name is removed.
void app_register_named_handler(std::string name, std::shared_ptr<void> handler);

// The standard Preferences and About windows. Registering again replaces
// what was registered; each returns false with a warning when nothing is.
void register_preferences(WindowSpec spec, WindowContentBuilder content);
void register_about(SharedFn<void()> opener);
bool open_preferences();
bool open_about();
// Menu action ids of the standard commands; 0 when none is registered.
std::uint64_t app_preferences_handler();
std::uint64_t app_about_handler();
std::uint64_t app_check_updates_handler();
std::uint64_t app_new_window_handler();

}  // namespace vuro
