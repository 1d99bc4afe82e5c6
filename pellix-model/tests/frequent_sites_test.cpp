#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pellix/model/frequent_sites.hpp"

namespace frequent_sites_test {
namespace {

using pellix::LibraryMatch;
using Rows = std::vector<LibraryMatch>;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;

LibraryMatch row(std::string url, std::uint32_t visits = 1, std::int64_t age = kHour, bool bookmarked = false,
                 std::uint32_t typed = 0) {
    return {std::move(url), "", kNow - age, visits, typed, bookmarked};
}

std::vector<std::string> urls_of(const Rows& rows) {
    std::vector<std::string> out;
    for (const LibraryMatch& r : rows) out.push_back(r.url);
    return out;
}

std::vector<std::string> frequent(const Rows& rows, std::size_t max = 8) {
    return urls_of(pellix::addr_frequent_sites(rows, kNow, max));
}

using Urls = std::vector<std::string>;

TEST(FrequentSites, NothingToShow) {
    EXPECT_EQ(frequent({}), Urls{});
    EXPECT_EQ(frequent({{"https://a.com/", "", 0, 0, 0, true}, row("about:blank", 9), row("mailto:x@y.z", 3)}), Urls{});
    EXPECT_EQ(frequent({row("https://a.com/")}, 0), Urls{});
}

TEST(FrequentSites, GroupsBySiteAndPrefersTheRootPage) {
    // One site across schemes and "www."; the root page shows it although a deeper page scores higher.
    EXPECT_EQ(frequent({row("https://www.a.com/deep", 9), row("http://a.com/", 1), row("https://b.com/x", 5)}),
              (Urls{"http://a.com/", "https://b.com/x"}));
    // The later root row wins; a fragment does not matter, a query does.
    EXPECT_EQ(frequent({row("http://a.com/"), row("https://a.com/#top"), row("https://a.com/?q=1", 50)}),
              (Urls{"https://a.com/#top"}));
    // Without a visited root page the best-scored row shows the site; on equal scores the earlier stays.
    EXPECT_EQ(frequent({row("https://a.com/one", 2), row("https://a.com/two", 3), row("https://a.com/three", 3)}),
              (Urls{"https://a.com/two"}));
    // Rows come back unchanged.
    const Rows rows = {{"https://a.com/", "Title", kNow - kDay, 4, 2, false}};
    EXPECT_EQ(pellix::addr_frequent_sites(rows, kNow, 8), rows);
}

TEST(FrequentSites, BookmarkedSitesAreLeftOut) {
    EXPECT_EQ(frequent({row("https://a.com/", 100), row("https://a.com/x", 1, kHour, true), row("https://b.com/")}),
              (Urls{"https://b.com/"}));
    // A bookmark never visited does not count against its site.
    EXPECT_EQ(frequent({row("https://a.com/"), {"https://a.com/saved", "", 0, 0, 0, true}}), (Urls{"https://a.com/"}));
}

TEST(FrequentSites, RankedByTotalScore) {
    // 100 x (2 + 2) = 400 and 50 x 1 = 50 make 450, above a single 420.
    const Rows rows = {
        row("https://c.com/", 4, 20 * kDay),  // 200
        row("https://a.com/x", 2, kHour, false, 1),
        row("https://b.com/", 6, 5 * kDay),  // 420
        row("https://a.com/y", 1, 20 * kDay),
    };
    EXPECT_EQ(frequent(rows), (Urls{"https://a.com/x", "https://b.com/", "https://c.com/"}));

    Rows ten;
    for (int i = 9; i >= 0; --i)
        ten.push_back(row("https://s" + std::to_string(i) + ".com/", static_cast<std::uint32_t>(i < 2 ? 1 : i)));
    EXPECT_EQ(frequent(ten), (Urls{"https://s9.com/", "https://s8.com/", "https://s7.com/", "https://s6.com/",
                                   "https://s5.com/", "https://s4.com/", "https://s3.com/", "https://s2.com/"}));
    // Equal totals: ascending site key.
    EXPECT_EQ(frequent({row("https://z.com/"), row("https://www.m.com/"), row("https://a.com/")}),
              (Urls{"https://a.com/", "https://www.m.com/", "https://z.com/"}));
}

}  // namespace
}  // namespace frequent_sites_test
