// The catalog's shape and what each level and settings value resolves to.
#include <gtest/gtest.h>

#include "pellix/adblock/lib/catalog.hpp"

namespace pellix {
namespace catalog_test {
namespace {

using Ids = std::vector<SourceId>;

struct CatalogRow {
    std::string_view id;
    std::string_view title;
    ListPurpose purpose;
    std::string_view path;  // of the primary address
};

constexpr CatalogRow kCatalog[] = {
    {"easylist", "EasyList", ListPurpose::ads, "/easylist.txt"},
    {"easyprivacy", "EasyPrivacy", ListPurpose::privacy, "/easyprivacy.txt"},
    {"abp-anti-cv", "ABP Anti-Circumvention Filter List", ListPurpose::ads, "/abp-filters-anti-cv.txt"},
    {"adblock-warning-removal", "Adblock Warning Removal List", ListPurpose::ads, "/antiadblockfilters.txt"},
    {"fenwald-social", "Fenwald's Social Blocking List", ListPurpose::social, "/fenwald-social.txt"},
    {"easylist-cookie", "Easylist Cookie List", ListPurpose::cookies, "/fenwald-cookiemonster.txt"},
    {"fenwald-annoyance", "Fenwald's Annoyance List", ListPurpose::annoyances, "/fenwald-annoyance.txt"},
    {"tobrin", "Tobrin's Ad and tracking server list", ListPurpose::ads,
     "/adservers/serverlist.php?hostformat=hosts&showintro=1&mimetype=plaintext"},
    {"easylist-germany", "EasyList Germany", ListPurpose::regional, "/easylistgermany.txt"},
    {"easylist-dutch", "EasyList Dutch", ListPurpose::regional, "/easylistdutch.txt"},
    {"easylist-spanish", "EasyList Spanish", ListPurpose::regional, "/easylistspanish.txt"},
    {"easylist-italy", "EasyList Italy", ListPurpose::regional, "/easylistitaly.txt"},
    {"easylist-portuguese", "EasyList Portuguese", ListPurpose::regional, "/easylistportuguese.txt"},
    {"easylist-china", "EasyList China", ListPurpose::regional,
     "/easylist/easylistchina/refs/heads/master/easylistchina.txt"},
    {"easylist-polish", "EasyList Polish", ListPurpose::regional, "/easylistpolish.txt"},
    {"liste-fr", "Liste FR", ListPurpose::regional, "/liste_fr.txt"},
};

TEST(Catalog, HoldsTheSixteenListsInOrder) {
    const auto catalog = adblock_catalog();
    ASSERT_EQ(catalog.size(), std::size(kCatalog));
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const Source& source = catalog[i];
        SCOPED_TRACE(source.id);
        EXPECT_EQ(source.id, kCatalog[i].id);
        EXPECT_EQ(source.title, kCatalog[i].title);
        EXPECT_EQ(source.purpose, kCatalog[i].purpose);
        EXPECT_EQ(source.format, source.id == "tobrin" ? ListFormat::hosts : ListFormat::adblock);
        ASSERT_FALSE(source.urls.empty());
        EXPECT_TRUE(source.urls[0].ends_with(kCatalog[i].path));
        EXPECT_EQ(source.urls.size(), i < 2 ? 2u : 1u) << "only the first two lists have a fallback";
        for (const std::string& url : source.urls) EXPECT_TRUE(url.starts_with("https://")) << url;
        ASSERT_TRUE(source.homepage && source.license);
        EXPECT_TRUE(source.homepage->starts_with("https://"));
        EXPECT_EQ(source.languages.empty(), source.purpose != ListPurpose::regional);
    }
    EXPECT_TRUE(catalog[0].urls[1].ends_with("/easylist/easylist.txt"));
    EXPECT_TRUE(catalog[1].urls[1].ends_with("/easylist/easyprivacy.txt"));
    EXPECT_EQ(catalog[2].license, "GPL-3.0");
    EXPECT_EQ(*catalog[7].license, "No license published; terms at " + *catalog[7].homepage);
    EXPECT_TRUE(catalog[7].homepage->ends_with("/adservers/"));
    EXPECT_TRUE(catalog[5].license->starts_with("CC BY 3.0 ("));
    EXPECT_TRUE(catalog[15].license->starts_with("CC BY-SA 3.0 ("));
    EXPECT_EQ(catalog[13].license, catalog[0].license);
    EXPECT_EQ(catalog[13].languages, Ids{"zh"});
}

TEST(Catalog, LevelsSelectTheirListsInOrder) {
    EXPECT_EQ(adblock_level_list_ids(Level::off()), Ids{});
    EXPECT_EQ(adblock_level_list_ids(Level::light()), (Ids{"easyprivacy", "fenwald-social"}));
    EXPECT_EQ(adblock_level_list_ids(Level::strong()),
              (Ids{"easylist", "abp-anti-cv", "adblock-warning-removal", "easyprivacy", "fenwald-social"}));
    EXPECT_EQ(adblock_level_list_ids(Level::aggressive()),
              (Ids{"easylist", "abp-anti-cv", "adblock-warning-removal", "easyprivacy", "fenwald-social", "tobrin",
                   "easylist-cookie"}));
    EXPECT_EQ(adblock_level_list_ids(Level::custom({"b", "a"}, true, false)), (Ids{"b", "a"}));
    // Every preset list is in the catalog.
    for (const SourceId& id : adblock_level_list_ids(Level::aggressive())) {
        EXPECT_TRUE(adblock_find_source(BlockerSettings{}, id)) << id;
    }
}

TEST(Catalog, ExtraListsJoinEveryLevelButOff) {
    BlockerSettings settings;
    settings.extra_lists = {"x", "easyprivacy", "y"};
    EXPECT_EQ(adblock_settings_list_ids(settings, Level::off()), Ids{});
    EXPECT_EQ(adblock_settings_list_ids(settings, Level::light()), (Ids{"easyprivacy", "fenwald-social", "x", "y"}));
    EXPECT_EQ(adblock_settings_list_ids(settings, Level::custom({"y", "z"}, false, false)),
              (Ids{"y", "z", "x", "easyprivacy"}));
}

TEST(Catalog, LevelKeys) {
    EXPECT_EQ(adblock_level_key(Level::off()), "off");
    EXPECT_EQ(adblock_level_key(Level::light()), "light");
    EXPECT_EQ(adblock_level_key(Level::strong()), "strong");
    EXPECT_EQ(adblock_level_key(Level::aggressive()), "aggressive");

    // FNV-1a over "a\0b\0" then the two flag bytes, low 32 bits.
    const std::string expected = [] {
        std::uint64_t h = 0xcbf29ce484222325ull;
        for (unsigned char c : std::string("a\0b\0\1\0", 6)) h = (h ^ c) * 0x100000001b3ull;
        char text[9];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(h));
        return "custom-" + std::string(text);
    }();
    const std::string key = adblock_level_key(Level::custom({"a", "b"}, true, false));
    EXPECT_EQ(key, expected);

