// Runtime bootstrap on Qt: the process's one QApplication, made here when
// none exists yet, with the crash reporters installed once. The result is
// cached: 0 before the first attempt, 1 after success, -1 after failure (set
// when an attempt starts, so a failed attempt is never repeated).
#pragma once

namespace vuro::xaml::qt {

// Makes sure the application exists; false after a failed attempt.
bool bootstrap_app_runtime();

// Forgets the cached result (tests that check the bootstrap itself).
void reset_bootstrap_for_tests();

}  // namespace vuro::xaml::qt
