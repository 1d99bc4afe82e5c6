#include "library_pane/library_search.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "library/history_groups.hpp"
#include "library/history_search.hpp"
#include "vuro/testing/support.hpp"

namespace pellix {
namespace library_search_test {
namespace {

std::vector<std::string> titles(const std::vector<Bookmark>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.title);
    return out;
}

std::vector<Bookmark> marks() {
    return {Bookmark{1, "https://recipes.example/soup", "Soupe À L'OIGNON", 0, 0},
            Bookmark{2, "https://two words.example/", "Plain", 1, 0},
            Bookmark{3, "https://news.example/", "Morning Paper", 2, 0},
            Bookmark{4, "https://greek.example/", "ΟΔΟΣ", 3, 0}};
}

TEST(LibrarySearch, BookmarksMatchTitleOrElseAddressAfterLowerCasing) {
    struct Case {
        std::string typed;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"", {"Soupe À L'OIGNON", "Plain", "Morning Paper", "ΟΔΟΣ"}},
        {"SOUPE À", {"Soupe À L'OIGNON"}},                      // capital accented letters
        {"news.example", {"Morning Paper"}},                    // only the address matches
        {" ", {"Soupe À L'OIGNON", "Plain", "Morning Paper"}},  // a space is not trimmed
        {"οδος", {"ΟΔΟΣ"}},                                     // final sigma
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(render_filter_by_lowercase_query(marks(), library_bookmark_query(c.typed))), c.kept)
            << "query \"" << c.typed << "\"";
    }
    EXPECT_TRUE(render_filter_by_lowercase_query({}, "x").empty());
}

TEST(LibrarySearch, DownloadsMatchByNameOnlyWithTheQueryTrimmed) {
    const std::vector<Download> all = {Download{1, "Report.PDF", "https://files.example/r", "", 0, {}, DownloadDone{}},
                                       Download{2, "photo.png", "https://report.example/p", "", 0, {}, DownloadDone{}}};
    const auto names = [&](std::string_view typed) {
        std::vector<Download> rows = all;
        const std::string query = library_download_query(typed);
        if (!query.empty()) render_retain_downloads_by_name(rows, query);
        std::vector<std::string> out;
        for (const auto& d : rows) out.push_back(d.name);
        return out;
    };
    EXPECT_EQ(names("  REPORT "), std::vector<std::string>{"Report.PDF"});
    EXPECT_EQ(names("   "), (std::vector<std::string>{"Report.PDF", "photo.png"}));
    EXPECT_EQ(names("files.example"), std::vector<std::string>{});
}

std::vector<std::uint64_t> ids(const std::vector<HistoryEntry>& rows) {
    std::vector<std::uint64_t> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
}

HistoryEntry page(std::uint64_t id, std::string url, std::string title) {
    HistoryEntry e;
    e.id = id;
    e.url = std::move(url);
    e.title = std::move(title);
    return e;
}

