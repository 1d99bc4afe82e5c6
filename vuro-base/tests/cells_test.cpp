/*
 * Exercises the base library's holders of values and callables: a cell with borrow checks at run
 * time, a mutex that remembers a stop raised while it was held, shared and move-only functions,
 * and a box read by type. The tests take guards in inner scopes, because a guard's release is what
 * ends a borrow or unlocks the mutex. Refusals are read through stop_text, which turns a raised
 * stop into its message.
 */
#include <gtest/gtest.h>

#include <thread>

#include "vuro/base/callables.hpp"
#include "vuro/base/poison_mutex.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/testing/support.hpp"

namespace cells_test {
namespace {

using vuro::testing::stop_text;

TEST(RefCell, SharedBorrowsCoexistAndConflictWithExclusive) {
    vuro::RefCell<int> cell(7);
    {
        auto a = cell.borrow();
        auto b = cell.borrow();
        EXPECT_EQ(*a + *b, 14);
        // Both shared guards are still alive here. The throwing form and the try form must refuse
        // alike, one with a stop and the other with an empty optional.
        EXPECT_EQ(stop_text([&] { (void)cell.borrow_mut(); }), "RefCell already borrowed");
        EXPECT_FALSE(cell.try_borrow_mut().has_value());
    }
    {
        // Possible only because the block above released both shared borrows.
        auto w = cell.borrow_mut();
        *w = 9;
        EXPECT_EQ(stop_text([&] { (void)cell.borrow(); }), "RefCell already mutably borrowed");
        EXPECT_EQ(stop_text([&] { (void)cell.borrow_mut(); }), "RefCell already mutably borrowed");
        EXPECT_FALSE(cell.try_borrow().has_value());
    }
    EXPECT_FALSE(cell.is_borrowed());
    EXPECT_EQ(*cell.borrow(), 9);
}

TEST(RefCell, GuardReleasedDuringUnwind) {
    vuro::RefCell<int> cell(1);
    EXPECT_THROW(
        {
            auto w = cell.borrow_mut();
            vuro::panic("inside");
        },
        vuro::Panic);
    // A borrow left behind by the unwinding would make later exclusive borrows stop.
    EXPECT_FALSE(cell.is_borrowed());
}

TEST(PoisonMutex, StopWhileHeldPoisons) {
    vuro::PoisonMutex<int> m(0);
    { *m.lock_or_panic("store poisoned") = 5; }
    // An ordinary release must not poison; only the unwinding below sets the mark.
    EXPECT_FALSE(m.poisoned());
    EXPECT_THROW(
        {
            auto g = m.lock_or_panic("store poisoned");
            vuro::panic("boom");
        },
        vuro::Panic);
    EXPECT_TRUE(m.poisoned());
    EXPECT_EQ(stop_text([&] { (void)m.lock_or_panic("store poisoned"); }), "store poisoned");
    // The mark can be ignored, and the lock was released after the refusal.
    EXPECT_EQ(*m.lock_ignoring_poison(), 5);
}

TEST(PoisonMutex, GuardsAcrossThreads) {
    vuro::PoisonMutex<int> m(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The temporary guard lives to the end of the full expression, so the read, the
            // addition and the write share one lock and no count is lost: 4 × 1000 = 4000.
            for (int i = 0; i < 1000; ++i) *m.lock_ignoring_poison() += 1;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(*m.lock_ignoring_poison(), 4000);
}

TEST(Callables, SharedFnComparesByIdentity) {
    int calls = 0;
    vuro::SharedFn<void()> a = [&] { ++calls; };
    vuro::SharedFn<void()> copy = a;
    // The same body as the first, yet a separate object, so it must compare unequal.
    vuro::SharedFn<void()> other = [&] { ++calls; };
    copy();
    a();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(a == copy);
    EXPECT_FALSE(a == other);
    EXPECT_FALSE(vuro::SharedFn<void()>{});

    // The captured unique_ptr makes this lambda move-only, which std::function would not accept.
    vuro::OnceFn<int(int)> once = [p = std::make_unique<int>(3)](int x) { return *p + x; };
    EXPECT_EQ(once(4), 7);
}

TEST(AnyBox, ReadsOnlyAsItsOwnType) {
    vuro::AnyBox box(std::string("hi"));
    ASSERT_NE(box.get<std::string>(), nullptr);
    EXPECT_EQ(*box.get<std::string>(), "hi");
    EXPECT_EQ(box.get<int>(), nullptr);
    EXPECT_TRUE(box.key() == vuro::type_key<std::string>());
    EXPECT_FALSE(vuro::type_key<int>() == vuro::type_key<long>());
    EXPECT_EQ(vuro::type_key<int>().name(), "int");
    auto made = vuro::AnyBox::make<std::vector<int>>(3, 1);
    // Three elements show that the arguments work as vector(3, 1), three ones; braces would give
    // the two elements 3 and 1.
    EXPECT_EQ(made.get<std::vector<int>>()->size(), 3u);
}

}  // namespace
}  // namespace cells_test
