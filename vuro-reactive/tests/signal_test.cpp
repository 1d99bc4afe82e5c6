/*
 * Checks signals from creation to disposal: reads, writes, change notification, ownership and the
 * accessors built on them. Effects serve as probes, with a run counter that shows whether a write
 * notified and whether a read subscribed. Writes are visible to the next read at once, while
 * effects wait for a flush, so the tests flush before they look at a counter. Many tests use
 * reference counts of a shared pointer to see who still holds a value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "support.hpp"

namespace signal_test {
namespace {

using namespace vuro;
using rx_test::count_flush_requests;
using rx_test::disposed_text;
using rx_test::kWriteDuringRead;
using rx_test::on_fresh_thread;
using rx_test::stop_of;

// One template serves every value type: plain, owned and shared copies.
template <class T>
void round_trip(T first, T second) {
    // The type needs copying and equality. No flush comes between the write and the read after it,
    // so a set must take effect immediately.
    auto s = signal_new(first);
    EXPECT_EQ(s.get(), first);
    EXPECT_EQ(s.try_get(), std::optional<T>(first));
    EXPECT_EQ(s.get_untracked(), first);
    s.set(second);
    EXPECT_EQ(s.get(), second);
}

TEST(Signals, ValuesReadBackAsWritten) {
    on_fresh_thread([] {
        round_trip(true, false);
        round_trip(std::string("a"), std::string("b"));
        round_trip(std::vector<std::string>{"x"}, std::vector<std::string>{"y", "z"});
        round_trip(std::set<std::string>{"k"}, std::set<std::string>{});
        round_trip(std::optional<std::string>{}, std::optional<std::string>{"present"});
    });
}

TEST(Signals, CopiesAreIndependentAndSharedHandlesGainAReference) {
    on_fresh_thread([] {
        auto list = signal_new(std::vector<int>{1, 2});
        auto copy = list.get();
        copy.push_back(3);
        EXPECT_EQ(list.get().size(), 2u);
        auto shared = std::make_shared<int>(5);
        auto handle = signal_new(shared);
        // One reference is the test's, the other the signal's. A read by get adds a third for as
        // long as the copy lives.
        EXPECT_EQ(shared.use_count(), 2);
        {
            auto read = handle.get();
            EXPECT_EQ(shared.use_count(), 3);
        }
        EXPECT_EQ(shared.use_count(), 2);
    });
}

TEST(Signals, ReadsOfADisposedSignalStopOrAnswerNone) {
    on_fresh_thread([] {
        auto calls = count_flush_requests();
        const OwnerKey owner = reactive_owner_new();
        auto s = with_owner(owner, [] { return signal_new(std::string("v")); });
        // Taken before disposal, because the stop text names the place where the signal was made.
        const auto created = s.created_at();
        reactive_owner_dispose(owner);
        EXPECT_EQ(s.try_get(), std::nullopt);
        EXPECT_FALSE(s.try_with([](const std::string&) {}));
        // Passed explicitly so that the reported line can be compared with a known one; the two
        // statements need not share a line.
        const auto read_at = std::source_location::current();
        auto stop = stop_of([&] { s.get(read_at); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->message(), disposed_text(created));
        EXPECT_EQ(stop->location().line(), read_at.line());  // reported where the read was made
        auto untracked = stop_of([&] { s.get_untracked(); });
        ASSERT_TRUE(untracked);
        EXPECT_EQ(untracked->message(), disposed_text(created));
        // writes are ignored and release their argument
        const OwnerKey other = reactive_owner_new();
        auto holder = with_owner(other, [] { return signal_new(std::shared_ptr<int>()); });
        reactive_owner_dispose(other);
        // The write copies the pointer into its argument. A count of 1 afterwards shows that the
        // ignored write kept no copy.
        auto witness = std::make_shared<int>(0);
        holder.set(witness);
        EXPECT_EQ(witness.use_count(), 1);
        s.set("w");
        s.update([](std::string& v) { v += "!"; });
        // Covers the disposals and all three ignored writes: none of them asked for a flush.
        EXPECT_EQ(*calls, 0);
    });
}

TEST(Signals, AHandleOfAnotherTypeReadsAsDisposed) {
    on_fresh_thread([] {
        auto text = signal_new(std::string("t"));
        // Same key, other value type. Reading the stored string as an int would be undefined
        // behaviour, so the mismatch has to be detected and answered like a disposed signal.
        Signal<int> wrong(text.key(), text.created_at());
        EXPECT_EQ(wrong.try_get(), std::nullopt);
        auto stop = stop_of([&] { wrong.get(); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->message(), disposed_text(text.created_at()));
        int runs = 0;
        // Multiplying by 0 makes the read happen without changing the count, so the counter goes
        // up by exactly 1 per run.
        reactive_effect_new([&] { runs += 1 + 0 * wrong.try_get().value_or(0); }, 0);
        wrong.set(4);  // ignored: no change, nothing notified
        reactive_flush_now();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(text.get(), "t");
        text.set("u");  // the mismatched read still subscribed the effect
        reactive_flush_now();
        EXPECT_EQ(runs, 2);
    });
}

TEST(Signals, AWriteDuringAReadOfTheSameSignalStops) {
    on_fresh_thread([] {
        auto s = signal_new(1);
        auto other = signal_new(1);
        auto stop = stop_of([&] {
            s.with([&](const int& v) {
                // With the value 1 this is 1 + 1 = 2 * 1. Reads may overlap because none of them
                // changes the value the outer one refers to.
                EXPECT_EQ(s.get() + s.with([](const int& w) { return w; }), 2 * v);  // nested reads are fine
                other.set(v + 1);                                                    // so is another signal
                // The closure still holds a reference to the value, so this write stops and the
                // signal keeps 1, while the write to the other signal before it stands.
                s.set(v + 1);
            });
        });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->message(), kWriteDuringRead);
        EXPECT_EQ(s.get(), 1);
        EXPECT_EQ(other.get(), 2);
        s.set(3);
        EXPECT_EQ(s.get(), 3);
        // The read ends by a failure instead of a return. If that left the signal marked as being
        // read, the next write would stop too.
        EXPECT_TRUE(stop_of([&] { s.with([](const int&) { panic("inside"); }); }));
        s.set(4);  // the borrow was given back by the failed read
        EXPECT_EQ(s.get(), 4);
    });
}

TEST(Signals, AReaderKeepsTheValueAfterItsSignalIsDisposed) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        auto shared = std::make_shared<int>(9);
        auto s = with_owner(owner, [&] { return signal_new(shared); });
        // The closure gets a reference, not a copy, and then disposes the signal behind it. The
        // running read has to keep the cell alive, or the last dereference would use freed memory.
        const int seen = s.with([&](const std::shared_ptr<int>& v) {
            reactive_owner_dispose(owner);
            EXPECT_EQ(shared.use_count(), 2);  // still held by the cell under this read
            return *v;
        });
        EXPECT_EQ(seen, 9);
        // The cell's reference is released when the read ends, not later: only the test's own is
        // left.
        EXPECT_EQ(shared.use_count(), 1);
    });
}

// A small value is read from a copy; the read's borrow goes back to its own
// signal only, also when that signal went and a new one took its slot.
TEST(Signals, AReadOfASmallValueOutlivesItsSignalWithoutTouchingTheNextOne) {
    on_fresh_thread([] {
        const OwnerKey owner = reactive_owner_new();
        auto s = with_owner(owner, [] { return signal_new(7); });
        // Declared outside the read so that it can be written both during the read and after it
        // has ended.
        Signal<int> next;
        const int seen = s.with([&](const int& v) {
            reactive_owner_dispose(owner);
            next = signal_new(1);  // reuses the freed slot
            // The index is the same but the old handle still answers none at the end, so a key is
            // more than its index.
            EXPECT_EQ(next.key().index, s.key().index);
            // If the read in flight were recorded by slot index alone, this write would be taken
            // for one to the signal being read and would stop.
            next.set(2);  // no read of `next` is in flight
            return v;
        });
        EXPECT_EQ(seen, 7);
        // Writes once more after the old read has given back its borrow, which must not have
        // changed the state of the new signal.
        next.set(3);
        EXPECT_EQ(next.get(), 3);
        EXPECT_EQ(s.try_get(), std::nullopt);
    });
}

TEST(Signals, WriteKindsNotifyOnChangeOrAlways) {
    on_fresh_thread([] {
        auto calls = count_flush_requests();
        auto counter = signal_new(std::numeric_limits<std::uint64_t>::max());
        auto flag = signal_new(false);
        auto index = signal_new(std::size_t{0});
        auto text = signal_new(std::string("a"));
        auto ids = signal_new(std::unordered_set<std::uint64_t>{1});
        auto keys = signal_new(std::vector<std::string>{});
        auto number = signal_new(1.0);
        int runs = 0;
        // One effect reads all seven signals, so a notification from any of them shows as one more
        // run.
        reactive_effect_new(
            [&] {
                counter.get(), flag.get(), index.get(), text.get(), ids.get(), keys.get(), number.get();
                runs += 1;
            },
            0);
        // The rows share the signals and run in order: toggling back needs the toggle before it,
        // and the second NaN needs the first to be stored.
        struct Case {
            const char* what;
            std::function<void()> write;
            bool notifies;
        };
        const std::vector<Case> cases = {
            {"bump wraps", [&] { counter.bump(); }, true},
            {"toggle", [&] { flag.toggle(); }, true},
            {"toggle back", [&] { flag.toggle(); }, true},
            {"decrement at zero", [&] { index.decrement(); }, true},
            {"add wraps", [&] { index.add(std::numeric_limits<std::size_t>::max()); }, true},
            {"equal text", [&] { text.set_if_changed("a"); }, false},
            {"different text", [&] { text.set_if_changed("b"); }, true},
            {"insert present id", [&] { ids.update(tree_expanded_rows_set(1, true)); }, true},
            {"remove absent id", [&] { ids.update(tree_expanded_rows_set(7, false)); }, true},
            {"append", [&] { keys.update(string_list_append("k")); }, true},
            {"NaN is never equal", [&] { number.set_if_changed(std::nan("")); }, true},
            {"NaN again", [&] { number.set_if_changed(std::nan("")); }, true},
        };
        // Flushing after each write settles it before the next row. Otherwise two writes could
        // share one flush request and the differences would no longer belong to one row.
        for (const auto& c : cases) {
            const int before = runs;
            const int requests = *calls;
            c.write();
            reactive_flush_now();
            EXPECT_EQ(runs - before, c.notifies ? 1 : 0) << c.what;
            EXPECT_EQ(*calls - requests, c.notifies ? 1 : 0) << c.what;
        }
        // The counter started at the largest value, so adding one wraps to 0.
        EXPECT_EQ(counter.get(), 0u);
        EXPECT_FALSE(flag.get());
        // Shows that decrementing at zero stays at zero: 0 plus the maximum is the maximum, while
        // a wrapped decrement would have ended one below it.
        EXPECT_EQ(index.get(), std::numeric_limits<std::size_t>::max());
        EXPECT_EQ(text.get(), "b");
        // Both updates left the set as it was and still notified: update does not compare, only
        // set_if_changed does.
        EXPECT_EQ(ids.get(), (std::unordered_set<std::uint64_t>{1}));
        EXPECT_EQ(keys.get(), (std::vector<std::string>{"k"}));
    });
}

TEST(Signals, RootSignalsOutliveTheOwnerTheyWereMadeUnder) {
    on_fresh_thread([] {
        const OwnerKey view = reactive_owner_new();
        // Both are made under the same owner, so the only difference between them is the kind of
        // creation.
        auto [kept, local] = with_owner(view, [] { return std::pair(signal_new_root(1), signal_new(2)); });
        reactive_owner_dispose(view);
        EXPECT_EQ(kept.get(), 1);
        EXPECT_EQ(local.try_get(), std::nullopt);
    });
}

TEST(Accessors, ReadersWritersAndAccessorsForwardToTheSignal) {
    on_fresh_thread([] {
        auto s = signal_new(std::string("a"));
        auto read = signal_reader(s);
        auto write = signal_writer(s);
        write("b");
        EXPECT_EQ(read(), "b");
        auto accessor_signal = signal_accessor_new(s);
        // The signal around the accessor is created inside the library header, and its recorded
        // location says so.
        EXPECT_NE(std::string(accessor_signal.created_at().file_name()).find("accessor.hpp"), std::string::npos);
        int tracked_runs = 0;
        int untracked_runs = 0;
        reactive_effect_new([&] { accessor_signal.get().get(), tracked_runs += 1; }, 0);
        // The outer read is tracked and only the inner one is not. Writing through the accessor
        // changes the inner signal alone, so this effect does not run again.
        reactive_effect_new([&] { accessor_signal.get().get_untracked(), untracked_runs += 1; }, 0);
        accessor_signal.get().set("c");
        reactive_flush_now();
        EXPECT_EQ(s.get(), "c");
        EXPECT_EQ(tracked_runs, 2);
        EXPECT_EQ(untracked_runs, 1);
    });
}

}  // namespace
}  // namespace signal_test
