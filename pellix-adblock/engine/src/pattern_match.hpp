// Matching a stored pattern ("*" for any run, "^" for a separator or the
// end of the address) against an address.
#pragma once

#include <string_view>

namespace pellix::adblock::detail {

// True when `pattern` matches `text` at or after `start`: exactly at
// `start` when `anchored_start`, and ending at the end of `text` when
// `anchored_end`. `plain` says the pattern has neither "*" nor "^".
bool match_pattern(std::string_view pattern, std::string_view text, std::size_t start, bool anchored_start,
                   bool anchored_end, bool plain);

}  // namespace pellix::adblock::detail
