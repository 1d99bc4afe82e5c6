/*
 * Exercises state that lives as long as the process: the pending URL slot, its arrival callback,
 * the failure hook and the list of placeholder kinds already announced. Nothing resets this state
 * between tests, so the slot tests empty it first and the placeholder test needs kind names that
 * were not announced before. Once registered, the arrival callback takes URLs out of the slot, so
 * a test that expects one to stay there has to run earlier.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vuro/base/log.hpp"
#include "vuro/spec/pending_url.hpp"
#include "vuro/spec/placeholder.hpp"

namespace vuro {
namespace process_slots_test {
namespace {

TEST(PendingUrl, SlotKeepsTheLatestUntilTaken) {
    spec_take_pending_url();
    spec_set_pending_url("a");
    spec_set_pending_url("b");
    // An empty URL is ignored, so "b" stays; peeking leaves it in the slot and the first take
    // removes it.
    spec_set_pending_url("");
    EXPECT_EQ(spec_peek_pending_url(), "b");
    EXPECT_EQ(spec_take_pending_url(), "b");
    EXPECT_EQ(spec_take_pending_url(), std::nullopt);
    EXPECT_EQ(spec_peek_pending_url(), std::nullopt);
}

TEST(PendingUrl, NormalizingDropsEverythingUpToTheFirstSchemeSeparator) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"pellix://settings/about", "settings/about"},
        {"settings/about", "settings/about"},
        {"a://b://c", "b://c"},
        {"://", ""},
        {"", ""},
        {"http:/one-slash", "http:/one-slash"},
    };
    for (const auto& [url, normalized] : cases) EXPECT_EQ(spec_url_normalize(url), normalized) << url;
}

// The arrival callback is process-wide and set once, so its whole story is told here.
TEST(PendingUrl, ArrivalCallbackIsSetOnceAndRunsOutsideTheLock) {
    spec_take_pending_url();
    spec_set_pending_url("early");  // no callback yet: waits unannounced
    EXPECT_EQ(spec_peek_pending_url(), "early");

    // Static, because the callback stays registered after the test returns and must not refer to
    // dead locals.
    static std::atomic<int> first_calls{0};
    static std::atomic<int> second_calls{0};
    static std::optional<std::string> taken;
    spec_url_callback_set([] {
        ++first_calls;
        taken = spec_take_pending_url();  // would deadlock if called under the lock
    });
    spec_url_callback_set([] { ++second_calls; });
    // Registering does not announce "early", which was already waiting.
    EXPECT_EQ(first_calls, 0);

    spec_set_pending_url("x");
    EXPECT_EQ(first_calls, 1);
    EXPECT_EQ(taken, "x");
    spec_set_pending_url("");
    EXPECT_EQ(first_calls, 1);

    std::thread other([] { spec_set_pending_url("from another thread"); });
    // The join orders the other thread's write to the plain optional before the read below.
    other.join();
    EXPECT_EQ(first_calls, 2);
    EXPECT_EQ(taken, "from another thread");
    EXPECT_EQ(second_calls, 0);
}

TEST(FailureHook, FirstSettingStays) {
    static int which = 0;
    spec_set_failure_hook([] { which = 1; });
    spec_set_failure_hook([] { which = 2; });
    const auto* hook = spec_failure_hook();
    ASSERT_NE(hook, nullptr);
    (*hook)();
    EXPECT_EQ(which, 1);
}

TEST(Placeholder, EachKindIsAnnouncedOnce) {
    LogCapture capture;
    spec_warn_missing_renderer("test.kind_b", "xaml");
    // The kind alone decides whether a warning is new, so another platform name adds no record:
    // three calls, two records.
    spec_warn_missing_renderer("test.kind_b", "other");
    spec_warn_missing_renderer("test.kind_a", "xaml");
    ASSERT_EQ(capture.records().size(), 2u);
    EXPECT_EQ(capture.records()[0].level, Level::Warn);
    EXPECT_EQ(capture.records()[0].target, "vuro_spec::placeholder");
    EXPECT_EQ(capture.records()[0].message,
              "no renderer for piece kind \"test.kind_b\" on xaml \u2014 is the piece's xaml feature enabled? "
              "(rendering a placeholder)");

    const auto kinds = spec_placeholder_kinds();
    const auto a = std::find(kinds.begin(), kinds.end(), "test.kind_a");
    const auto b = std::find(kinds.begin(), kinds.end(), "test.kind_b");
    ASSERT_NE(a, kinds.end());
    // Kind b was announced first yet stands right after a, so the list is sorted and holds each of
    // the two once.
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
}

}  // namespace
}  // namespace process_slots_test
}  // namespace vuro
