// The navigation a build runs inside, passed down while pieces are built: a
// per-thread stack of enclosing navigations (an absent entry hides the
// enclosing one, so a stack built under it makes its own node), a stack of
// predicates saying whether the page being built is active, and a stack of
// the destinations whose pages are being built. Pushes and pops
// pair up within one build; no borrow is held while a build step runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/navigation/navigation_handlers.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using BackAction = SharedFn<void(std::uint8_t)>;

// One navigation that pages may join; copies share the cells.
struct NavContext {
    NodeId nav_node;
    PageSizes page_states = std::make_shared<RefCell<std::unordered_map<NodeId, Size>>>();
    // Newest last; the node's back event runs the last one.
    std::shared_ptr<RefCell<std::vector<BackAction>>> back_actions =
        std::make_shared<RefCell<std::vector<BackAction>>>();
    std::shared_ptr<RefCell<bool>> isolated = std::make_shared<RefCell<bool>>(false);
    std::shared_ptr<RefCell<std::uint64_t>> pending_count = std::make_shared<RefCell<std::uint64_t>>(0);
};

using ActivityPredicate = SharedFn<bool()>;

void nav_context_push(std::optional<NavContext> context);
// Popping an empty stack does nothing.
void nav_context_pop();
// The innermost entry when it is present; an absent innermost entry hides
// everything below it.
std::optional<NavContext> nav_context_current();
// Counts absent entries too.
std::size_t nav_context_depth();

void nav_activity_push(ActivityPredicate predicate);
// Replaces the innermost predicate (pushes on an empty stack) and answers the
// one it replaced.
std::optional<ActivityPredicate> nav_activity_swap(ActivityPredicate predicate);
// Drops the innermost predicate, then puts `previous` back when given.
void nav_activity_restore(std::optional<ActivityPredicate> previous);
std::vector<ActivityPredicate> nav_activity_snapshot();
// Every predicate in order, stopping at the first false; empty is active.
bool nav_activity_all(const std::vector<ActivityPredicate>& snapshot);

std::uint64_t nav_presentation_next();

// Counts a live registration at the context stack's depth now, for as long
// as the current owner lives.
void nav_depth_register();

// The destination whose page is being built: its route and the selection
// that chose it, for the pieces inside to read while they build.
struct NavPageRecord {
    std::string route;
    Signal<std::optional<std::string>> selection;
};
using SharedNavPageRecord = std::shared_ptr<const NavPageRecord>;
// Builds with `record` innermost and pops it after, also when `build` throws.
NodeId nav_build_with_page_record(SharedNavPageRecord record, OnceFn<NodeId()> build);
// The innermost record; none outside any page build.
SharedNavPageRecord nav_page_record_current();

// Builds with `context` innermost and pops it after, also when `build` throws.
NodeId nav_build_with_context(std::optional<NavContext> context, OnceFn<NodeId()> build);

}  // namespace vuro::pieces
