// Site keys and the walk from a host to the nearest site that has a level.
#include <gtest/gtest.h>

#include "pellix/adblock/lib/site_level.hpp"

namespace pellix {
namespace site_level_test {
namespace {

// Checks how a host is reduced to a site key, how a level is found by walking from that key to its
// parent domains, and how levels are set and removed under it. Lookup, setting and removal accept
// any spelling of a host, because they go through the same key. Each test owns its map.
TEST(SiteLevel, SiteKeys) {
    struct Case {
        std::string_view host;
        std::string_view key;
    };
    const Case cases[] = {
        {"news.example", "news.example"},
        {"  WWW.News.EXAMPLE..\t", "news.example"},
        {"www.", "www"},  // the dot goes first, so nothing follows "www."
        {"www.x", "x"},
        {"wwwx.example", "wwwx.example"},
        {"...", ""},
        {"", ""},
        {"\u00a0Ünï.example\u3000", "Ünï.example"},  // only ASCII letters are made small
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_site_key(c.host), c.key) << c.host;
}

TEST(SiteLevel, NearestParentDomainWins) {
    const SiteLevels sites = {
        {"b.c", Level::off()},
        {"a.b.c", Level::strong()},
        {"org", Level::aggressive()},
    };
    struct Case {
        std::string_view host;
        std::optional<Level> level;
    };
    const Case cases[] = {
        {"b.c", Level::off()},        {"x.b.c", Level::off()},       {"www.b.c", Level::off()},
        {"B.C.", Level::off()},       {"a.b.c", Level::strong()},    {"deep.a.b.c", Level::strong()},
        {"xb.c", std::nullopt},       {"c", std::nullopt},           {"any.example.org", Level::aggressive()},
        {"org", Level::aggressive()}, {"example.com", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(adblock_site_level(sites, c.host), c.level) << c.host;
}

TEST(SiteLevel, SetAndRemove) {
    SiteLevels sites;
    adblock_set_site_level(sites, "WWW.Shop.Example", Level::strong());
    adblock_set_site_level(sites, "shop.example", Level::off());
    // A host whose key is empty stores nothing, and removing an absent site below changes nothing.
    adblock_set_site_level(sites, "...", Level::strong());
    adblock_set_site_level(sites, "other.example", std::nullopt);
    EXPECT_EQ(sites, (SiteLevels{{"shop.example", Level::off()}}));
    adblock_set_site_level(sites, "www.shop.example.", std::nullopt);
    EXPECT_TRUE(sites.empty());
}

}  // namespace
}  // namespace site_level_test
}  // namespace pellix
