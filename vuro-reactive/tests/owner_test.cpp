/*
 * Exercises the owner tree and what hangs on it: signals, effects, cleanups and context values,
 * which all end when their owner is disposed. Keys carry an index and a version, so a handle kept
 * past disposal names nothing even when its slot is in use again. Nodes go to the owner current at
 * their creation, which with_owner sets and then restores. Several cases fail or dispose on
 * purpose in the middle of an operation and then check that the runtime still works. Bodies run on
 * threads of their own because the runtime is per thread.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace owner_test {
namespace {

using namespace vuro;
using rx_test::on_fresh_thread;
using rx_test::stop_of;

// The new signal gets the slot that was just freed, so both handles share an index and differ only
// in version, which has moved on by exactly 2. The old handle must read as absent instead of
// returning 2.
TEST(Keys, StaleKeyNeverReachesTheEntryThatReusesItsSlot) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        auto old_signal = with_owner(owner, [] { return signal_new(1); });
        reactive_owner_dispose(owner);
        auto reused = signal_new(2);
        EXPECT_EQ(reused.key().index, old_signal.key().index);
        EXPECT_EQ(reused.key().version, old_signal.key().version + 2);
        EXPECT_EQ(old_signal.try_get(), std::nullopt);
        EXPECT_EQ(reused.get(), 2);
        EXPECT_FALSE(reactive_owner_alive(OwnerKey::null()));
        EXPECT_TRUE(OwnerKey{}.is_null());  // a default owner key is no owner
        EXPECT_FALSE(reactive_owner_alive(OwnerKey{}));
        EXPECT_EQ(Signal<int>().try_get(), std::nullopt);  // index 0 never names a node
    });
}

// The runtime is held while an update closure runs, so reading any signal from inside it stops,
// even an unrelated one such as other.
TEST(Runtime, ReachingTheRuntimeFromAnUpdateClosureStops) {
    on_fresh_thread([] {
        auto counter = signal_new(0);
        auto other = signal_new(5);
        auto stop = stop_of([&] { counter.update([&](int& v) { v = other.get(); }); });
        ASSERT_TRUE(stop);
        EXPECT_NE(stop->message().find("already in use"), std::string::npos);
        // The stop comes from other.get(), before the assignment to v, so counter keeps its old
        // value.
        EXPECT_EQ(counter.get(), 0);
        counter.set(3);  // the runtime was given back
        EXPECT_EQ(counter.get(), 3);
    });
}

TEST(Runtime, ReachingTheRuntimeAfterThreadTeardownStops) {
    std::string seen;
    std::thread([&seen] {
        // Built before the runtime, so destroyed after it.
        struct Late {
            std::string* out;
            // Runs while the thread is ending, after its runtime has been destroyed. stop_of keeps
            // the stop from leaving the destructor and lets its message be copied out.
            ~Late() {
                if (auto stop = stop_of([] { reactive_current_owner(); })) *out = stop->message();
            }
        };
        // A thread_local in a function is built when control first reaches it, and thread_locals
        // are destroyed in reverse order of construction. This line therefore has to come before
        // the first use of the runtime.
        thread_local Late late{&seen};
        (void)late;
        reactive_current_owner();
    }).join();
    // The destructors of thread_locals finish before join returns, so seen is already filled in
    // here.
    EXPECT_EQ(seen, "vuro-reactive: the reactive runtime of this thread is gone (thread teardown)");
}

// Disposal finishes child a, cleanups included, before it starts on b, and takes the parent last.
// An owner's own nodes go before its cleanups run, so a's cleanup can still read the parent's
// signal while the parent's own cleanup cannot.
TEST(Owners, DisposalRunsChildrenFirstThenRemovesNodesThenCleanups) {
    on_fresh_thread([] {
        std::vector<std::string> log;
        const OwnerKey parent = reactive_owner_new();
        auto parent_signal = with_owner(parent, [] { return signal_new(std::string("p")); });
        const OwnerKey a = reactive_owner_new_child(parent);
        const OwnerKey b = reactive_owner_new_child(parent);
        on_cleanup(a, [&] {
            log.push_back("a1");
            log.push_back(reactive_owner_alive(b) ? "b alive" : "b gone");
            log.push_back(parent_signal.try_get() ? "p alive" : "p gone");
        });
        on_cleanup(a, [&] { log.push_back("a2"); });
        on_cleanup(b, [&] { log.push_back("b1"); });
        on_cleanup(parent, [&] {
            log.push_back("parent");
            log.push_back(parent_signal.try_get() ? "p alive" : "p gone");
        });
        reactive_owner_dispose(parent);
        EXPECT_EQ(log, (std::vector<std::string>{"a1", "b alive", "p alive", "a2", "b1", "parent", "p gone"}));
        for (OwnerKey k : {parent, a, b}) EXPECT_FALSE(reactive_owner_alive(k));
        reactive_owner_dispose(parent);  // a second time: nothing
        EXPECT_EQ(log.size(), 7u);
        // A new owner may land in the freed slot, but its key must still differ from the old one.
        EXPECT_NE(reactive_owner_new(), parent);
    });
}

TEST(Owners, DeepChainsDisposeWithoutRecursionDeepestFirst) {
    on_fresh_thread([] {
        const OwnerKey top = reactive_owner_new();
        std::vector<int> order;
        OwnerKey at = top;
        // Deep enough that a disposal using one stack frame per level would risk exhausting the
        // stack. Only every 50000th owner gets a cleanup, so four entries are enough to show the
        // order.
        constexpr int kDepth = 200000;
        for (int i = 0; i < kDepth; ++i) {
            at = reactive_owner_new_child(at);
            if (i % 50000 == 0) on_cleanup(at, [&order, i] { order.push_back(i); });
        }
        reactive_owner_dispose(top);
        EXPECT_EQ(order, (std::vector<int>{150000, 100000, 50000, 0}));
        EXPECT_FALSE(reactive_owner_alive(at));
    });
}

// The disposal of parent is under way when a's cleanup asks for the disposal of b, of a itself and
// of parent. The outer walk must cope with owners that are already gone or in progress, and each
// cleanup still runs exactly once.
TEST(Owners, CleanupsMayDisposeOwnersOfTheSameTree) {
    on_fresh_thread([] {
        const OwnerKey parent = reactive_owner_new();
        const OwnerKey a = reactive_owner_new_child(parent);
        const OwnerKey b = reactive_owner_new_child(parent);
        int b_cleanups = 0;
        int parent_cleanups = 0;
        on_cleanup(b, [&] { b_cleanups += 1; });
        on_cleanup(parent, [&] { parent_cleanups += 1; });
        // a's cleanup disposes its sibling, then the parent that is being disposed.
        on_cleanup(a, [&] {
            reactive_owner_dispose(b);
            reactive_owner_dispose(a);
            reactive_owner_dispose(parent);
        });
        reactive_owner_dispose(parent);
        EXPECT_EQ(b_cleanups, 1);
        EXPECT_EQ(parent_cleanups, 1);
        EXPECT_FALSE(reactive_owner_alive(parent));
    });
}

TEST(Owners, OwnersOutsideTheTreeSurviveItsDisposal) {
    on_fresh_thread([] {
        const OwnerKey top = reactive_owner_new();
        const OwnerKey gone = reactive_owner_new_child(top);
        reactive_owner_dispose(gone);
        // The new owner is alive but linked to no parent, because gone can no longer list
        // children. That is why disposing top, and later the root, does not reach it.
        const OwnerKey orphan = reactive_owner_new_child(gone);  // under a gone parent
        const OwnerKey detached = reactive_owner_new_detached();
        auto kept = signal_new_in(detached, 1);
        // A node made under a gone owner still works, but no owner lists it, so no disposal here
        // removes it.
        auto stray = with_owner(gone, [] { return signal_new(2); });  // belongs to no owner
        reactive_owner_dispose(top);
        reactive_owner_dispose(reactive_root_owner());
        EXPECT_TRUE(reactive_owner_alive(orphan));
        EXPECT_EQ(kept.get(), 1);
        EXPECT_EQ(stray.get(), 2);
        reactive_owner_dispose(detached);
        EXPECT_EQ(kept.try_get(), std::nullopt);
    });
}

// Creation keeps the current owner's record at hand; owners made or removed
// meanwhile may move or end that record, and nodes must still reach the
// owner that is current then.
TEST(Owners, NodesMadeAfterOwnersComeAndGoBelongToTheOwnerCurrentThen) {
    on_fresh_thread([] {
        const OwnerKey kept = reactive_owner_new();
        const OwnerKey gone = reactive_owner_new();
        int runs = 0;
        Signal<int> first;
        Signal<int> after_growth;
        Signal<int> after_removal;
        with_owner(kept, [&] {
            // Makes the record of kept the one at hand before the loop below moves the owners in
            // memory. A stale reference would then lose after_growth, which would outlive the
            // disposal of kept.
            first = signal_new(1);
            // Enough owners that their arena moves.
            for (int i = 0; i < 200; ++i) reactive_owner_new();
            after_growth = signal_new(2);
            reactive_effect_new([&] { runs += after_growth.get(); }, 0);
        });
        with_owner(gone, [&] {
            // This signal serves only to bring the record of gone into use, so that the next line
            // ends it while it is at hand.
            signal_new(3);
            reactive_owner_dispose(gone);
            // Under an owner gone while current: listed by none, never run.
            after_removal = signal_new(4);
            // The factor of 100 makes a wrong run easy to spot: it would add 400 to the 2 that the
            // other effect contributes.
            reactive_effect_new([&] { runs += 100 * after_removal.get(); }, 0);
        });
        EXPECT_EQ(runs, 2);
        reactive_owner_dispose(kept);
        EXPECT_EQ(first.try_get(), std::nullopt);
        EXPECT_EQ(after_growth.try_get(), std::nullopt);
        EXPECT_EQ(after_removal.get(), 4);
        after_growth.set(5);  // gone: ignored, and its effect went with it
        reactive_drain();
        EXPECT_EQ(runs, 2);
    });
}

// An owner's nodes sit in runs of slots it holds; owners creating side by
// side hold runs of every size that interleave, and disposal must give back
// exactly its own, in every run, and leave the slots for later owners with
// the old handles still naming nothing.
TEST(Owners, OwnersCreatingSideBySideDisposeExactlyTheirOwnNodes) {
    // Two owners create nodes in turns, so their slots interleave. Disposing one must free all of
    // its nodes and none of the other's, and a third owner then fills the freed slots to show that
    // old handles and old edges stay dead.
    on_fresh_thread([] {
        struct Side {
            OwnerKey owner = reactive_owner_new();
            std::vector<Signal<int>> signals;
            int runs = 0;
            int last = 0;
        };
        Side a;
        Side b;
        constexpr int kPairs = 1500;  // past the largest run of slots
        auto add_pair = [](Side& side, int value) {
            with_owner(side.owner, [&] {
                auto s = signal_new(value);
                side.signals.push_back(s);
                // Each effect reads just the signal created beside it, so one write to every
                // signal gives exactly one more run per pair. The Side is held by reference and
                // must outlive these effects.
                reactive_effect_new(
                    [s, &side] {
                        side.last = s.get();
                        side.runs += 1;
                    },
                    0);
            });
        };
        for (int i = 0; i < kPairs; ++i) {
            add_pair(a, i);
            add_pair(b, i);
        }
        // Edges between the two owners, both ways.
        int crossed = 0;
        with_owner(a.owner, [&] { reactive_effect_new([&, s = b.signals[7]] { crossed += s.get(); }, 0); });
        with_owner(b.owner, [&] { reactive_effect_new([&, s = a.signals[9]] { crossed += s.get(); }, 0); });
        ASSERT_EQ(a.runs, kPairs);
        // The two crossing effects read b's signal 7 and a's signal 9 at creation, and the signals
        // hold their own index: 7 + 9 = 16.
        ASSERT_EQ(crossed, 16);

        reactive_owner_dispose(a.owner);
        for (int i = 0; i < kPairs; ++i) {
            ASSERT_EQ(a.signals[i].try_get(), std::nullopt) << i;
            ASSERT_EQ(b.signals[i].get(), i) << i;
        }
        // Outside a batch these writes only queue the effects; reactive_drain below runs them. Had
        // a's crossing effect survived, signal 7 would now add -1 and crossed would be 15.
        for (const auto& s : b.signals) s.set(-1);
        for (const auto& s : a.signals) s.set(-1);  // gone: ignored
        reactive_drain();
        EXPECT_EQ(b.runs, 2 * kPairs);
        EXPECT_EQ(a.runs, kPairs);
        // a's reader of b's signal went with a; b's reader of a's gone signal is not rerun.
        EXPECT_EQ(crossed, 16);

        // A later owner takes the slots a gave back.
        Side c;
        // The values start at 1000, so a handle of a that wrongly reached a reused slot would
        // yield a number it never held.
        for (int i = 0; i < kPairs; ++i) add_pair(c, 1000 + i);
        for (int i = 0; i < kPairs; ++i) {
            ASSERT_EQ(a.signals[i].try_get(), std::nullopt) << i;
            ASSERT_EQ(c.signals[i].get(), 1000 + i) << i;
        }
        for (const auto& s : c.signals) s.set(-2);
        reactive_drain();
        EXPECT_EQ(c.runs, 2 * kPairs);
        EXPECT_EQ(c.last, -2);
        EXPECT_EQ(a.runs, kPairs);  // a's effects went with a, whatever now sits in their slots
        EXPECT_EQ(b.runs, 2 * kPairs);
        reactive_owner_dispose(b.owner);
        reactive_owner_dispose(c.owner);
        EXPECT_EQ(b.signals[0].try_get(), std::nullopt);
        EXPECT_EQ(c.signals[kPairs - 1].try_get(), std::nullopt);
    });
}

// The first cleanup fails, and the second must be dropped without running. Its closure is still
// destroyed, which the witness shows by falling back to one reference. The owner and its signal
// are gone all the same.
TEST(Owners, AFailingCleanupDropsTheRestUnrun) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        auto s = with_owner(owner, [] { return signal_new(1); });
        bool later_ran = false;
        auto witness = std::make_shared<int>(0);
        on_cleanup(owner, [] { panic("cleanup failed"); });
        on_cleanup(owner, [&later_ran, witness] { later_ran = true; });
        EXPECT_TRUE(stop_of([&] { reactive_owner_dispose(owner); }));
        EXPECT_FALSE(later_ran);
        EXPECT_EQ(witness.use_count(), 1);  // released
        EXPECT_FALSE(reactive_owner_alive(owner));
        EXPECT_EQ(s.try_get(), std::nullopt);
    });
}

TEST(Owners, CleanupOnAGoneOwnerIsReleasedUnrun) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        reactive_owner_dispose(owner);
        auto witness = std::make_shared<int>(0);
        bool ran = false;
        // There is no later disposal that could run this cleanup, so the closure is released at
        // once instead of being stored.
        on_cleanup(owner, [&ran, witness] { ran = true; });
        EXPECT_EQ(witness.use_count(), 1);
        EXPECT_FALSE(ran);
    });
}

// Contexts are looked up by type, so this struct is the key as well as the value. Asking the same
// chain for a std::string finds nothing.
struct Level {
    int depth;
};

// The lookup walks from the given owner up through its parents and stops at the first provider.
// Once parent provides 2, child sees 2, while sibling, whose chain skips parent, still sees 1.
TEST(Contexts, NearestProviderWinsAlongTheOwnerChain) {
    on_fresh_thread([] {
        const OwnerKey grandparent = reactive_owner_new();
        const OwnerKey parent = reactive_owner_new_child(grandparent);
        const OwnerKey child = reactive_owner_new_child(parent);
        const OwnerKey sibling = reactive_owner_new_child(grandparent);
        provide_context(grandparent, Level{1});
        EXPECT_EQ(use_context<Level>(child)->depth, 1);
        provide_context(parent, Level{2});
        EXPECT_EQ(use_context<Level>(child)->depth, 2);
        EXPECT_EQ(use_context<Level>(sibling)->depth, 1);
        EXPECT_FALSE(use_context<std::string>(child));
        // This disposes child as well. Grandparent still provides 1, but a lookup that starts at a
        // gone owner has no chain to follow and finds nothing.
        reactive_owner_dispose(parent);
        EXPECT_FALSE(use_context<Level>(child));  // the start owner is gone
    });
}

// The use counts show who holds each value: a provided pointer has a second reference in the
// owner, and it must drop to 1 when the value is replaced, when the owner is disposed, or at once
// if the owner was already gone.
TEST(Contexts, ReplacingOrProvidingOnAGoneOwnerReleasesTheValue) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        auto first = std::make_shared<int>(1);
        auto second = std::make_shared<int>(2);
        provide_context(owner, first);
        provide_context(owner, second);
        EXPECT_EQ(first.use_count(), 1);
        // The copy returned by the lookup is a temporary that ends with this statement, so it does
        // not disturb the count checked after the disposal.
        EXPECT_EQ(*use_context<std::shared_ptr<int>>(owner).value(), 2);
        reactive_owner_dispose(owner);
        EXPECT_EQ(second.use_count(), 1);
        auto late = std::make_shared<int>(3);
        provide_context(owner, late);
        EXPECT_EQ(late.use_count(), 1);
    });
}

TEST(Scopes, WithOwnerAndUntrackRestoreOnEveryWayOut) {
    on_fresh_thread([] {
        const OwnerKey before = reactive_current_owner();
        const OwnerKey o = reactive_owner_new();
        auto s = with_owner(o, [o] {
            const OwnerKey inner = reactive_owner_new();
            with_owner(inner, [] {});
            // Leaving the nested scope must return to o, the owner that was current on entry, and
            // not to the root.
            EXPECT_EQ(reactive_current_owner(), o);
            return signal_new(7);
        });
        EXPECT_EQ(reactive_current_owner(), before);
        // The panic skips the normal end of the scope, and the previous owner still has to be put
        // back; otherwise later nodes would land under o.
        EXPECT_TRUE(stop_of([&] { with_owner(o, [] { panic("inside"); }); }));
        EXPECT_EQ(reactive_current_owner(), before);
        EXPECT_TRUE(stop_of([] { untrack([] { untrack([] { panic("inside"); }); }); }));
        reactive_owner_dispose(o);
        EXPECT_EQ(s.try_get(), std::nullopt);  // created under o, gone with it
    });
}

TEST(Scopes, RunOrDeferQueuesOnlyWhileBusy) {
    on_fresh_thread([] {
        std::vector<std::string> log;
        // When the runtime is idle the callback is handed back for the caller to run, and nothing
        // happens until it is called. In a batch the result is empty and the callback waits for
        // the end of the turn, which is why "deferred" follows "batch body".
        auto idle = run_or_defer([&] { log.push_back("idle"); });
        ASSERT_TRUE(idle);
        (*idle)();
        reactive_batch([&] {
            EXPECT_FALSE(run_or_defer([&] { log.push_back("deferred"); }));
            log.push_back("batch body");
        });
        EXPECT_EQ(log, (std::vector<std::string>{"idle", "batch body", "deferred"}));
    });
}

}  // namespace
}  // namespace owner_test
