/*
 * Checks effects that split into a tracked source and an untracked handler: watches, which handle
 * every later run of the source, and apply-on-change effects, which skip values equal to the last
 * one applied. Writes mostly go through reactive_batch, which runs the affected effects before it
 * returns, so results can be checked right after it. Where a handler fails on purpose,
 * reactive_reset_after_unwind must be called before the runtime is used again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

namespace watch_test {
namespace {

using namespace vuro;
using rx_test::on_fresh_thread;
using rx_test::stop_of;

using Calls = std::vector<std::pair<int, int>>;

TEST(Watches, HandleEveryLaterValueWithThePreviousOne) {
    on_fresh_thread([] {
        auto a = signal_new(1);
        auto b = signal_new(5);
        auto unrelated = signal_new(0);
        Calls calls;
        const OwnerKey owner = reactive_owner_new();
        with_owner(owner, [&] {
            // The first run stores max(1, 5) = 5 without calling the handler, which gives the
            // first handled change its previous value.
            effect_watch_new([=] { return std::max(a.get(), b.get()); },
                             [&calls, unrelated](int now, int before) {
                                 unrelated.get();  // read in the handler: never a dependency
                                 calls.emplace_back(now, before);
                             });
        });
        EXPECT_TRUE(calls.empty());  // creation only primes
        // Two writes in one batch cause a single run that sees only the last value, so the handler
        // gets 7 and 5, never 6.
        reactive_batch([&] {
            b.set(6);
            b.set(7);
        });
        reactive_batch([&] { a.set(2); });  // the larger is unchanged: still handled
        reactive_batch([&] { unrelated.set(1); });
        // The second pair comes from raising a to 2: the source ran again and gave 7 once more,
        // and a watch does not compare.
        EXPECT_EQ(calls, (Calls{{7, 5}, {7, 7}}));
        reactive_owner_dispose(owner);
        reactive_batch([&] { b.set(9); });
        EXPECT_EQ(calls.size(), 2u);
    });
}

TEST(Watches, AHandlerWritingItsOwnSourceCausesOneFurtherRun) {
    on_fresh_thread([] {
        auto n = signal_new(0);
        Calls calls;
        effect_watch_new([=] { return n.get(); },
                         [&calls, n](int now, int before) {
                             calls.emplace_back(now, before);
                             if (now == 1) n.set(10);
                         });
        // The handler's own write is picked up within the same batch: first 1 after 0, then 10
        // after 1. The second value fails the handler's condition, which ends the chain.
        reactive_batch([&] { n.set(1); });
        EXPECT_EQ(calls, (Calls{{1, 0}, {10, 1}}));
    });
}

TEST(Watches, AFailingHandlerKeepsTheNewValueAndTheObserverStackBalanced) {
    on_fresh_thread([] {
        auto n = signal_new(0);
        auto seen = signal_new(0);
        Calls calls;
        effect_watch_new([=] { return n.get(); },
                         [&calls](int now, int before) {
                             calls.emplace_back(now, before);
                             if (now == 1) panic("handler failed");
                         });
        EXPECT_TRUE(stop_of([&] { reactive_batch([&] { n.set(1); }); }));
        reactive_reset_after_unwind();
        reactive_batch([&] { n.set(2); });
        // The second call gets 1 as its previous value, so the new value was stored before the
        // handler ran and failed.
        EXPECT_EQ(calls, (Calls{{1, 0}, {2, 1}}));
        int runs = 0;
        // A fresh effect must still subscribe to what it reads. An observer left over from the
        // failed run could disturb that, and the second run would be missing.
        reactive_effect_new([&] { runs += 1 + 0 * seen.get(); }, 0);
        reactive_batch([&] { seen.set(1); });
        EXPECT_EQ(runs, 2);
    });
}

TEST(Watches, TriggerWatchesFireOnEveryNotificationAfterTheFirstRun) {
    on_fresh_thread([] {
        Trigger t = reactive_trigger_new();
        int fired = 0;
        // The source yields no value, so the handler takes no arguments and each run after the
        // first counts as a change.
        effect_watch_new([t] { reactive_track(t.key); }, [&fired] { fired += 1; });
        EXPECT_EQ(fired, 0);
        reactive_trigger_notify(t);
        // Flushes between the notifications, since two of them before one flush would give a
        // single run.
        reactive_flush_now();
        reactive_trigger_notify(t);
        reactive_flush_now();
        EXPECT_EQ(fired, 2);
    });
}

TEST(ApplyOnChange, AppliesOnlyValuesThatDifferFromTheLastApplied) {
    on_fresh_thread([] {
        auto source = signal_new(1.0);
        std::vector<double> seeded_applied;
        std::vector<double> unseeded_applied;
        effect_apply_on_change_new<double>([=] { return source.get(); }, [&](double v) { seeded_applied.push_back(v); },
                                           1.0);
        effect_apply_on_change_new<double>([=] { return source.get(); },
                                           [&](double v) { unseeded_applied.push_back(v); });
        EXPECT_TRUE(seeded_applied.empty());                      // the seed matches
        EXPECT_EQ(unseeded_applied, (std::vector<double>{1.0}));  // the first run always applies
        // Against the seed 1.0 the first value is skipped, 2.0 is applied, its repeat skipped,
        // -0.0 applied, and 0.0 skipped because it compares equal to -0.0.
        for (double v : {1.0, 2.0, 2.0, -0.0, 0.0}) reactive_batch([&] { source.set(v); });
        EXPECT_EQ(seeded_applied, (std::vector<double>{2.0, -0.0}));
        reactive_batch([&] { source.set(std::nan("")); });
        reactive_batch([&] { source.set(std::nan("")); });
        EXPECT_EQ(seeded_applied.size(), 4u);  // NaN never equals what was applied
    });
}

TEST(ApplyOnChange, AFailedApplyIsRetriedOnTheNextRun) {
    on_fresh_thread([] {
        auto source = signal_new(std::string("a"));
        // Lets the source run again without changing its value, which is what a retry needs.
        auto bump = signal_new(0);
        std::vector<std::string> applied;
        bool fail = true;
        effect_apply_on_change_new<std::string>(
            [=] {
                bump.get();
                return source.get();
            },
            [&](const std::string& v) {
                if (v == "b" && fail) panic("apply failed");
                applied.push_back(v);
            });
        // The value counts as applied only once the callback returns, so after this failure the
        // last applied value is still "a".
        EXPECT_TRUE(stop_of([&] { reactive_batch([&] { source.set("b"); }); }));
        reactive_reset_after_unwind();
        fail = false;
        reactive_batch([&] { bump.set(1); });  // same value, but it was never applied
        EXPECT_EQ(applied, (std::vector<std::string>{"a", "b"}));
    });
}

}  // namespace
}  // namespace watch_test
