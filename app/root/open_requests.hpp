// Addresses other programs ask the browser to open (the command line, a
// second start, the launcher): web pages open in a new tab, anything else is
// left to the other handlers. User-interface thread only.
#pragma once

#include <string_view>

#include "browser/browser_state.hpp"

namespace pellix {

// Opens an http or https address in a new selected tab; false for anything else.
bool browser_open_requested_url(const Browser& browser, std::string_view address);

}  // namespace pellix
