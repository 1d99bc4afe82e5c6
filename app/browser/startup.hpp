// Start-up: the set-up that runs once the native backend is ready (fixture
// mode decided first, blocking started, the library opened in the
// background), and the construction of the `Browser` with its first tabs:
// the restored session, or the start address, or one empty tab, with the
// browser-wide effects and the low-memory handler. Only the first browser
// of the thread outside fixture mode restores and saves the session.
// User-interface thread only.
#pragma once

#include <string_view>

#include "browser/browser_state.hpp"

namespace pellix {

inline constexpr std::string_view kStartUrlVariable = "PELLIX_START_URL";

// Decides fixture mode, starts the blocker and warms the library up on a
// thread of its own; run once before the root view is built.
void browser_app_prepare();

// Builds the browser state and its start-up tabs under the current owner.
Browser browser_startup_restore();

}  // namespace pellix
