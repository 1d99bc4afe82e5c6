/*
 * Exercises how effects get queued and drained: a write to a signal marks the effects whose latest
 * run read it, and a drain then runs them, followed by the turn-end callbacks. A drain starts at
 * the end of an outermost batch or on reactive_flush_now; a plain write outside both only requests
 * a flush. The cases share no state, since each body runs through on_fresh_thread and the reactive
 * runtime belongs to a thread. Most of them count runs, starting from the one run an effect makes
 * at its creation, so an extra or a missing run shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"
#include "vuro/base/log.hpp"

namespace drain_test {
namespace {

using namespace vuro;
using rx_test::count_flush_requests;
using rx_test::on_fresh_thread;
using rx_test::stop_of;

// Dependencies are rebuilt by each run instead of piling up. The log gets 1 from a at creation, 11
// when use_a turns false and b is read for the first time, and 13 after the double write. The
// write a.set(2) adds nothing, because the run that logged 11 did not read a.
TEST(Effects, RunAtOnceAndAfterEachChangeOfWhatTheyLastRead) {
    on_fresh_thread([] {
        auto use_a = signal_new(true);
        auto a = signal_new(1);
        auto b = signal_new(10);
        std::vector<int> seen;
        reactive_effect_new([&] { seen.push_back(use_a.get() ? a.get() : b.get()); }, 0);
        EXPECT_EQ(seen, (std::vector<int>{1}));
        reactive_batch([&] { b.set(11); });  // not read: nothing
        reactive_batch([&] { use_a.set(false); });
        reactive_batch([&] { a.set(2); });  // no longer read
        reactive_batch([&] {
            b.set(12);
            b.set(13);  // two writes, one run
        });
        EXPECT_EQ(seen, (std::vector<int>{1, 11, 13}));
    });
}

// An untracked section hides reads from the effect around it, but an effect created inside that
// section still records its own. So hidden reruns the inner effect only, and tracked reruns the
// outer one only.
TEST(Effects, UntrackedReadsRecordNothingButInnerEffectsTrackTheirOwn) {
    on_fresh_thread([] {
        auto tracked = signal_new(0);
        auto hidden = signal_new(0);
        // This owner is disposed before the effect exists, so the effect reads a handle whose node
        // is already gone. try_get must answer nullopt there without upsetting the tracking of the
        // run.
        const OwnerKey gone = reactive_owner_new();
        auto disposed = with_owner(gone, [] { return signal_new(0); });
        reactive_owner_dispose(gone);
        int runs = 0;
        int inner_runs = 0;
        reactive_effect_new(
            [&] {
                runs += 1;
                tracked.get();
                EXPECT_EQ(disposed.try_get(), std::nullopt);
                untrack([&] {
                    hidden.get();
                    // The guard creates the inner effect in the first run only; a second one would
                    // also add to inner_runs. Multiplying the read by 0 subscribes to hidden while
                    // the counter still grows by exactly 1 per run.
                    if (runs == 1) reactive_effect_new([&] { inner_runs += 1 + 0 * hidden.get(); }, 1);
                });
            },
            0);
        reactive_batch([&] { hidden.set(4); });
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(inner_runs, 2);
        reactive_batch([&] { tracked.set(1); });
        EXPECT_EQ(runs, 2);
    });
}

// The creation order is deliberately unlike the expected order. "late-root" is made first but runs
// last because of its phase 1, and "early-deep", two owners down, runs after "early-mid", one
// owner down, though it is older. Age decides only between the two phase 0 effects at the root.
TEST(Effects, DrainOrderIsPhaseThenDepthThenAge) {
    on_fresh_thread([] {
        auto source = signal_new(0);
        std::vector<std::string> order;
        auto effect = [&](std::string name, std::uint8_t phase) {
            // The name and source are captured by value because the effect outlives this call, and
            // the parameter name with it. Only order is taken by reference, as it lives until the
            // body ends.
            reactive_effect_new(
                [&order, source, name] {
                    // The first run reads source while it is 0, so it subscribes without logging,
                    // and order holds nothing but the drain's sequence.
                    if (source.get() > 0) order.push_back(name);
                },
                phase);
        };
        effect("late-root", 1);
        with_owner(reactive_owner_new(), [&] { with_owner(reactive_owner_new(), [&] { effect("early-deep", 0); }); });
        with_owner(reactive_owner_new(), [&] { effect("early-mid", 0); });
        effect("early-root-old", 0);
        effect("early-root-new", 0);
        reactive_batch([&] { source.set(1); });
        EXPECT_EQ(order, (std::vector<std::string>{"early-root-old", "early-root-new", "early-mid", "early-deep",
                                                   "late-root"}));
    });
}

// A run that writes what it has just read queues itself again, so without a cap the drain would
// never end. At the cap the drain logs one warning and drops the effect from the queue, and a
// later write starts a new count.
TEST(Effects, AnEffectFeedingItselfStopsAtTheRerunCapUntilTheNextWrite) {
    on_fresh_thread([] {
        LogCapture logs;
        auto n = signal_new(0);
        int runs = 0;
        reactive_effect_new(
            [&] {
                runs += 1;
                n.set(n.get() + 1);
            },
            0);
        // The run at creation has already written n and left the effect queued. Resetting the
        // counter here makes it count the drain's runs alone.
        runs = 0;
        reactive_flush_now();
        EXPECT_EQ(runs, 100);
        int warnings = 0;
        for (const auto& r : logs.records())
            if (r.message.find("exceeded the re-run cap") != std::string::npos) {
                warnings += 1;
                EXPECT_EQ(r.target, "vuro_reactive");
                EXPECT_EQ(r.level, Level::Warn);
                // rfind with position 0 can match only at the start, so this checks a prefix. The
                // text after it has to name the place where the effect was created, hence the
                // search for this file's name below.
                EXPECT_EQ(r.message.rfind("vuro-reactive: effect created at ", 0), 0u);
                EXPECT_NE(r.message.find("drain_test.cpp:"), std::string::npos);
            }
        EXPECT_EQ(warnings, 1);
        reactive_flush_now();
        EXPECT_EQ(runs, 100);  // idle: nothing marked it
        // One outside write queues the effect again and it gets the full allowance anew: 100
        // earlier runs plus 100 more make 200.
        reactive_batch([&] { n.set(0); });
        EXPECT_EQ(runs, 200);
    });
}

// The first run adds 0 + 1. Had the queued effect survived its owner, it would add 1 + 1 and give
// 3; had the effect made under the gone owner run at its creation, it would add 100.
TEST(Effects, EffectsOfDisposedOrGoneOwnersDoNotRun) {
    on_fresh_thread([] {
        auto source = signal_new(0);
        int runs = 0;
        const OwnerKey owner = reactive_owner_new();
        with_owner(owner, [&] { reactive_effect_new([&] { runs += source.get() + 1; }, 0); });
        reactive_batch([&] {
            source.set(1);
            reactive_owner_dispose(owner);  // while queued
        });
        EXPECT_EQ(runs, 1);
        with_owner(owner, [&] { reactive_effect_new([&] { runs += 100; }, 0); });  // created under a gone owner
        EXPECT_EQ(runs, 1);
    });
}

TEST(Effects, AnEffectMayDisposeItsOwnOwnerWhileRunning) {
    on_fresh_thread([] {
        auto source = signal_new(0);
        const OwnerKey owner = reactive_owner_new();
        // Counts the closures still alive: the effect's copy holds a second reference, so a
        // use_count of 1 after the batch means the closure was released once its run ended.
        auto captured = std::make_shared<int>(0);
        int runs = 0;
        with_owner(owner, [&] {
            reactive_effect_new(
                [&, captured] {
                    runs += 1;
                    if (source.get() == 0) return;
                    reactive_owner_dispose(owner);
                    EXPECT_EQ(*captured, 0);  // the closure outlives its node until the run ends
                    source.get();             // records nothing
                },
                0);
        });
        reactive_batch([&] { source.set(1); });
        EXPECT_EQ(captured.use_count(), 1);
        // The effect read source both before and after it disposed its owner, and neither read may
        // bring it back, so runs stays at 2.
        reactive_batch([&] { source.set(2); });
        EXPECT_EQ(runs, 2);
    });
}

// A panic in the first run of an inner effect must neither remove that effect nor leave it
// installed as the observer. Otherwise the outer effect's later read would be recorded for the
// wrong one.
TEST(Effects, AFailedFirstRunKeepsTheEffectAndTheObserverAroundIt) {
    on_fresh_thread([] {
        auto source = signal_new(0);
        auto outer_source = signal_new(0);
        int runs = 0;
        int outer_runs = 0;
        reactive_effect_new(
            [&] {
                outer_runs += 1;
                if (outer_runs == 1) {
                    EXPECT_TRUE(stop_of([&] {
                        reactive_effect_new(
                            [&] {
                                runs += 1;
                                if (source.get() == 0) panic("first run failed");
                            },
                            0);
                    }));
                }
                outer_source.get();  // still the outer effect's read
            },
            0);
        EXPECT_EQ(runs, 1);
        reactive_batch([&] { source.set(1); });  // read before the failure: kept
        EXPECT_EQ(runs, 2);
        reactive_batch([&] { outer_source.set(1); });
        EXPECT_EQ(outer_runs, 2);
        // The outer rerun does not touch the inner effect: outer_runs is 2 by then, so the
        // creating branch is skipped, and outer_source was never a source of the inner one.
        EXPECT_EQ(runs, 2);
    });
}

// Sources read by the previous run but not yet by this one count as absent:
// writing one of them before reading it does not queue the effect again.
TEST(Effects, WritesDuringARunSeeOnlyTheSourcesReadSoFar) {
    on_fresh_thread([] {
        auto a = signal_new(0);
        auto b = signal_new(0);
        int runs = 0;
        reactive_effect_new(
            [&] {
                runs += 1;
                const int seen = a.get();
                // The previous run did read b, so its old edge could queue the effect again here.
                // The untrack covers only the write; the read that subscribes to b for this run
                // comes after it.
                if (seen > 0) untrack([&] { b.set(seen); });  // b not read yet in this run
                b.get();
            },
            0);
        reactive_batch([&] { a.set(1); });
        EXPECT_EQ(runs, 2);
        // The third run sees a still at 1 and writes b again before reading it, which must not
        // cause a fourth run.
        reactive_batch([&] { b.set(5); });
        EXPECT_EQ(runs, 3);
    });
}

// Disposing sources in the middle of a run keeps the edges of the run right.
TEST(Effects, SourcesDisposedMidRunLeaveConsistentEdges) {
    on_fresh_thread([] {
        const OwnerKey doomed = reactive_owner_new();
        auto d1 = with_owner(doomed, [] { return signal_new(1); });
        auto d2 = with_owner(doomed, [] { return signal_new(2); });
        auto keep1 = signal_new(10);
        auto keep2 = signal_new(20);
        auto trigger = signal_new(0);
        int runs = 0;
        int last = 0;
        reactive_effect_new(
            [&] {
                runs += 1;
                // The value_or(0) lets the sum carry on once the doomed signals are gone. The
                // first run gives 1 + 10 + 2, and keep2 then adds 20 to make 33.
                last = d1.try_get().value_or(0) + keep1.get() + d2.try_get().value_or(0);
                // The sources are removed after this run has read them and before it reads keep2,
                // so edges vanish in the middle of the list being built. While trigger stays at 1,
                // later runs dispose the same owner again, which does nothing.
                if (trigger.get() == 1) reactive_owner_dispose(doomed);
                last += keep2.get();
            },
            0);
        EXPECT_EQ(last, 33);
        reactive_batch([&] { trigger.set(1); });
        // Still 33, because d1 and d2 were summed before the disposal. Only the next run sees them
        // missing: 0 + 11 + 0 + 20 = 31.
        EXPECT_EQ(last, 33);
        reactive_batch([&] { keep1.set(11); });
        EXPECT_EQ(last, 31);
        reactive_batch([&] { keep2.set(21); });
        reactive_batch([&] { trigger.set(2); });
        // One run at creation and one for each of the four batches. Both kept signals and trigger
        // must therefore still be linked, and linked once each.
        EXPECT_EQ(runs, 5);
        EXPECT_EQ(last, 32);
    });
}

TEST(Batches, DrainOnceAtTheOutermostEnd) {
    on_fresh_thread([] {
        auto a = signal_new(0);
        auto b = signal_new(0);
        int runs = 0;
        int drains = 0;
        // The turn-end callback serves as a drain counter, since it runs even in a drain round
        // that has no effects to run.
        reactive_on_turn_end([&] { drains += 1; });
        reactive_effect_new([&] { runs += 1 + 0 * (a.get() + b.get()); }, 0);
        reactive_batch([&] {
            a.set(1);
            reactive_batch([&] { b.set(1); });
            EXPECT_EQ(runs, 1);  // an inner end does not drain
            a.set(2);
        });
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(drains, 1);
        reactive_batch([] {});  // nothing queued: no drain
        EXPECT_EQ(drains, 1);
        EXPECT_EQ(reactive_batch([] { return 42; }), 42);
        // The panic leaves the batch before its end can drain, but the write to a has already
        // queued the effect. It stays queued until the explicit flush below.
        EXPECT_TRUE(stop_of([&] {
            reactive_batch([&] {
                a.set(9);
                panic("inside");
            });
        }));
        EXPECT_EQ(runs, 2);  // a failed batch does not drain; the next drain runs it
        reactive_flush_now();
        EXPECT_EQ(runs, 3);
    });
}

// The first write outside a batch or drain asks for a flush, and later writes stay quiet until a
// drain has served that request. Writes inside a batch or a drain ask for nothing, as a drain is
// already coming or running.
TEST(Flushes, RequestedOnceUntilARoundEnds) {
    on_fresh_thread([] {
        auto a = signal_new(0);
        auto echo = signal_new(0);
        reactive_effect_new([&] { echo.set(a.get()); }, 0);  // writes inside a drain
        reactive_flush_now();                                // clears the request made by the first run's write
        auto calls = count_flush_requests();
        a.set(1);
        a.set(2);
        EXPECT_EQ(*calls, 1);
        reactive_batch([&] { a.set(3); });  // a batch never requests
        EXPECT_EQ(*calls, 1);
        EXPECT_EQ(echo.get(), 3);
        a.set(4);
        EXPECT_EQ(*calls, 2);
        reactive_flush_now();
        EXPECT_EQ(*calls, 2);  // the effect's own write found a drain running
        // The signal already holds 4, yet set always counts as a write and requests a flush. Only
        // set_if_changed compares first.
        a.set(4);
        EXPECT_EQ(*calls, 3);
        // The request from the write above is still pending here, so this call could not raise the
        // count in any case. The same call after the flush is the one that proves an unchanged
        // value requests nothing.
        a.set_if_changed(4);
        reactive_flush_now();
        a.set_if_changed(4);  // unchanged: no request
        EXPECT_EQ(*calls, 3);
    });
}

// An explicit flush in a batch runs the queued effects at once but must not end the batch. If the
// depth were lost, the second write would request a flush, and calls would not be 0.
TEST(Flushes, FlushNowInsideABatchDrainsAndKeepsTheDepth) {
    on_fresh_thread([] {
        auto calls = count_flush_requests();
        auto a = signal_new(0);
        int runs = 0;
        reactive_effect_new([&] { runs += 1 + 0 * a.get(); }, 0);
        reactive_batch([&] {
            a.set(1);
            reactive_flush_now();
            EXPECT_EQ(runs, 2);
            a.set(2);  // still inside the batch
        });
        EXPECT_EQ(*calls, 0);
        EXPECT_EQ(runs, 3);
    });
}

// Each write from a turn-end callback forces another round, and the drain gives up after eight.
// Round 1 has no effect to run, rounds 2 to 8 run it once each, and with the run at creation that
// makes 8 runs.
TEST(TurnEnd, CallbacksThatKeepWritingStopAfterEightRounds) {
    on_fresh_thread([] {
        LogCapture logs;
        auto calls = count_flush_requests();
        auto a = signal_new(0);
        int runs = 0;
        reactive_effect_new([&] { runs += 1 + 0 * a.get(); }, 0);
        int rounds = 0;
        reactive_on_turn_end([&] {
            rounds += 1;
            // The eighth call still writes, which leaves the effect queued when the drain stops.
            // The ninth call, in the next flush, writes nothing, so that drain can finish.
            if (rounds <= 8) a.set(rounds);
        });
        reactive_flush_now();  // nothing pending: the callback still runs once and writes
        EXPECT_EQ(rounds, 8);
        EXPECT_EQ(runs, 8);
        EXPECT_GE(*calls, 1);  // writes from turn-end callbacks ask for a flush
        EXPECT_TRUE(
            logs.contains("vuro-reactive: turn-end callbacks still scheduling work after 8 rounds; deferring "
                          "the rest to the next turn"));
        reactive_flush_now();  // the queued effect runs in the next drain
        EXPECT_EQ(runs, 9);
    });
}

TEST(TurnEnd, OneShotCallbacksRunAfterTheRoundsEffects) {
    on_fresh_thread([] {
        auto a = signal_new(0);
        std::vector<std::string> log;
        reactive_on_turn_end([&] { log.push_back("persistent"); });
        reactive_effect_new(
            [&] {
                if (a.get() == 0) return;
                log.push_back("effect");
                // An empty result means the callback was taken over for later, as a drain is
                // running. It then runs ahead of the persistent callback, even though that one was
                // registered first.
                EXPECT_FALSE(run_or_defer([&] { log.push_back("deferred"); }));
            },
            0);
        reactive_batch([&] { a.set(1); });
        EXPECT_EQ(log, (std::vector<std::string>{"effect", "deferred", "persistent"}));
    });
}

// A failing effect aborts the drain. The reset must leave no effect stuck
// queued: every effect the aborted turn dropped re-runs on its next write.
TEST(Reset, AfterAnAbortedTurnDroppedEffectsAreRearmed) {
    on_fresh_thread([] {
        auto calls = count_flush_requests();
        auto bomb = signal_new(0);
        auto other = signal_new(0);
        auto third = signal_new(0);
        std::vector<std::string> log;
        reactive_effect_new(
            [&] {
                // Only the value 1 fails, so the effect subscribes normally at creation and runs
                // again once bomb is 2. Being the oldest effect of phase 0, it fails before the
                // other two get their turn.
                if (bomb.get() == 1) panic("effect failed");
                log.push_back("bomb");
            },
            0);
        reactive_effect_new([&] { log.push_back("other " + std::to_string(other.get())); }, 0);
        reactive_effect_new([&] { log.push_back("third " + std::to_string(third.get())); }, 1);
        log.clear();
        EXPECT_TRUE(stop_of([&] {
            // The body itself succeeds; the panic comes from the drain at the end of the batch and
            // passes out through reactive_batch.
            reactive_batch([&] {
                bomb.set(1);
                other.set(1);
                third.set(1);
                EXPECT_FALSE(run_or_defer([] { ADD_FAILURE() << "dropped callbacks must not run"; }));
            });
        }));
        reactive_reset_after_unwind();
        EXPECT_EQ(reactive_current_owner(), reactive_root_owner());
        EXPECT_TRUE(log.empty());
        reactive_flush_now();  // nothing is left queued
        EXPECT_TRUE(log.empty());
        // The writes go other, third, bomb, but the log follows phase and age. All three entries
        // must appear, since an effect still marked as queued would be skipped by its write.
        reactive_batch([&] {
            other.set(2);
            third.set(2);
            bomb.set(2);
        });
        EXPECT_EQ(log, (std::vector<std::string>{"bomb", "other 2", "third 2"}));
        const int before = *calls;
        other.set(3);  // the flush-scheduled flag was cleared too
        EXPECT_EQ(*calls, before + 1);
    });
}

// The effects of one pass share one observer entry. A run that resets the
// runtime under it, and a drain that runs inside another effect's run, must
// leave every later run, and the outer run, tracking exactly its own reads.
TEST(Effects, RunsAfterAResetOrANestedDrainTrackTheirOwnReads) {
    on_fresh_thread([] {
        auto a = signal_new(0);
        auto b = signal_new(0);
        auto c = signal_new(0);
        const OwnerKey owner = reactive_owner_new();
        std::vector<std::string> log;
        with_owner(owner, [&] {
            reactive_effect_new([&] { log.push_back("a " + std::to_string(a.get())); }, 0);
            reactive_effect_new(
                [&] {
                    log.push_back("b " + std::to_string(b.get()));
                    // The reset happens in the middle of the pass, between the effects of a and c.
                    // The rest of the pass must still run, with the proper owner current for c.
                    if (b.get_untracked() == 1) reactive_reset_after_unwind();
                },
                0);
            reactive_effect_new(
                [&] {
                    log.push_back("c " + std::to_string(c.get()));
                    EXPECT_EQ(reactive_current_owner(), owner);
                },
                0);
        });
        log.clear();
        reactive_batch([&] {
            a.set(1);
            b.set(1);
            c.set(1);
        });
        EXPECT_EQ(log, (std::vector<std::string>{"a 1", "b 1", "c 1"}));
        EXPECT_EQ(reactive_current_owner(), reactive_root_owner());
        log.clear();
        // Separate batches show that neither effect picked up the other's source: a mixed-up edge
        // would add an extra entry to the log.
        reactive_batch([&] { c.set(2); });
        reactive_batch([&] { a.set(2); });
        EXPECT_EQ(log, (std::vector<std::string>{"c 2", "a 2"}));

        // An effect whose first run ends a batch drains the queued effects
        // inside that run; its reads after the drain are still its own.
        auto x = signal_new(0);
        int outer_runs = 0;
        log.clear();
        reactive_effect_new(
            [&] {
                outer_runs += 1;
                // The effect is created outside any batch, so this batch is an outermost one and
                // drains at its end, while the outer effect is still in its first run.
                if (outer_runs == 1) reactive_batch([&] { a.set(3); });
                x.get();
            },
            1);
        EXPECT_EQ(log, (std::vector<std::string>{"a 3"}));
        reactive_batch([&] { x.set(1); });
        EXPECT_EQ(outer_runs, 2);
        // The nested drain ran the effect that reads a, and that read must not have been credited
        // to the outer effect. Its outer_runs therefore stays at 2 while the log gains "a 4".
        reactive_batch([&] { a.set(4); });
        EXPECT_EQ(outer_runs, 2);
        EXPECT_EQ(log, (std::vector<std::string>{"a 3", "a 4"}));
    });
}

}  // namespace
}  // namespace drain_test
