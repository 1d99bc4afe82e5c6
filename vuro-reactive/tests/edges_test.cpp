#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "support.hpp"

namespace edges_test {
namespace {

using namespace vuro;
using rx_test::on_fresh_thread;

// Effects read a changing, reordered, partly repeated set of signals chosen
// by the values they see. After each batch of writes an effect must have run
// exactly when its previous run read one of the written signals.
TEST(Edges, RerunsFollowExactlyTheLastReadSets) {
    on_fresh_thread([] {
        constexpr int kSignals = 12;
        constexpr int kEffects = 40;
        std::mt19937 random(11);
        std::vector<Signal<std::uint32_t>> signals;
        for (int i = 0; i < kSignals; ++i) signals.push_back(signal_new<std::uint32_t>(random()));

        struct Watched {
            OwnerKey owner;
            int runs = 0;
            std::set<int> last_read;
        };
        std::vector<std::unique_ptr<Watched>> effects;
        auto create = [&](int j) {
            auto w = std::make_unique<Watched>();
            w->owner = reactive_owner_new();
            Watched* raw = w.get();
            with_owner(w->owner, [&] {
                reactive_effect_new(
                    [raw, j, &signals] {
                        raw->runs += 1;
                        raw->last_read.clear();
                        std::uint32_t seed = signals[j % kSignals].get();
                        raw->last_read.insert(j % kSignals);
                        for (int k = 0; k < static_cast<int>(seed % 6); ++k) {
                            const int pick = static_cast<int>((seed >> (3 * k)) % kSignals);
                            seed ^= signals[pick].get();
                            raw->last_read.insert(pick);
                        }
                    },
                    static_cast<std::uint8_t>(j % 2));
            });
            return w;
        };
        for (int j = 0; j < kEffects; ++j) effects.push_back(create(j));

        for (int step = 0; step < 400; ++step) {
            if (step % 7 == 0) {  // replace one effect: its edges go with its owner
                const int j = static_cast<int>(random() % kEffects);
                reactive_owner_dispose(effects[j]->owner);
                effects[j] = create(j);
            }
            std::set<int> written;
            const int writes = 1 + static_cast<int>(random() % 3);
            for (int w = 0; w < writes; ++w) written.insert(static_cast<int>(random() % kSignals));
            std::vector<int> before;
            std::vector<bool> expected;
            for (const auto& e : effects) {
                before.push_back(e->runs);
                bool hit = false;
                for (int s : written) hit = hit || e->last_read.count(s) > 0;
                expected.push_back(hit);
            }
            reactive_batch([&] {
                for (int s : written) signals[s].set(static_cast<std::uint32_t>(random()));
            });
            for (int j = 0; j < kEffects; ++j)
                ASSERT_EQ(effects[j]->runs - before[j], expected[j] ? 1 : 0) << "step " << step << " effect " << j;
        }
    });
}

// Reads of one run split by untracked sections and by effects created in the
// middle of the run: every tracked read, before or after such a section,
// still counts for the running effect, and no untracked one does.
TEST(Edges, ReadsAroundUntrackedSectionsAndInnerEffectsKeepCounting) {
    on_fresh_thread([] {
        constexpr int kSignals = 8;
        constexpr int kEffects = 24;
        std::mt19937 random(5);
        std::vector<Signal<std::uint32_t>> signals;
        for (int i = 0; i < kSignals; ++i) signals.push_back(signal_new<std::uint32_t>(random()));

        struct Watched {
            int runs = 0;
            std::set<int> tracked;
        };
        std::vector<std::unique_ptr<Watched>> effects;
        for (int j = 0; j < kEffects; ++j) {
            auto w = std::make_unique<Watched>();
            Watched* raw = w.get();
            reactive_effect_new(
                [raw, j, &signals] {
                    raw->runs += 1;
                    raw->tracked.clear();
                    std::uint32_t seed = signals[j % kSignals].get();
                    raw->tracked.insert(j % kSignals);
                    for (int k = 0; k < 4; ++k) {
                        const int pick = static_cast<int>((seed >> (5 * k)) % kSignals);
                        switch ((seed >> (5 * k + 3)) % 3) {
                            case 0: break;
                            case 1: seed ^= untrack([&] { return signals[(pick + 1) % kSignals].get(); }); break;
                            default: reactive_effect_new([] {}, 0); break;
                        }
                        seed ^= signals[pick].get();
                        raw->tracked.insert(pick);
                    }
                },
                static_cast<std::uint8_t>(j % 2));
            effects.push_back(std::move(w));
        }

        for (int step = 0; step < 300; ++step) {
            const int s = static_cast<int>(random() % kSignals);
            std::vector<int> before;
            for (const auto& e : effects) before.push_back(e->runs);
            std::vector<bool> expected;
            for (const auto& e : effects) expected.push_back(e->tracked.count(s) > 0);
            reactive_batch([&] { signals[s].set(static_cast<std::uint32_t>(random())); });
            for (int j = 0; j < kEffects; ++j)
                ASSERT_EQ(effects[j]->runs - before[j], expected[j] ? 1 : 0) << "step " << step << " effect " << j;
        }
    });
}

// Many readers of one shared source leave and come back in random turns
// (each follows its own switch), so the source's reader list is left with
// gaps, compacted and grown. Every write to the source must rerun exactly the
// effects reading it, once each and oldest first; disposing the source at
// the end leaves the effects reading their own switches only.
TEST(Edges, ReadersThatLeaveAndComeBackAreRerunInCreationOrder) {
    on_fresh_thread([] {
        constexpr int kEffects = 70;
        std::mt19937 random(3);
        const OwnerKey source_owner = reactive_owner_new();
        auto shared = with_owner(source_owner, [] { return signal_new<std::uint32_t>(0); });
        std::vector<Signal<bool>> reads;
        std::vector<int> order;
        std::vector<int> runs(kEffects, 0);
        for (int j = 0; j < kEffects; ++j) {
            reads.push_back(signal_new(j % 3 == 0));
            reactive_effect_new(
                [&, j, read = reads.back()] {
                    runs[j] += 1;
                    order.push_back(j);
                    if (read.get()) shared.try_get();
                },
                0);
        }
        for (int step = 0; step < 200; ++step) {
            reactive_batch([&] {
                for (int t = 0; t < 1 + static_cast<int>(random() % 20); ++t) reads[random() % kEffects].toggle();
            });
            std::vector<int> expected;
            for (int j = 0; j < kEffects; ++j)
                if (reads[j].get_untracked()) expected.push_back(j);
            order.clear();
            reactive_batch([&] { shared.set(static_cast<std::uint32_t>(step + 1)); });
            ASSERT_EQ(order, expected) << "step " << step;
        }
        reactive_owner_dispose(source_owner);
        const std::vector<int> before = runs;
        reactive_batch([&] { reads[1].toggle(); });
        for (int j = 0; j < kEffects; ++j) EXPECT_EQ(runs[j] - before[j], j == 1 ? 1 : 0) << "effect " << j;
    });
}

}  // namespace
}  // namespace edges_test
