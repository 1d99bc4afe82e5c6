// The browser window that settings actions (reload after a blocking change,
// clear website data) work on. The settings window is built apart from the
// browser's view, so its actions cannot find the browser as a context value;
// the root view names it here for its lifetime. User-interface thread only.
#pragma once

#include <optional>

#include "browser/browser_state.hpp"

namespace pellix {

void settings_browser_set(std::optional<Browser> browser);
// The browser of the current scope, else the one the root view named.
std::optional<Browser> settings_browser();

}  // namespace pellix
