/*
 * Checks how a thread name is fitted into the 15 bytes Linux allows, first on the function alone
 * and then on a running detached thread.
 */
#include "vuro/async/thread.hpp"

#include <gtest/gtest.h>

#include <future>

namespace vuro {
namespace thread_test {
namespace {

TEST(ThreadName, LongNamesAreShortenedByOneRule) {
    struct Case {
        const char* name;
        const char* os_name;
    };
    // "vuro-persistence" has 16 bytes, so its prefix shrinks to "v-", giving 13; the automation
    // name is still too long after that and is cut at 15. In the last case a cut at 15 would split
    // the two-byte é, so 14 bytes remain.
    const Case cases[] = {
        {"vuro-blocking", "vuro-blocking"},
        {"vuro-timers", "vuro-timers"},
        {"exactly-15-byte", "exactly-15-byte"},
        {"vuro-persistence", "v-persistence"},
        {"vuro-automation-memory-watch", "v-automation-me"},
        {"some-other-long-thread", "some-other-long"},
        {"abcdefghijklmn\xC3\xA9z", "abcdefghijklmn"},  // é straddles the cut
    };
    for (const Case& c : cases) EXPECT_EQ(os_thread_name(c.name), c.os_name) << c.name;
}

TEST(ThreadName, DetachedThreadNamesItself) {
    std::promise<std::string> seen;
    auto future = seen.get_future();
    ASSERT_TRUE(spawn_detached_thread("vuro-persistence", kBackgroundStackSize,
                                      [&seen] { seen.set_value(current_thread_name()); }));
    EXPECT_EQ(future.get(), "v-persistence");
}

}  // namespace
}  // namespace thread_test
}  // namespace vuro
