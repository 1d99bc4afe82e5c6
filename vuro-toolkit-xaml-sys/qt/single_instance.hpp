// The single-instance claim of this process (see vuro_xaml_claim_instance).
#pragma once

#include <string>

namespace vuro::xaml::qt {

// Hands a start's arguments (joined by NUL bytes) to the running program:
// the main window comes forward and the instance callback gets them; a
// hand-off that carries a script URL is dropped.
void deliver_handoff(const std::string& payload);

// How long a connection may take to send its whole frame (tests shorten it).
void set_instance_frame_wait_for_tests(int ms);

// Gives up the lock and the socket (tests that claim several ids in one process).
void release_instance_for_tests();

}  // namespace vuro::xaml::qt
