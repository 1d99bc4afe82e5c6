// The per-thread navigation context and activity stacks, the depth registry,
// scope claims and the navigation menu's toolbar scope test.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "vuro/pieces/navigation/nav_context.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/pieces/testing/nav_counts.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {
namespace nav_context_test {
namespace {

// The node id is just a mark to recognise the context by; no tree stands behind it. The number
// given ends up in the id's index, which top_node reads back.
NavContext context_of(std::uint32_t node) {
    NavContext c;
    c.nav_node = NodeId{1, node};
    return c;
}

// Gives nullopt both for an empty stack and for an absent entry on top. Tests that must tell these
// apart also check nav_context_depth.
std::optional<std::uint32_t> top_node() {
    const auto c = nav_context_current();
    return c ? std::optional(c->nav_node.index) : std::nullopt;
}

TEST(NavContextStack, AbsentEntriesHideAndCount) {
    EXPECT_EQ(top_node(), std::nullopt);
    nav_context_push(context_of(7));
    // An absent entry hides the context 7 beneath it instead of letting it show through, yet it
    // still counts as a level. Popping it brings 7 back.
    nav_context_push(std::nullopt);
    EXPECT_EQ(top_node(), std::nullopt);
    EXPECT_EQ(nav_context_depth(), 2u);
    nav_context_pop();
    EXPECT_EQ(top_node(), 7u);
    nav_context_pop();
    nav_context_pop();  // popping an empty stack is harmless
    EXPECT_EQ(nav_context_depth(), 0u);

    // The other way round, an absent entry at the bottom does not hide a context pushed above it.
    nav_context_push(std::nullopt);
    nav_context_push(context_of(8));
    EXPECT_EQ(top_node(), 8u);
    nav_context_pop();
    nav_context_pop();
}

TEST(NavContextStack, NestedBuildsUnderNestedOwnersSeeTheirOwnContext) {
    const OwnerKey outer_owner = reactive_owner_new();
    std::vector<std::optional<std::uint32_t>> seen;
    const NavContext outer = context_of(1);
    // The context is in place only while the callback runs. The inner build pushes context 2 and
    // pops it on return, so the three reads give 1, 2, 1 and the last one proves the outer context
    // came back.
    nav_build_with_context(outer, [&] {
        seen.push_back(top_node());
        with_owner(reactive_owner_new_child(outer_owner), [&] {
            nav_build_with_context(context_of(2), [&] {
                seen.push_back(top_node());
                return NodeId{};
            });
        });
        seen.push_back(top_node());
        // The copy shares the outer context's cells.
        *nav_context_current()->pending_count->borrow_mut() = 3;
        return NodeId{};
    });
    EXPECT_EQ(seen, (std::vector<std::optional<std::uint32_t>>{1u, 2u, 1u}));
    // The count was written through the copy that nav_context_current returned. Seeing 3 here
    // shows that copies of a context share their cells, so pages and containers holding copies
    // work on one count.
    EXPECT_EQ(*outer.pending_count->borrow(), 3u);
    EXPECT_EQ(nav_context_depth(), 0u);

    // A build that throws must still pop its context. Otherwise the entry would stay on this
    // thread's stack and later builds would take it for their surroundings.
    EXPECT_THROW(nav_build_with_context(outer, []() -> NodeId { throw std::runtime_error("build failed"); }),
                 std::runtime_error);
    EXPECT_EQ(nav_context_depth(), 0u);
    reactive_owner_dispose(outer_owner);
}

TEST(NavDepthRegistry, OwnersCountAtTheirDepthWhileTheyLive) {
    const OwnerKey first = reactive_owner_new();
    const OwnerKey second = reactive_owner_new();
    // One context on the stack makes the current depth 1, and both owners register at that depth.
    nav_context_push(context_of(1));
    with_owner(first, [] { nav_depth_register(); });
    with_owner(second, [] { nav_depth_register(); });
    // Popped before either owner is disposed: the depth is fixed at registration. If disposal
    // looked at the stack again, it would find depth 0 and leave the count at depth 1 too high.
    nav_context_pop();
    EXPECT_EQ(nav_depth_count(1), 2u);
    EXPECT_EQ(nav_depth_count(0), 0u);
    reactive_owner_dispose(first);
    EXPECT_EQ(nav_depth_count(1), 1u);
    reactive_owner_dispose(second);
    EXPECT_EQ(nav_depth_count(1), 0u);
}

TEST(NavActivityStack, SwapRestoreAndSnapshot) {
    const auto yes = ActivityPredicate([] { return true; });
    const auto no = ActivityPredicate([] { return false; });
    // A swap on an empty stack has nothing to hand back. Restoring that nullopt leaves the stack
    // empty again, so a caller can pair the two calls without checking first.
    EXPECT_FALSE(nav_activity_swap(no).has_value());
    nav_activity_restore(std::nullopt);
    EXPECT_TRUE(nav_activity_snapshot().empty());
    // With no predicates there is nothing to say no, so the answer is true.
    EXPECT_TRUE(nav_activity_all({}));

    nav_activity_push(yes);
    nav_activity_push(yes);
    // The swap replaces the top of the two entries, leaving one yes and one no, and a single no is
    // enough to make the whole false. Restoring the returned predicate puts back two yes entries.
    auto replaced = nav_activity_swap(no);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_FALSE(nav_activity_all(nav_activity_snapshot()));
    nav_activity_restore(replaced);
    EXPECT_EQ(nav_activity_snapshot().size(), 2u);
    EXPECT_TRUE(nav_activity_all(nav_activity_snapshot()));
    // Restoring nothing takes the top entry off, so two such calls bring the stack from two
    // entries to none.
    nav_activity_restore(std::nullopt);
    nav_activity_restore(std::nullopt);
    EXPECT_TRUE(nav_activity_snapshot().empty());
}

TEST(NavScopeClaims, ClaimsAddUpAndLeaveWithTheirOwners) {
    const OwnerKey first = reactive_owner_new();
    const OwnerKey second = reactive_owner_new();
    with_owner(first, [] { nav_scope_claim("sidebar"); });
    with_owner(second, [] { nav_scope_claim("sidebar"); });
    // The second owner holds claims under two names. Disposing it must lower both counts, while
    // disposing the first touches only "sidebar".
    with_owner(second, [] { nav_scope_claim("other"); });
    EXPECT_EQ(nav_scope_claim_count("sidebar"), 2u);
    reactive_owner_dispose(first);
    EXPECT_EQ(nav_scope_claim_count("sidebar"), 1u);
    reactive_owner_dispose(second);
    EXPECT_EQ(nav_scope_claim_count("sidebar"), 0u);
    EXPECT_EQ(nav_scope_claim_count("other"), 0u);
}

// Activity is set once at construction, so each table row below gets a gate with a known answer.
struct FixedGate final : NavGate {
    explicit FixedGate(bool active) : active(active) {}
    bool gate_active() override { return active; }
    bool gate_open() override { return true; }
    void gate_back(std::uint8_t) override {}
    bool active;
};

TEST(NavScopeObject, Table) {
    // Absent means that no flag signal is passed at all, while Disposed passes a signal whose
    // owner is gone by the time the handle is asked.
    enum class In { Absent, False, True, Disposed };
    struct Case {
        const char* name;
        In shown;
        std::optional<SidebarMode> mode;  // none: no mode signal
        std::optional<bool> gate_active;  // none: no gate signal
        bool want;
    };
    // The expected answers follow one order: a flag that is false or disposed hides; an absent
    // flag counts as shown; mode 0 then shows whatever the gate says; otherwise an active gate
    // hides. So a true flag with mode 1 and an active gate gives false, and the same flag with
    // mode 0 gives true.
    const std::vector<Case> cases = {
        {"nothing given", In::Absent, {}, {}, true},
        {"hidden wins over split", In::False, 0, false, false},
        {"a disposed flag hides", In::Disposed, 0, {}, false},
        {"split shows over an active gate", In::True, 0, true, true},
        {"stack behind an active gate", In::True, 1, true, false},
        {"stack with the gate down", In::True, 1, false, true},
        {"stack without a gate", In::True, 1, {}, true},
        {"no mode asks the gate", In::Absent, {}, true, false},
    };
    for (const Case& c : cases) {
        const OwnerKey owner = reactive_owner_new();
        const OwnerKey doomed = reactive_owner_new();
        const ScopeHandle handle = with_owner(owner, [&] {
            std::optional<Signal<bool>> shown;
            // The signal holds true, so the expected false can only come from its disposal and not
            // from its value.
            if (c.shown == In::Disposed) shown = with_owner(doomed, [] { return signal_new(true); });
            if (c.shown == In::False || c.shown == In::True) shown = signal_new(c.shown == In::True);
            std::optional<Signal<SidebarMode>> mode;
            if (c.mode) mode = signal_new(*c.mode);
            std::optional<Signal<SharedNavGate>> gate;
            if (c.gate_active) gate = signal_new(SharedNavGate(std::make_shared<FixedGate>(*c.gate_active)));
            return nav_scope_object(shown, mode, gate);
        });
        // Disposed after the handle is made and before it is called, so the handle meets a dead
        // signal when asked. In the other rows this owner holds nothing.
        reactive_owner_dispose(doomed);
        // Asked before the row's own owner goes, since the remaining signals belong to that owner.
        EXPECT_EQ(handle(), c.want) << c.name;
        reactive_owner_dispose(owner);
    }
}

}  // namespace
}  // namespace nav_context_test
}  // namespace vuro::pieces
