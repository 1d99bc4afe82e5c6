// Which registered conformance tests a run selects. A pattern without "*"
// names one test exactly; with "*" it is a prefix, then pieces found left to
// right, and (unless it ends with "*") a suffix that the name must end with.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vuro::script {

// No patterns select every name; otherwise any one matching pattern does.
bool conformance_filter_matches(std::span<const std::string> patterns, std::string_view name);

}  // namespace vuro::script