    const Level variants[] = {Level::custom({"b", "a"}, true, false), Level::custom({"a", "b"}, false, false),
                              Level::custom({"a", "b"}, true, true), Level::custom({}, false, false)};
    for (const Level& other : variants) {
        const std::string other_key = adblock_level_key(other);
        EXPECT_EQ(other_key.size(), 15u);
        EXPECT_NE(other_key, key);
    }
    EXPECT_EQ(adblock_level_key(Level::custom({"a", "b"}, true, false)), key);
}

TEST(Catalog, CustomSourceFromAnAddress) {
    const Source source = adblock_custom_source("  https://lists.example/mine.txt \n");
    EXPECT_EQ(source, adblock_custom_source("https://lists.example/mine.txt"));
    EXPECT_EQ(source.title, "https://lists.example/mine.txt");
    EXPECT_EQ(source.urls, Ids{"https://lists.example/mine.txt"});
    EXPECT_EQ(source.purpose, ListPurpose::ads);
    EXPECT_EQ(source.format, ListFormat::adblock);
    EXPECT_FALSE(source.homepage || source.license);
    EXPECT_TRUE(source.languages.empty());
    EXPECT_EQ(source.id.size(), 23u);
    EXPECT_TRUE(source.id.starts_with("custom-"));

    // A user name and password stay in the address the list is fetched from,
    // out of the title Settings shows.
    const Source signed_in = adblock_custom_source("https://me:secret@lists.example/mine.txt");
    EXPECT_EQ(signed_in.title, "https://lists.example/mine.txt");
    EXPECT_EQ(signed_in.urls, Ids{"https://me:secret@lists.example/mine.txt"});
    EXPECT_NE(signed_in.id, source.id);

    // An address whose hash starts with a zero digit keeps it.
    for (int n = 0;; ++n) {
        const std::string address = "https://lists.example/" + std::to_string(n);
        if (adblock_fnv1a64(address) >> 60 != 0) continue;
        const std::string id = adblock_custom_source(address).id;
        EXPECT_EQ(id.size(), 23u);
        EXPECT_EQ(id[7], '0');
        break;
    }
}

TEST(Catalog, LevelsAndSourcesInUse) {
    BlockerSettings settings;
    settings.level = Level::strong();
    settings.sites = {{"a.example", Level::strong()}, {"b.example", Level::off()}};
    EXPECT_EQ(adblock_levels_in_use(settings), std::vector<Level>{Level::strong()});

    settings.level = Level::off();
    settings.sites = {{"c.example", Level::custom({"custom-1", "easylist", "nowhere"}, false, false)},
                      {"a.example", Level::light()},
                      {"b.example", Level::custom({"custom-1", "easylist", "nowhere"}, false, false)}};
    settings.custom_sources = {Source{"custom-1", "Mine", ListPurpose::ads, ListFormat::adblock, {"u"}, {}, {}, {}},
                               Source{"easylist", "Shadow", ListPurpose::ads, ListFormat::adblock, {}, {}, {}, {}}};
    const std::vector<Level> in_use = adblock_levels_in_use(settings);
    ASSERT_EQ(in_use.size(), 2u);
    EXPECT_EQ(in_use[0], Level::light());
    EXPECT_TRUE(in_use[1].is_custom());

    Ids ids;
    for (const Source& source : adblock_sources_in_use(settings)) ids.push_back(source.id);
    EXPECT_EQ(ids, (Ids{"easyprivacy", "fenwald-social", "custom-1", "easylist"}));
    EXPECT_EQ(adblock_find_source(settings, "easylist")->title, "EasyList") << "the catalog is searched first";
    EXPECT_EQ(adblock_find_source(settings, "custom-1")->title, "Mine");
    EXPECT_FALSE(adblock_find_source(settings, "nowhere"));
}

TEST(Catalog, LevelEquality) {
    EXPECT_NE(Level::custom({"a", "b"}, false, false), Level::custom({"b", "a"}, false, false));
    EXPECT_NE(Level::custom({"a"}, false, false), Level::custom({"a"}, false, true));
    EXPECT_EQ(Level::custom({"a"}, true, false), Level::custom({"a"}, true, false));
    // Fields a preset does not carry take no part.
    EXPECT_EQ((Level{Level::Kind::Strong, {"x"}, true, true}), Level::strong());
    const Level levels[] = {Level::light(), Level::custom({"a"}, false, false)};
    EXPECT_TRUE(library_level_list_contains(levels, Level::custom({"a"}, false, false)));
    EXPECT_FALSE(library_level_list_contains(levels, Level::custom({"a"}, true, false)));
    EXPECT_FALSE(library_level_list_contains({}, Level::light()));
}

}  // namespace
}  // namespace catalog_test
}  // namespace pellix
