/*
 * Checks the lifetime rules of per-thread state, of cells that are filled once, and of per-thread
 * hash keys. Tests that depend on creation or destruction do their work in a short-lived thread
 * and join it before looking at the results, because the join is what guarantees that the thread's
 * destructors have run and that its writes can be read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "vuro/base/thread_local.hpp"

namespace thread_local_test {
namespace {

struct Registry {
    std::vector<int> items;
};
struct RegistryTag {};
using RegistryState = vuro::ThreadLocal<Registry, RegistryTag>;

TEST(ThreadLocal, EachThreadHasItsOwnState) {
    RegistryState::get().items.push_back(1);
    // Starts at a size the other thread cannot report, so that 0 proves its lambda ran.
    std::size_t seen_on_other = 99;
    std::thread([&] { seen_on_other = RegistryState::get().items.size(); }).join();
    EXPECT_EQ(seen_on_other, 0u);
    EXPECT_EQ(RegistryState::get().items.size(), 1u);
}

std::atomic<int> g_destroyed{0};
struct Counted {
    ~Counted() { g_destroyed += 1; }
};
struct CountedTag {};

TEST(ThreadLocal, DestroyedOnceAtThreadExit) {
    g_destroyed = 0;
    vuro::LocalState after{};
    std::thread([&] {
        (void)vuro::ThreadLocal<Counted, CountedTag>::get();
        (void)vuro::ThreadLocal<Counted, CountedTag>::get();
        after = vuro::ThreadLocal<Counted, CountedTag>::state();
    }).join();
    EXPECT_EQ(after, vuro::LocalState::Alive);
    EXPECT_EQ(g_destroyed.load(), 1);
}

struct Reentrant {
    int depth = 0;
};
struct ReentrantTag {};
using ReentrantState = vuro::ThreadLocal<Reentrant, ReentrantTag>;

TEST(ThreadLocal, ReentrantCreationKeepsTheOuterValue) {
    std::thread([] {
        auto& outer = ReentrantState::get_or_init([] {
            // Building the default reaches the same state: the inner value is made
            // first, then replaced by the outer one.
            ReentrantState::get_or_init([] { return Reentrant{1}; });
            return Reentrant{2};
        });
        EXPECT_EQ(outer.depth, 2);
    }).join();
}

struct Late {
    ~Late();
};
struct LateTag {};
struct Probe {};
struct ProbeTag {};
std::string g_late_message;
// The exception has to be caught in here: a destructor is noexcept by default, so letting it
// escape would end the program. The message goes to a global, which outlives the thread.
Late::~Late() {
    try {
        (void)vuro::ThreadLocal<Late, LateTag>::get();
    } catch (const vuro::Panic& p) {
        g_late_message = p.message();
    }
}

TEST(ThreadLocal, AccessDuringDestructionStops) {
    std::thread([] { (void)vuro::ThreadLocal<Late, LateTag>::get(); }).join();
    EXPECT_EQ(g_late_message, vuro::kThreadLocalAccessError);
}

TEST(OnceCell, ReentrantInitStops) {
    vuro::OnceCell<int> cell;
    EXPECT_EQ(cell.get_or_init([] { return 4; }), 4);
    EXPECT_EQ(cell.get_or_init([] { return 5; }), 4);
    vuro::OnceCell<int> again;
    try {
        // The outer initialiser asks the same cell for its value while that value is still being
        // made; a Panic is expected instead of the sum 2.
        again.get_or_init([&] { return again.get_or_init([] { return 1; }) + 1; });
        FAIL();
    } catch (const vuro::Panic& p) {
        EXPECT_EQ(p.message(), "reentrant init");
    }
}

TEST(HashKeys, SuccessiveMapsDiffer) {
    auto a = vuro::next_thread_hash_keys();
    auto b = vuro::next_thread_hash_keys();
    EXPECT_EQ(b.k0, a.k0 + 1);
    EXPECT_EQ(b.k1, a.k1);
}

}  // namespace
}  // namespace thread_local_test
