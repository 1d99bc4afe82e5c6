// What the pieces keep per user-interface thread, created on first use and
// gone at thread exit: the stack of navigation contexts that navigation
// pieces push while they build a page body, the identity counter, and the
// per-identity registration counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vuro/base/ref_cell.hpp"

namespace vuro::pieces {

// One enclosing navigation context; the navigation pieces give the fields
// their meaning.
struct NavContext {
    std::uint64_t first_id = 0;
    std::uint64_t second_id = 0;
    std::string first_text;
    std::string second_text;
    std::shared_ptr<void> first_ref;
    std::shared_ptr<void> second_ref;
};

struct PiecesThreadState {
    RefCell<std::vector<NavContext>> nav_contexts;
    std::uint64_t next_identity = 1;
    RefCell<std::unordered_map<std::uint64_t, std::uint64_t>> registry_counts;
};

// Stops with the thread-local access failure during thread teardown.
PiecesThreadState& pieces_thread_state();

// A copy of the innermost context, or an empty one outside any.
NavContext nav_context_top();
// Raises the identity's count (from 0 when new) and answers the new count.
std::uint64_t registry_count_up(std::uint64_t identity);
// Lowers it, not below 0.
void registry_count_down(std::uint64_t identity);

}  // namespace vuro::pieces
