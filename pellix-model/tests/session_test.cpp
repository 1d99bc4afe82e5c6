#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pellix/model/session.hpp"
#include "pellix/model/tab_helpers.hpp"

namespace session_test {
namespace {

using pellix::ClosedTab;
using pellix::SavedTab;
using pellix::Session;

TEST(Session, WritesCompactJsonInDeclaredKeyOrder) {
    const Session session{{{"https://a.com/", "A \"quoted\"\n\u00e9", 1700000000000}, {"about:blank", "", -5}}, 1};
    EXPECT_EQ(pellix::addr_session_to_json(session),
              R"({"tabs":[{"url":"https://a.com/","title":"A \"quoted\"\n)"
              "\u00e9"
              R"(","viewed":1700000000000},{"url":"about:blank","title":"","viewed":-5}],"selected":1})");
    EXPECT_EQ(pellix::addr_session_to_json(Session{}), R"({"tabs":[],"selected":0})");
}

TEST(Session, RoundTrips) {
    const Session sessions[] = {
        {},
        {{{"https://a.com/x?y#z", "T\u00ed\ttle", 1}}, 0},
        {{{"u1", "", 0},
          {"u2", "t", std::numeric_limits<std::int64_t>::min()},
          {"u3", "\x01\x7f", std::numeric_limits<std::int64_t>::max()}},
         2},
    };
    for (const Session& session : sessions) {
        EXPECT_EQ(pellix::addr_session_from_json(pellix::addr_session_to_json(session)), session);
    }
}

TEST(Session, ReadsBothRecordFormsDefaultsAndUnknownKeys) {
    EXPECT_EQ(pellix::addr_session_from_json(R"( {"selected":1,"tabs":[{"url":"a"},{"viewed":7,"url":"b","x":[{}]}],
                                                  "future":{"a":null}} )"),
              (Session{{{"a", "", 0}, {"b", "", 7}}, 1}));
    EXPECT_EQ(pellix::addr_session_from_json(R"([[["a","t",3],["b"]],1])"),
              (Session{{{"a", "t", 3}, {"b", "", 0}}, 1}));
    EXPECT_EQ(pellix::addr_session_from_json(R"([[{"url":"a"}]])"), (Session{{{"a", "", 0}}, 0}));
    // The selection is clamped to the last tab.
    EXPECT_EQ(pellix::addr_session_from_json(R"({"tabs":[{"url":"a"},{"url":"b"}],"selected":9})").selected, 1u);
    EXPECT_EQ(pellix::addr_session_from_json(R"({"tabs":[],"selected":9})").selected, 0u);
}

TEST(Session, UnreadableTextIsTheEmptySession) {
    const char* unreadable[] = {
        "",
        "   ",
        "not json",
        "[]",
        R"([[],1,2])",
        R"([[["a","t",1,2]]])",
        R"({"selected":0})",
        R"({"tabs":[{"title":"x"}]})",
        R"({"tabs":[{"url":"a"}]} x)",
        R"({"tabs":[{"url":"a"}]}{})",
        R"({"tabs":[],"tabs":[]})",
        R"({"tabs":[{"url":"a","url":"b"}]})",
        R"({"tabs":[],"extra":1,"extra":2})",
        R"({"tabs":[{"url":"a","viewed":"5"}]})",
        R"({"tabs":[{"url":"a","viewed":1.5}]})",
        R"({"tabs":[{"url":"a","viewed":9223372036854775808}]})",
        R"({"tabs":[],"selected":-1})",
        R"({"tabs":[],"selected":0.0})",
        R"({"tabs":[{"url":null}]})",
        R"({"tabs":[{"url":"a","title":null}]})",
        R"({"tabs":{}})",
        R"({"tabs":["a"]})",
        "{\"tabs\":[{\"url\":\"\xff\"}]}",
    };
    for (const char* text : unreadable) EXPECT_EQ(pellix::addr_session_from_json(text), Session{}) << text;

    std::string deep = R"({"tabs":[],"x":)" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_EQ(pellix::addr_session_from_json(deep), Session{});
    std::string fine = R"({"tabs":[],"x":)" + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_EQ(pellix::addr_session_from_json(fine), Session{});
    std::string fine_with_tab = R"({"tabs":[{"url":"a"}],"x":)" + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_EQ(pellix::addr_session_from_json(fine_with_tab).tabs.size(), 1u);
}

