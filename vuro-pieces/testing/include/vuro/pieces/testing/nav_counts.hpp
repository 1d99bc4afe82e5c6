// Test hooks of the navigation pieces: how many live registrations a
// context depth and a scope's claimed name hold, so tests can see that a
// page's registrations end with its owner. The program never calls them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vuro::pieces {

std::uint64_t nav_depth_count(std::size_t depth);
std::uint64_t nav_scope_claim_count(std::string_view name);

}  // namespace vuro::pieces
