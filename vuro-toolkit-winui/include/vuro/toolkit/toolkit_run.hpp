// The backend's start: single-instance ownership, the main window, the
// process-wide native callbacks, the framework's tree (built by the ready
// callback), then the message loop until the application quits. Also the
// two ways any thread hands work to the user-interface thread, the
// application id and the jump list.
//
// Fonts and images are used where they lie (font roots, image roots):
// nothing is copied beside the executable, whose folder need not be
// writable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/spec/app_description.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

inline constexpr std::string_view kDefaultAppId = "org.pellix.app.Pellix";

// VURO_APP_ID when set, valid UTF-8 and not empty; else the default id.
std::string tk_app_id();

// Builds the framework's tree in the new main window: (root element, width, height).
using TkReady = OnceFn<void(VuroXamlHandle, double, double)>;

enum class TkRunEnd : std::uint8_t {
    Quit,             // the loop ran and ended
    AnotherInstance,  // another instance took this start's arguments; exit with 0
    NoWindow,         // the main window could not be made
};

// Runs on the thread that becomes the user-interface thread; returns when
// the loop ends, or at once when the run cannot start. The ready callback
// runs only once the window exists, and is dropped otherwise.
TkRunEnd tk_run(AppDescription description, TkReady ready);

// Installs the core's edit-command and undo/redo handlers (the Edit menu's
// commands and the platform's edit requests): they act on what has the
// native keyboard focus. tk_run does this before the tree is built.
void tk_install_edit_handlers();

// Runs the closure once on the user-interface thread after the delay; any
// thread. Delays beyond the native signed range are served in relays.
void tk_post_delayed(std::uint32_t delay_ms, OnceFn<void()> closure);

// The launcher's task list: lines "title\ttarget", each field flattened, of
// the entries, then of the launcher shortcuts registered with the core.
void tk_register_jump_list(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace vuro
