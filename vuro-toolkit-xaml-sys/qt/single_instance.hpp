// The single-instance claim of this process (see vuro_xaml_claim_instance).
#pragma once

namespace vuro::xaml::qt {

// Gives up the lock and the socket (tests that claim several ids in one process).
void release_instance_for_tests();

}  // namespace vuro::xaml::qt
