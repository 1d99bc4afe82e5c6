/*
 * Keeps per-thread stacks of navigation contexts, activity predicates and page records. Builders
 * push an entry, run the build and pop it again, so code running in between can look up what
 * surrounds it. The thread state also holds registration counts per depth and a presentation
 * counter.
 */
#include "vuro/pieces/navigation/nav_context.hpp"

#include <map>
#include <utility>

#include "owner_counts.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/pieces/testing/nav_counts.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::pieces {
namespace {

struct NavThreadState {
    // An entry may be empty: it hides the contexts below it, so the lookup finds none.
    RefCell<std::vector<std::optional<NavContext>>> contexts;
    RefCell<std::vector<ActivityPredicate>> activity;
    // The first number handed out is 1, and each call adds one.
    std::uint64_t presentation_counter = 1;
    RefCell<std::map<std::size_t, std::uint64_t>> depths;  // live registrations per depth
    RefCell<std::vector<SharedNavPageRecord>> page_records;
};
struct NavStateTag {};
using NavState = ThreadLocal<NavThreadState, NavStateTag>;

// A named function, so its address can serve as a template argument to the owner count helpers.
RefCell<std::map<std::size_t, std::uint64_t>>& depth_counts() { return NavState::get().depths; }

}  // namespace

void nav_context_push(std::optional<NavContext> context) {
    NavState::get().contexts.borrow_mut()->push_back(std::move(context));
}

void nav_context_pop() {
    std::optional<NavContext> dropped;
    {
        auto stack = NavState::get().contexts.borrow_mut();
        if (stack->empty()) return;
        dropped = std::move(stack->back());
        stack->pop_back();
    }
    // `dropped` goes here, outside the borrow: its cells may hold callables.
}

std::optional<NavContext> nav_context_current() {
    const auto stack = NavState::get().contexts.borrow();
    return stack->empty() ? std::nullopt : stack->back();
}

std::size_t nav_context_depth() { return NavState::get().contexts.borrow()->size(); }

void nav_activity_push(ActivityPredicate predicate) {
    NavState::get().activity.borrow_mut()->push_back(std::move(predicate));
}

// Replaces the top predicate and returns the old one. On an empty stack it pushes and returns
// nothing; giving the result to nav_activity_restore undoes either case.
std::optional<ActivityPredicate> nav_activity_swap(ActivityPredicate predicate) {
    auto stack = NavState::get().activity.borrow_mut();
    if (stack->empty()) {
        stack->push_back(std::move(predicate));
        return std::nullopt;
    }
    return std::exchange(stack->back(), std::move(predicate));
}

void nav_activity_restore(std::optional<ActivityPredicate> previous) {
    // Declared before the borrow, so it is destroyed after the borrow ends, and a predicate's
    // captures may then use the stack.
    std::optional<ActivityPredicate> dropped;
    auto stack = NavState::get().activity.borrow_mut();
    if (!stack->empty()) {
        dropped = std::move(stack->back());
        stack->pop_back();
    }
    if (previous) stack->push_back(std::move(*previous));
}

// Returns a copy: later pushes do not alter it, and its predicates run with no borrow held.
std::vector<ActivityPredicate> nav_activity_snapshot() { return *NavState::get().activity.borrow(); }

// Stops at the first inactive predicate; an empty snapshot counts as active.
bool nav_activity_all(const std::vector<ActivityPredicate>& snapshot) {
    for (const auto& active : snapshot)
        if (!active()) return false;
    return true;
}

// The depth is the size of the context stack, empty entries included.
void nav_depth_register() { detail::owner_count_take<&depth_counts>(nav_context_depth(), "navigation depth"); }

std::uint64_t nav_depth_count(std::size_t depth) { return detail::owner_count_of<&depth_counts>(depth); }

std::uint64_t nav_presentation_next() { return NavState::get().presentation_counter++; }

NodeId nav_build_with_page_record(SharedNavPageRecord record, OnceFn<NodeId()> build) {
    NavState::get().page_records.borrow_mut()->push_back(std::move(record));
    struct Pop {
        ~Pop() {
            // Declared ahead of the borrow, so a last reference to the record is released after
            // the borrow.
            SharedNavPageRecord dropped;
            auto records = NavState::get().page_records.borrow_mut();
            if (records->empty()) return;
            dropped = std::move(records->back());
            records->pop_back();
        }
    } pop;
    return std::move(build)();
}

SharedNavPageRecord nav_page_record_current() {
    const auto records = NavState::get().page_records.borrow();
    return records->empty() ? nullptr : records->back();
}

NodeId nav_build_with_context(std::optional<NavContext> context, OnceFn<NodeId()> build) {
    nav_context_push(std::move(context));
    // A destructor does the pop, so the stack is restored even if the build throws.
    struct Pop {
        ~Pop() { nav_context_pop(); }
    } pop;
    return std::move(build)();
}

}  // namespace vuro::pieces
