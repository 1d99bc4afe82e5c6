// The framework's run function, on the thread that becomes the
// user-interface thread: automation, the piece renderers, the web view's
// URL schemes (before the native application exists), localization with the
// description's catalogs and title, the navigation-state store, then the
// platform run with the toolkit. Returns when the message loop has ended.
#pragma once

#include <span>

#include "vuro/core/startup.hpp"
#include "vuro/spec/app_description.hpp"
#include "vuro/toolkit/renderer_registry.hpp"

namespace vuro {

// The renderers of the framework's own piece libraries, in registration order.
std::span<const RendererRegistration> app_renderer_registrations();

// The description's name after its title callback: the callback's text
// replaces the name when there is a callback.
void app_apply_title(AppDescription& description);

// Adds the element ids the framework's pieces and its settings surface
// declare to the program's catalog; the run does it once, before start-up.
void app_register_framework_element_ids();

// The process's exit code: 0 after a normal end or when another instance
// took over, 1 when the main window could not be made. By then the web
// engine has shut down and written what its profiles keep (cookies).
int app_run(AppDescription description, AppRoot root);

// Ends the process with `code` once the run has returned and the program has
// written what it keeps (also the preference changes a failed write kept),
// without running static destructors: the web
// engine's threads are still running then, and would meet the libraries'
// torn-down statics. A sanitizer build checks for leaks first.
[[noreturn]] void app_end_process(int code);

}  // namespace vuro