TEST(HistorySearchTest, TypingNarrowsTheWholeHistoryByAddressOrTitle) {
    const HistoryIndex index =
        library_history_index({page(1, "https://abc.example/", "Déjà Vu"), page(2, "https://def.example/", "ABC notes"),
                               page(3, "https://ghi.example/", "other")});
    HistorySearch search;
    struct Step {
        std::string typed;
        std::vector<std::uint64_t> shown;
    };
    const Step steps[] = {
        {"", {1, 2, 3}},  {" AB", {1, 2}},       // trimmed, lower-cased; address or title
        {"abc", {1, 2}},  {"abc.", {1}},         // narrows the earlier matches
        {"a", {1, 2, 3}},                        // shorter again: the whole history
        {"DÉJÀ", {1}},    {"example/déjà", {}},  // never across the address and the title
        {"x", {1, 2, 3}}, {std::string("a\0b", 3), {}},
    };
    for (const Step& step : steps) EXPECT_EQ(ids(search.search(index, step.typed, 10)), step.shown) << step.typed;
    EXPECT_EQ(ids(search.search(index, "", 2)), (std::vector<std::uint64_t>{1, 2})) << "at most the limit";

    // A new read of the history is searched afresh, not through the old matches.
    EXPECT_EQ(ids(search.search(index, "abc", 10)), (std::vector<std::uint64_t>{1, 2}));
    const HistoryIndex reread = library_history_index({page(4, "https://abcd.example/", "")});
    EXPECT_EQ(ids(search.search(reread, "abcd", 10)), (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(search.search(nullptr, "", 10).empty());
}

constexpr std::int64_t kDay = 86'400'000;
constexpr std::int64_t kHour = 3'600'000;

HistoryEntry visited(std::int64_t at) {
    HistoryEntry e;
    e.last_visit = at;
    return e;
}

HistoryDateGroup group_of(std::int64_t visit, std::int64_t now, const UtcOffsetAt& zone) {
    return render_collect_history_date_groups({visited(visit)}, now, zone).front().group;
}

TEST(HistoryGroups, DatesBackFromTodayInAFixedZone) {
    using Kind = HistoryDateGroup::Kind;
    const UtcOffsetAt utc([](std::int64_t) { return std::int64_t{0}; });
    const UtcOffsetAt plus2([](std::int64_t) { return std::int64_t{7200}; });
    const std::int64_t now = 20'000 * kDay + 12 * kHour;  // a Friday noon
    EXPECT_EQ(group_of(86'399'999, 86'400'000, utc), (HistoryDateGroup{Kind::Yesterday, 0}));
    EXPECT_EQ(group_of(86'400'000, 86'400'000, utc), (HistoryDateGroup{Kind::Today, 0}));
    EXPECT_EQ(group_of(now + kHour, now, utc), (HistoryDateGroup{Kind::Today, 0}));
    for (std::int64_t back = 2; back <= 6; ++back)
        EXPECT_EQ(group_of(now - back * kDay, now, utc).kind, Kind::Weekday) << back;
    EXPECT_EQ(group_of(now - 7 * kDay, now, utc), (HistoryDateGroup{Kind::Older, 20'000 - 7}));
    // 23:30 UTC is already the next date two hours east.
    EXPECT_EQ(group_of(20'000 * kDay - kHour / 2, 20'000 * kDay + kHour, plus2).kind, Kind::Today);
    // Before 1970: date -1, a Wednesday.
    EXPECT_EQ(group_of(-1, 4 * kDay, utc), (HistoryDateGroup{Kind::Weekday, 2}));
    EXPECT_TRUE(render_collect_history_date_groups({}, now, utc).empty());
}

TEST(HistoryGroups, EachVisitKeepsItsDateAcrossADaylightSavingChange) {
    using Kind = HistoryDateGroup::Kind;
    // Summer time begins at 01:00 UTC on date 20'541 (a Sunday): +1 h before, +2 h after.
    const std::int64_t change = 20'541 * kDay + kHour;
    const UtcOffsetAt zone([change](std::int64_t at) { return std::int64_t{at < change ? 3600 : 7200}; });
    const std::int64_t now = 20'543 * kDay + 10 * kHour;  // Tuesday, summer time
    // Thursday 22:30 UTC is Thursday 23:30 local in winter; today's +2 h would make it Friday.
    const std::int64_t thursday_late = 20'538 * kDay + 22 * kHour + 30 * 60'000;
    EXPECT_EQ(group_of(thursday_late, now, zone), (HistoryDateGroup{Kind::Weekday, 3}));
    // Monday 22:30 UTC is already Tuesday 00:30 local in summer: today.
    EXPECT_EQ(group_of(20'542 * kDay + 22 * kHour + 30 * 60'000, now, zone).kind, Kind::Today);

    // And back: winter time now, a summer visit at 22:30 UTC is 00:30 the next local date.
    const UtcOffsetAt autumn([change](std::int64_t at) { return std::int64_t{at < change ? 7200 : 3600}; });
    EXPECT_EQ(group_of(20'538 * kDay + 22 * kHour + 30 * 60'000, now, autumn), (HistoryDateGroup{Kind::Weekday, 4}));
}

TEST(HistoryGroups, ClearingByDaysStartsWhereTheSectionsStartTheirDates) {
    using Period = HistoryClearPeriod;
    // Summer time begins at 01:00 UTC on date 20'541: +1 h before, +2 h after; and ends likewise.
    const std::int64_t change = 20'541 * kDay + kHour;
    const UtcOffsetAt spring([change](std::int64_t at) { return std::int64_t{at < change ? 3600 : 7200}; });
    const UtcOffsetAt autumn([change](std::int64_t at) { return std::int64_t{at < change ? 7200 : 3600}; });
    struct Case {
        const char* what;
        const UtcOffsetAt& zone;
        Period period;
        std::int64_t now;
        std::int64_t start;  // the first moment of the earliest date cleared
    };
    const Case cases[] = {
        {"spring, today on the change's date", spring, Period::Today, 20'541 * kDay + 10 * kHour,
         20'541 * kDay - kHour},
        {"spring, yesterday was 23 hours long", spring, Period::TodayAndYesterday, 20'542 * kDay + 10 * kHour,
         20'541 * kDay - kHour},
        {"autumn, today on the change's date", autumn, Period::Today, 20'541 * kDay + 10 * kHour,
         20'541 * kDay - 2 * kHour},
        {"autumn, yesterday was 25 hours long", autumn, Period::TodayAndYesterday, 20'542 * kDay + 10 * kHour,
         20'541 * kDay - 2 * kHour},
        {"spring, now exactly on local midnight", spring, Period::Today, 20'542 * kDay - 2 * kHour,
         20'542 * kDay - 2 * kHour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view_history_clear_cutoff(c.period, c.now, c.zone), c.start) << c.what;
        // What goes is what the sections show from that date on, and nothing before.
        const auto newest_kept = group_of(c.start - 1, c.now, c.zone).kind;
        EXPECT_EQ(newest_kept,
                  c.period == Period::Today ? HistoryDateGroup::Kind::Yesterday : HistoryDateGroup::Kind::Weekday)
            << c.what;
    }

    // Without a change the cutoffs are plain local midnights, in zones far from UTC too.
    const std::int64_t now = 20'000 * kDay + 5'000;
    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{50'400}, std::int64_t{-39'600}}) {
        const UtcOffsetAt fixed([offset](std::int64_t) { return offset; });
        for (const Period period : {Period::LastHour, Period::Today, Period::TodayAndYesterday, Period::Everything})
            EXPECT_EQ(view_history_clear_cutoff(period, now, fixed), addr_history_cutoff(period, now, offset))
                << offset << " " << static_cast<int>(period);
    }

    // Sao Paulo moved its clocks from 00:00 to 01:00 on 2018-11-04, so that date began at 03:00 UTC.
    {
        vuro::testing::ScopedEnv env;
        env.set("TZ", "America/Sao_Paulo");
        ::tzset();
        const std::int64_t noon = 1'541'343'600'000;
        EXPECT_EQ(view_history_clear_cutoff(Period::Today, noon, view_local_utc_offsets()), 1'541'300'400'000);
        EXPECT_EQ(view_history_clear_cutoff(Period::TodayAndYesterday, noon, view_local_utc_offsets()),
                  1'541'300'400'000 - 24 * kHour);
    }
    ::tzset();
}

TEST(HistoryGroups, TheSystemZoneIsReadRightAcrossItsChanges) {
    {
        vuro::testing::ScopedEnv env;
        env.set("TZ", "Europe/Berlin");
        ::tzset();
        // Summer time begins at 01:00 UTC on 2026-03-29 and ends at 01:00 UTC on 2026-10-25.
        for (const std::int64_t day : {std::int64_t{1'774'742'400'000}, std::int64_t{1'792'886'400'000}}) {
            const UtcOffsetAt offsets = view_local_utc_offsets();
            for (std::int64_t at = day + 3 * kHour; at >= day; at -= 7 * 60'000)  // newest first, as rows come
                EXPECT_EQ(offsets(at), view_local_utc_offset_at(at)) << at;
        }
        EXPECT_EQ(view_local_utc_offset_at(1'774'742'400'000 + kHour - 1), 3600);
        EXPECT_EQ(view_local_utc_offset_at(1'774'742'400'000 + kHour), 7200);

        // Lord Howe Island moves by half an hour, at 15:30 UTC on 2026-10-03: mid-hour.
        env.set("TZ", "Australia/Lord_Howe");
        ::tzset();
        const std::int64_t change = 1'791'036'000'000 + 90 * 60'000;
        const UtcOffsetAt offsets = view_local_utc_offsets();
        for (const std::int64_t at : {change + kHour / 4, change, change - 1, change - kHour / 4})
            EXPECT_EQ(offsets(at), view_local_utc_offset_at(at)) << at;
        EXPECT_EQ(offsets(change - 1), 37'800);
        EXPECT_EQ(offsets(change), 39'600);
    }
    ::tzset();
}

}  // namespace
}  // namespace library_search_test
}  // namespace pellix
