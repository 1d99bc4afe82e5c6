// Test hooks of the toolkit binding: each puts one of the user-interface
// thread's tables back to a fresh thread's, so no handle, sink or window of
// one test reaches the next. The program never calls them.
#pragma once

namespace vuro {

// Every table empty, no sink, size 0 by 0.
void tk_state_reset();
// No navigation view, menu or page records.
void tk_nav_records_reset();
// No registered window.
void tk_windows_reset();

}  // namespace vuro
