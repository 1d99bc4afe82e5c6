#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pellix/model/history.hpp"

namespace history_test {
namespace {

using pellix::HistoryClearPeriod;
using pellix::HistoryDateGroup;
using Kind = HistoryDateGroup::Kind;
using Words = std::vector<std::string>;

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kMinute = 60'000;

TEST(History, ClearCutoffs) {
    const std::int64_t now = kDay * 20'000 + 5'000;
    EXPECT_EQ(pellix::addr_history_cutoff(HistoryClearPeriod::Today, now, 0), kDay * 20'000);
    EXPECT_EQ(pellix::addr_history_cutoff(HistoryClearPeriod::TodayAndYesterday, now, 0), kDay * 19'999);
    EXPECT_EQ(pellix::addr_history_cutoff(HistoryClearPeriod::Everything, now, 0), std::nullopt);
    EXPECT_EQ(pellix::addr_history_cutoff(static_cast<HistoryClearPeriod>(7), now, 0), now);
    for (std::int64_t offset : {-36'000, 0, 3'600, 50'400}) {
        EXPECT_EQ(pellix::addr_history_cutoff(HistoryClearPeriod::LastHour, now, offset), now - kHour);
    }
    // One hour ahead of UTC, 23:30 UTC is already the next local date.
    const std::int64_t late = kDay * 20'000 + 23 * kHour + 30 * kMinute;
    EXPECT_EQ(pellix::addr_history_cutoff(HistoryClearPeriod::Today, late, 3'600), kDay * 20'000 + 23 * kHour);
    EXPECT_EQ(pellix::addr_history_cutoff(HistoryClearPeriod::Today, -1, 0), -kDay);
}

TEST(History, DateGroups) {
    const std::int64_t midnight = kDay * 20'000 - 3'600'000;  // local midnight at +1 h
    const std::int64_t offset = 3'600;
    const std::int64_t visit = midnight - kMinute;
    EXPECT_EQ(pellix::addr_history_date_group(visit, midnight + kMinute, offset),
              (HistoryDateGroup{Kind::Yesterday, 0}));
    EXPECT_EQ(pellix::addr_history_date_group(visit, visit + kMinute / 2, offset), (HistoryDateGroup{Kind::Today, 0}));
    EXPECT_EQ(pellix::addr_history_date_group(visit + kDay, visit, offset), (HistoryDateGroup{Kind::Today, 0}));
    const std::int64_t visit_date = pellix::addr_local_date_number(visit, offset);
    EXPECT_EQ(pellix::addr_history_date_group(visit, midnight + 6 * kDay + kMinute, offset),
              (HistoryDateGroup{Kind::Older, visit_date}));
    EXPECT_EQ(pellix::addr_history_date_group(visit, midnight + 5 * kDay, offset).kind, Kind::Weekday);

    // 1970-01-01 (date 0) was a Thursday.
    const auto weekday_of = [](std::int64_t date) {
        return pellix::addr_history_date_group(date * kDay, (date + 3) * kDay, 0).payload;
    };
    EXPECT_EQ(weekday_of(0), 3);
    EXPECT_EQ(weekday_of(-1), 2);
    EXPECT_EQ(weekday_of(4), 0);
    EXPECT_EQ(weekday_of(-7), 3);
    EXPECT_EQ(pellix::addr_local_date_number(-1, 0), -1);
    EXPECT_EQ(pellix::addr_local_date_number(0, -1), -1);
}

TEST(History, VisitRecords) {
    const auto visit = pellix::addr_history_visit("https://a.com/x#frag", "  Title \n", true, false);
    ASSERT_TRUE(visit.has_value());
    EXPECT_EQ(*visit, (pellix::HistoryVisit{"https://a.com/x", "Title", true}));
    EXPECT_EQ(pellix::addr_history_visit("https://a.com/", "   ", false, false)->title, std::nullopt);
    EXPECT_EQ(pellix::addr_history_visit("http://ann:secret@a.com:8080/x#f", "t", true, false)->url,
              "http://a.com:8080/x");
    EXPECT_EQ(pellix::addr_history_visit("https://ann@a.com/", "t", true, false)->url, "https://a.com/");
    EXPECT_EQ(pellix::addr_history_visit("about:blank", "t", false, false), std::nullopt);
    EXPECT_EQ(pellix::addr_history_visit("data:text/html,x", "t", false, false), std::nullopt);
    EXPECT_EQ(pellix::addr_history_visit("https://a.com/", "t", false, true), std::nullopt);
    EXPECT_TRUE(pellix::addr_records_history("file:///tmp/a.html", false));
    EXPECT_FALSE(pellix::addr_records_history("https://a.com/", true));
    EXPECT_FALSE(pellix::addr_records_history("about:blank", false));
}

TEST(History, QueryTextHelpers) {
    struct Shortened {
        const char* earlier;
        const char* now;
        bool not_shortened;
    };
    const Shortened edits[] = {
        {"exa", "exam", true}, {"exa", "exa", false}, {"exa", "ex", false},
        {"exa", "eya", true},  {"exa", "", false},    {"", "e", true},
    };
    for (const Shortened& e : edits) {
        EXPECT_EQ(pellix::addr_query_not_shortened(e.earlier, e.now), e.not_shortened) << e.earlier << " -> " << e.now;
    }

    const std::pair<const char*, const char*> wrapped[] = {
        {"https://example.com/a/\nb", "https://example.com/a/b"},
        {"  news.\r\n   example \n", "  news.example"},
        {"\n\nsearch  two words\u2028", "search  two words"},
        {"a\u00a0\u2029\tb c", "ab c"},
        {"one line  ", "one line  "},
        {"\xc3\xa4\n\xc3\xb6", "\xc3\xa4\xc3\xb6"},
        {"", ""},
    };
    for (const auto& [text, joined] : wrapped) EXPECT_EQ(pellix::addr_join_lines(text), joined) << text;

    EXPECT_EQ(pellix::addr_query_words("  https://www.Example.COM  news "), (Words{"Example.COM", "news"}));
    EXPECT_EQ(pellix::addr_query_words("http://"), Words{});
    EXPECT_EQ(pellix::addr_query_words("https://http://x"), (Words{"x"}));
    EXPECT_EQ(pellix::addr_query_words("www.www.a\u3000b\u00a0\u00a0c"), (Words{"a", "b", "c"}));
    EXPECT_EQ(pellix::addr_query_words("http://https://x"), (Words{"https://x"}));
    EXPECT_EQ(pellix::addr_query_words(""), Words{});
}

}  // namespace
}  // namespace history_test
