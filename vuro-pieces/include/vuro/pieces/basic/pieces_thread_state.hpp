// What the pieces keep per user-interface thread, created on first use and
// gone at thread exit: the identity counter and the per-identity
// registration counts. The navigation pieces keep their stacks apart
// (navigation/nav_context.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro::pieces {

struct PiecesThreadState {
    std::uint64_t next_identity = 1;
    RefCell<std::unordered_map<std::uint64_t, std::uint64_t>> registry_counts;
};

// Stops with the thread-local access failure during thread teardown.
PiecesThreadState& pieces_thread_state();

// Raises the identity's count (from 0 when new) and answers the new count.
std::uint64_t registry_count_up(std::uint64_t identity);
// Lowers it, not below 0.
void registry_count_down(std::uint64_t identity);

// The cover whose content is being built is the core's build parent, so
// what the content looks up by window finds the cover's. Answers the value
// it replaced, for the caller to put back (app_restore_build_parent).
std::optional<NodeId> struct_core_set_cover_context(std::optional<NodeId> cover);

}  // namespace vuro::pieces
