// The fonts' first use, begun on a thread of its own as soon as the
// application exists, while the user-interface thread goes on to build the
// window: fontconfig reads its configuration, Qt lists the system's fonts,
// and the fallback families of the generic style hints are looked up, which
// the web engine reads for its default fonts as it starts. All three are
// kept for the whole process (fontconfig's current configuration, Qt's font
// database and its cache of fallbacks, each behind its own lock), so whoever
// first needs them finds them ready or waits for the lookup under way; on
// the user-interface thread they took the engine's start some 50 million
// instructions. What any text resolves to is the same either way.
#pragma once

namespace vuro::xaml::qt {

// Needs the application object; starts once.
void start_font_warm_up();

// Returns once the warm-up has ended (the process must not end under it).
void wait_for_font_warm_up();

}  // namespace vuro::xaml::qt
