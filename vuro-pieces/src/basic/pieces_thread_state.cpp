/*
 * Holds one PiecesThreadState per thread with a count for each identity, and swaps the parent the
 * core builds under.
 */
#include "vuro/pieces/basic/pieces_thread_state.hpp"

#include <utility>

#include "vuro/base/thread_local.hpp"
#include "vuro/core/core_thread_state.hpp"

namespace vuro::pieces {

namespace {
struct PiecesStateTag {};
using PiecesState = ThreadLocal<PiecesThreadState, PiecesStateTag>;
}  // namespace

PiecesThreadState& pieces_thread_state() { return PiecesState::get(); }

std::uint64_t registry_count_up(std::uint64_t identity) {
    // A new identity starts at 0, so its first call returns 1.
    return ++(*pieces_thread_state().registry_counts.borrow_mut())[identity];
}

void registry_count_down(std::uint64_t identity) {
    // A cleanup may run while the thread's state is already gone.
    PiecesThreadState* state = PiecesState::try_get();
    if (state == nullptr) return;
    auto counts = state->registry_counts.borrow_mut();
    // An unknown identity or a count of 0 stays as it is.
    if (const auto it = counts->find(identity); it != counts->end() && it->second > 0) it->second -= 1;
}

std::optional<NodeId> struct_core_set_cover_context(std::optional<NodeId> cover) {
    // Returns the previous value so the caller can restore it.
    return std::exchange(tree_core_state().build_parent, cover);
}

}  // namespace vuro::pieces
