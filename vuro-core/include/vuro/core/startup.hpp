// Start-up on the user-interface thread: the platform run installs the
// process-wide posters and this thread's reactive hooks, records the launch
// and hands the description to the toolkit, which creates the main window and
// calls the backend-ready step once; that step installs the tree, mounts the
// application's root and performs the launch actions. The platform run
// returns when the toolkit's message loop ends.
//
// The framework cannot reach the toolkit above it, so the toolkit hands in
// what it owns: its name, its two posters and its run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/core/native_handle.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/toolkit_backend.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/spec/app_description.hpp"

namespace vuro {

// Called once the main native window exists, with its content size in
// device-independent pixels.
using BackendReady =
    OnceFn<void(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_view, double width, double height)>;

struct AppToolkit {
    std::string name;  // "mock" skips the exit hook
    MainPoster post;
    DelayedPoster post_delayed;
    // Creates the main window from the description, calls the ready step
    // once, and returns when the message loop ends.
    OnceFn<void(AppDescription, BackendReady)> run;
};

// The application's content, built under the main root.
using AppRoot = OnceFn<MountCallback()>;

void app_platform_run(AppDescription description, AppToolkit toolkit, AppRoot root);
void app_backend_ready(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_view, double width, double height,
                       AppRoot root);

// The toolkit's name, once the platform run has set it (first value wins).
std::optional<std::string> app_toolkit_name();

// VURO_WINDOW's "<width>x<height>" (small x only, parts trimmed); none
// unless both parse and are above 0.
std::optional<WindowSize> app_window_size_from(std::string_view text);

// Posts a drain of the reactive queue to the user-interface thread; nothing
// before the main poster is installed.
void app_post_wake_up();
// This thread's reactive drains are posted to the user-interface thread.
void app_install_flush_requester();
// This thread's frame requests go to the installed tree.
void app_install_frame_requester();

// After the ready step: offers the launch deep link to the routes, drops
// the pending URL and starts publishing the current path.
void app_launch_navigation();

// What the main root's own events do: platform undo and edit requests, a
// resize (new size and size class), and a link handed over by the platform.
void app_root_window_event(const PieceEvent& event);

}  // namespace vuro
