// Counters of the thread's date-label formatter cache, for tests that check
// formatters are made once per locale and style.
#pragma once

#include <cstddef>

namespace vuro::detail {

// Formatters made on this thread (absences not counted).
std::size_t date_label_formatters_made();
// Cached outcomes on this thread, absences included.
std::size_t date_label_cache_entries();

}  // namespace vuro::detail
