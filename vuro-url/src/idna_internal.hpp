// Domain to ASCII appending into a caller's buffer, for the host parser's
// allocation-free path.
#pragma once

#include <string>
#include <string_view>

namespace vuro::url::detail {

// Appends the ASCII form of `domain` to `out`; false (nothing appended) on failure.
bool append_domain_to_ascii(std::string_view domain, bool be_strict, std::string& out);

}  // namespace vuro::url::detail
