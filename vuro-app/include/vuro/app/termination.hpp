// Ending the application when the session or a supervisor asks: SIGTERM,
// SIGINT or SIGHUP closes every window on the user-interface thread, which
// sends WillTerminate (the session is written) and ends the message loop,
// as closing the last window does. A second signal ends the process at once.
#pragma once

namespace vuro {

// Once per process, before the message loop runs.
void app_quit_on_termination_signals();

}  // namespace vuro