TEST(Session, DropStaleTabs) {
    constexpr std::int64_t kDay = 86'400'000;
    constexpr std::int64_t kNow = 100 * kDay;
    const auto pruned = [](Session session, std::int64_t max_age) {
        pellix::addr_session_drop_stale_tabs(session, kNow, max_age);
        return session;
    };
    const SavedTab never{"never", "", 0};
    const SavedTab old{"old", "", kNow - 10 * kDay};
    const SavedTab edge{"edge", "", kNow - 2 * kDay};
    const SavedTab fresh{"fresh", "", kNow - 1};
    const SavedTab old_selected{"old-selected", "", kNow - 50 * kDay};

    EXPECT_EQ(pruned({{old, never, edge, old_selected, fresh}, 3}, 2 * kDay),
              (Session{{never, edge, old_selected, fresh}, 2}));
    EXPECT_EQ(pruned({{old, old, old_selected, old}, 2}, kDay), (Session{{old_selected}, 0}));
    EXPECT_EQ(pruned({{old, old}, 5}, kDay), (Session{{}, 0}));
    EXPECT_EQ(pruned({{old, fresh}, 7}, kDay), (Session{{fresh}, 0}));
    // The age saturates instead of wrapping around.
    const SavedTab ancient{"ancient", "", 1};
    Session session{{ancient, fresh}, 1};
    pellix::addr_session_drop_stale_tabs(session, std::numeric_limits<std::int64_t>::max(), kDay);
    EXPECT_EQ(session, (Session{{fresh}, 0}));
}

TEST(TabHelpers, ClosedTabStack) {
    std::vector<ClosedTab> stack;
    EXPECT_FALSE(pellix::addr_closed_tabs_push(stack, {"https://a.com/", "A", 0}, true));
    EXPECT_FALSE(pellix::addr_closed_tabs_push(stack, {"about:blank", "", 0}, false));
    EXPECT_FALSE(pellix::addr_closed_tabs_push(stack, {"", "", 0}, false));
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(pellix::addr_closed_tabs_pop(stack, 0), std::nullopt);

    for (std::size_t i = 0; i < 26; ++i) {
        EXPECT_TRUE(pellix::addr_closed_tabs_push(stack, {"https://a.com/" + std::to_string(i), "", i}, false));
    }
    ASSERT_EQ(stack.size(), 25u);
    EXPECT_EQ(stack.front().index, 1u);
    EXPECT_EQ(pellix::addr_closed_tabs_pop(stack, 0)->index, 25u);
    EXPECT_EQ(pellix::addr_closed_tabs_pop(stack, 2)->index, 22u);
    EXPECT_EQ(pellix::addr_closed_tabs_pop(stack, 23), std::nullopt);
    EXPECT_EQ(stack.size(), 23u);
    pellix::addr_closed_tabs_clear(stack);
    EXPECT_TRUE(stack.empty());
}

TEST(TabHelpers, ProgressNeverGoesBackwardsDuringALoad) {
    std::optional<double> progress = pellix::addr_next_progress(std::nullopt, true, 0.0);
    EXPECT_EQ(progress, 0.1);
    for (double report : {0.05, 0.5, 0.3}) {
        progress = pellix::addr_next_progress(progress, true, report);
        EXPECT_EQ(progress, std::max(0.1, report == 0.3 ? 0.5 : report));
    }
    EXPECT_EQ(pellix::addr_next_progress(progress, true, 7.0), 1.0);
    EXPECT_EQ(pellix::addr_next_progress(std::nullopt, true, 0.4), 0.4);
    EXPECT_EQ(pellix::addr_next_progress(std::nullopt, true, std::nan("")), 0.1);
    EXPECT_EQ(pellix::addr_next_progress(0.2, true, -std::numeric_limits<double>::infinity()), 0.2);
    EXPECT_EQ(pellix::addr_next_progress(0.7, false, 0.9), std::nullopt);
}

TEST(TabHelpers, ByteSizes) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {999, "999 bytes"},
        {1'000, "1.0 KB"},
        {9'949, "9.9 KB"},
        {9'950, "10 KB"},
        {999'499, "999 KB"},
        {999'500, "1.0 MB"},
        {1'500'000'000, "1.5 GB"},
        {1'000'000'000'000, "1.0 TB"},
        {1'000'000'000'000'000, "1000 TB"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(pellix::addr_format_byte_size(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace session_test
