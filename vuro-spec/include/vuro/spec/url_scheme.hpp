// Reduces a deep link to its route: what follows the first "://".
#pragma once

#include <string>
#include <string_view>

namespace vuro {

// The text after the first "://" (later occurrences stay in it); a text
// without "://" comes back unchanged.
std::string spec_strip_url_scheme(std::string_view url);

}  // namespace vuro
