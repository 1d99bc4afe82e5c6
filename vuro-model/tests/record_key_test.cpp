/*
 * Turns ids and texts into record keys and back, and checks which values share a key. Most tests
 * build their own KeyInterner, so indexes start at zero and can be compared exactly. Those that
 * call store_key_intern use process-wide state and rely on the key's bit and on round trips
 * instead. The last test poisons a private table through a probe that reaches its lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"
#include "vuro/model/record_key.hpp"

namespace vuro {

// Holds the interner's lock while a stop unwinds, as a failing insertion would.
struct KeyInternerProbe {
    // The panic unwinds through the live guard `table`, and that poisons the lock. The catch must
    // stay inside the thread function, because an exception that leaves it ends the process. After
    // join() the lock is already poisoned for the caller.
    static void stop_while_locked(KeyInterner& interner) {
        std::thread([&] {
            try {
                auto table = interner.table_.lock_or_panic(kKeyInternerPoisoned);
                panic("allocation failed");
            } catch (const Panic&) {}
        }).join();
    }
};

}  // namespace vuro

namespace record_key_test {
namespace {

using namespace vuro;
using model_test::stop_text;

// Key of table index 0. The bit marks a key as an index and the index is added to it, so the third
// new value gets kFirst + 2.
constexpr RecordKey kFirst = kRecordKeyInternedBit;

TEST(KeyInterner, IssuesIndexesInFirstInternOrderAndReusesThemForEqualValues) {
    KeyInterner interner;
    static constexpr char kStatic[] = "site";
    static constexpr char kOtherStatic[] = "site";  // same content, other address
    const std::string_view a(kStatic, 4);
    const std::string_view b(kOtherStatic, 4);

    EXPECT_EQ(interner.intern(Id128{1, 2}), kFirst);
    EXPECT_EQ(interner.intern(SharedText::of("site")), kFirst + 1);
    EXPECT_EQ(interner.intern(Id128{1, 2}), kFirst);
    // Shared texts compare by content, also as different objects.
    EXPECT_EQ(interner.intern(SharedText::of("site")), kFirst + 1);
    // Static texts compare by identity; a static and a shared text never meet.
    EXPECT_EQ(interner.intern(StaticText{a}), kFirst + 2);
    EXPECT_EQ(interner.intern(StaticText{a}), kFirst + 2);
    EXPECT_EQ(interner.intern(StaticText{b}), kFirst + 3);
    // Length is part of a static text's identity: same address as `a`, but three characters
    // instead of four, so it gets a new entry.
    EXPECT_EQ(interner.intern(StaticText{a.substr(0, 3)}), kFirst + 4);
}

TEST(KeyInterner, ResolvesIssuedKeysAndAnswersNoneBeyondTheTable) {
    KeyInterner interner;
    const auto shared = SharedText::of("https://example.test/");
    const RecordKey id = interner.intern(Id128{0x0102, 0x0304});
    const RecordKey text = interner.intern(shared);

    ASSERT_EQ(interner.resolve(id), RecordKeyValue(Id128{0x0102, 0x0304}));
    auto resolved = interner.resolve(text);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(std::get<SharedText>(*resolved).text, shared.text) << "a new reference to the same text";
    // Two entries occupy indexes 0 and 1, so index 2 is the first beyond the table.
    EXPECT_EQ(interner.resolve(kFirst + 2), std::nullopt);
}

TEST(KeyInterner, IntegersPassThroughUntouched) {
    EXPECT_EQ(store_key_intern(RecordKeyValue(std::uint64_t{42})), 42u);
    EXPECT_EQ(store_key_resolve(42), RecordKeyValue(std::uint64_t{42}));
    // Callers keep integers below 2^63; one above comes back unchanged and then reads as an index.
    EXPECT_EQ(store_key_intern(RecordKeyValue(kFirst + 5)), kFirst + 5);
}

TEST(KeyInterner, ProcessWideKeysRoundTripAcrossThreads) {
    const RecordKey key = store_key_intern(SharedText::of("process-wide-key"));
    EXPECT_NE(key & kRecordKeyInternedBit, 0u);
    RecordKey seen = 0;
    // join() orders the write to `seen` before the reads below, so a plain variable is enough.
    std::thread([&] { seen = store_key_intern(SharedText::of("process-wide-key")); }).join();
    EXPECT_EQ(seen, key);
    EXPECT_EQ(store_key_resolve(key), RecordKeyValue(SharedText::of("process-wide-key")));
}

TEST(KeyInterner, ConcurrentInternsOfOneNewValueMakeOneEntry) {
    KeyInterner interner;
    std::atomic<bool> go{false};
    std::vector<RecordKey> keys(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Threads spin until the flag is set, so that their interns overlap. Each writes only its
        // own element of a vector that is no longer resized.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            keys[i] = interner.intern(Id128{7, 7});
        });
    }
    go.store(true);
    for (auto& t : threads) t.join();
    for (RecordKey k : keys) EXPECT_EQ(k, kFirst);
    // A second entry from a lost race would sit at index 1, even if the returned keys agreed.
    EXPECT_EQ(interner.resolve(kFirst + 1), std::nullopt);
}

TEST(KeyInterner, APoisonedLockStopsEveryLaterUseOfInternedKeys) {
    KeyInterner interner;
    const RecordKey key = interner.intern(Id128{1, 1});
    KeyInternerProbe::stop_while_locked(interner);

    EXPECT_EQ(stop_text([&] { interner.intern(Id128{2, 2}); }), "key interner poisoned");
    // This value is already in the table, yet a hit does not get round the poisoned lock.
    EXPECT_EQ(stop_text([&] { interner.intern(Id128{1, 1}); }), "key interner poisoned");
    EXPECT_EQ(stop_text([&] { interner.resolve(key); }), "key interner poisoned");
}

}  // namespace
}  // namespace record_key_test
