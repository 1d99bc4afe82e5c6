// The stored forms of the blocking preferences: levels, per-site levels,
// custom lists and list records, and the level word and preset menu.
#include <gtest/gtest.h>

#include <vuro/base/json_parse.hpp>

#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/level_setting.hpp"
#include "pellix/adblock/lib/settings_json.hpp"

namespace pellix {
namespace settings_json_test {
namespace {

// Checks the JSON readers and writers of the blocking preferences against fixed texts, then the
// helpers that turn a stored level word into a level, a label and menu rows. Two table-driven
// suites pair a JSON text with the level, or the yes or no, that reading it must give. The other
// tests pin the exact bytes written and feed them back to the reader. Each test builds its own
// data, so they can run in any order.
struct LevelCase {
    std::string_view json;
    std::optional<Level> level;  // none: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LevelCase; a failing case is then shown by its JSON text instead of a dump of its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.json; }

class LevelReading : public ::testing::TestWithParam<LevelCase> {};

// Reads the case as the level of a single site: {"level":"off"} becomes {"s":{"level":"off"}}, so
// this one value decides whether the whole map is accepted.
TEST_P(LevelReading, AsASiteValue) {
    const LevelCase& c = GetParam();
    auto sites = library_site_levels_from_json(std::string("{\"s\":") + std::string(c.json) + "}");
    if (!c.level) {
        // The streamed text is evaluated only when the expectation fails, that is when sites holds
        // a value, so the dereference does not meet a refused read.
        EXPECT_FALSE(sites) << "read as " << library_site_levels_to_json(*sites);
        return;
    }
    // Ends the test on a refused read, because the comparison below dereferences the result.
    ASSERT_TRUE(sites) << sites.error().to_string();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(*sites, (SiteLevels{{"s", *c.level}}));
}

// A level is accepted as an object or as a positional array of word, sources, document_blocking
// and same_site_blocking. Unknown keys are skipped, and a preset such as "off" ignores even
// "sources". "custom" must have sources, while its two flags default to false when left out. Level
// words are matched by exact case, a repeated known key is refused even when both values agree,
// and an array with one element too many is refused.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelReading,
    ::testing::Values(
        LevelCase{R"({"level":"off"})", Level::off()}, LevelCase{R"({"level":"light"})", Level::light()},
        LevelCase{R"({"level":"aggressive"})", Level::aggressive()},
        LevelCase{R"({"level":"off","sources":["x"],"note":1})", Level::off()},
        LevelCase{R"({"level":"custom","sources":[]})", Level::custom({}, false, false)},
        LevelCase{R"({"sources":["a"],"note":{"x":[1]},"level":"custom","same_site_blocking":true})",
                  Level::custom({"a"}, false, true)},
        LevelCase{R"({"level":"custom","sources":["a","b"],"document_blocking":true,"same_site_blocking":false})",
                  Level::custom({"a", "b"}, true, false)},
        LevelCase{R"(["strong"])", Level::strong()},
        LevelCase{R"(["custom",["a"]])", Level::custom({"a"}, false, false)},
        LevelCase{R"(["custom",["a"],true,true])", Level::custom({"a"}, true, true)},
        // Refused.
        LevelCase{R"({"level":"Off"})", std::nullopt}, LevelCase{R"("off")", std::nullopt},
        LevelCase{R"({})", std::nullopt}, LevelCase{R"({"level":5})", std::nullopt},
        LevelCase{R"({"level":"off","level":"off"})", std::nullopt}, LevelCase{R"({"level":"custom"})", std::nullopt},
        LevelCase{R"({"level":"custom","sources":[1]})", std::nullopt},
        LevelCase{R"({"level":"custom","sources":[],"document_blocking":"yes"})", std::nullopt},
        LevelCase{R"({"level":"custom","sources":[],"document_blocking":true,"document_blocking":false})",
                  std::nullopt},
        LevelCase{R"({"level":"custom","sources":[],"sources":[]})", std::nullopt}, LevelCase{R"([])", std::nullopt},
        LevelCase{R"(["strong",1])", std::nullopt}, LevelCase{R"(["custom"])", std::nullopt},
        LevelCase{R"(["custom",["a"],true,true,1])", std::nullopt}));

TEST(SiteLevelsJson, WholeTextRules) {
    EXPECT_FALSE(library_site_levels_from_json(""));
    EXPECT_FALSE(library_site_levels_from_json("  "));
    EXPECT_FALSE(library_site_levels_from_json("{} x"));
    EXPECT_FALSE(library_site_levels_from_json("[]"));
    // White space on either side is allowed, and an empty object means no sites, unlike the empty
    // text above, which is refused.
    EXPECT_EQ(library_site_levels_from_json(" {}\r\n\t"), SiteLevels{});
    // One bad value refuses every site.
    EXPECT_FALSE(library_site_levels_from_json(R"({"a":{"level":"off"},"b":{"level":"custom"}})"));
    // A site named twice keeps its later level.
    EXPECT_EQ(library_site_levels_from_json(R"({"a":{"level":"off"},"a":{"level":"strong"}})"),
              (SiteLevels{{"a", Level::strong()}}));
}

// Keys are inserted out of order and must come out as B (0x42), a (0x61), b (0x62), then é (0xC3
// 0xA9), so bytes count as unsigned and capitals sort first. Presets write only their word; a
// custom level writes all its fields, even empty or false ones.
TEST(SiteLevelsJson, WritesCompactInByteOrderOfKeys) {
    SiteLevels sites;
    sites.emplace("b", Level::light());
    sites.emplace("\xc3\xa9", Level::strong());
    sites.emplace("a", Level::custom({}, false, false));
    sites.emplace("B", Level::off());
    const std::string text = library_site_levels_to_json(sites);
    EXPECT_EQ(text,
              "{\"B\":{\"level\":\"off\"},"
              "\"a\":{\"level\":\"custom\",\"sources\":[],\"document_blocking\":false,\"same_site_blocking\":false},"
              "\"b\":{\"level\":\"light\"},\"\xc3\xa9\":{\"level\":\"strong\"}}");
    EXPECT_EQ(library_site_levels_from_json(text), sites);
    EXPECT_EQ(library_site_levels_to_json({}), "{}");
    EXPECT_EQ(library_level_to_json(Level::custom({"easyprivacy"}, false, true)),
              R"({"level":"custom","sources":["easyprivacy"],"document_blocking":false,"same_site_blocking":true})");
}

struct SourceCase {
    std::string_view json;
    bool readable;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.json; }

class SourceReading : public ::testing::TestWithParam<SourceCase> {};

// The JSON parse is asserted first, so a false in the table means that the record reader refused
// well-formed JSON, not that the text failed to parse.
TEST_P(SourceReading, ReadsOrRefuses) {
    auto value = vuro::json_parse(GetParam().json);
    ASSERT_TRUE(value);
    auto source = library_source_from_json(*value);
    // The error is fetched only when there is one; it explains a case that should have been
    // readable.
    EXPECT_EQ(source.has_value(), GetParam().readable) << (source ? "" : source.error().to_string());
}

// The array form follows the order id, title, purpose, format, urls, homepage, license, languages.
// It may stop after urls, the fifth element, but not earlier, and a ninth element is refused. In
// the object form a format may also be an object with exactly one key whose value is null, so
// {"hosts":null} passes while {"hosts":1} and a second key do not.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceReading,
    ::testing::Values(
        SourceCase{R"({"id":"x","title":"X","purpose":"ads","urls":[]})", true},
        SourceCase{R"({"id":"x","title":"X","purpose":"ads","urls":[],"note":[{}],"format":{"hosts":null}})", true},
        SourceCase{R"(["x","X","ads","hosts",[]])", true},
        SourceCase{R"(["x","X","ads","hosts",["u"],null,"L",["de"]])", true},
        SourceCase{R"({"id":"x","title":"X","purpose":"ads"})", false},
        SourceCase{R"({"id":"x","title":"X","purpose":"Ads","urls":[]})", false},
        SourceCase{R"({"id":"x","title":"X","purpose":"tracking","urls":[]})", false},
        SourceCase{R"({"id":"x","title":"X","purpose":"ads","urls":[],"format":{"hosts":1}})", false},
        SourceCase{R"({"id":"x","title":"X","purpose":"ads","urls":[],"format":{"hosts":{}}})", false},
        SourceCase{R"({"id":"x","title":"X","purpose":"ads","urls":[],"format":{"hosts":null,"adblock":null}})", false},
        SourceCase{R"({"id":"x","title":"X","title":"Y","purpose":"ads","urls":[]})", false},
        SourceCase{R"({"id":"x","title":"X","purpose":"ads","urls":[],"homepage":5})", false},
        SourceCase{R"(["x","X","ads"])", false}, SourceCase{R"(["x","X","ads","hosts"])", false},
        SourceCase{R"(["x","X","ads","hosts",[],null,null,[],1])", false}, SourceCase{R"("x")", false}));

TEST(SourceJson, DefaultsAndWrittenForm) {
    auto value = vuro::json_parse(
        R"({"id":"x","title":"X","purpose":"regional","urls":["u"],"homepage":null,"languages":["de"]})");
    auto source = library_source_from_json(*value);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->format, ListFormat::adblock);
    // A null homepage and an absent license both read as none, and both are written back below as
    // null.
    EXPECT_FALSE(source->homepage || source->license);
    CustomLists lists;
    lists.added.push_back(*source);
    EXPECT_EQ(
        library_custom_lists_to_json(lists),
        R"({"sources":[],"document_blocking":false,"same_site_blocking":false,"added":[)"
        R"({"id":"x","title":"X","purpose":"regional","format":"adblock","urls":["u"],"homepage":null,"license":null,"languages":["de"]}]})");
}

TEST(SourceJson, AListEndsAtItsFirstBadElementWithThatElementsError) {
    auto empty = library_source_list_from_json(*vuro::json_parse("[]"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    // The second and the third element both lack a title, so only the position in the error tells
    // which one was reported. The second element's closing brace is column 38; the third ends at
    // column 49.
    const auto list = vuro::json_parse(R"([["x","X","ads","hosts",[]],{"id":"y"},{"id":"z"}])");
    const auto read = library_source_list_from_json(*list);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().to_string(), "missing field `title` at line 1 column 38") << "the second element's error";
    EXPECT_FALSE(library_source_list_from_json(*vuro::json_parse("{}")));
}

// A missing field takes its default here, even sources, which a custom level in the site map must
// have. Wrong types, repeated keys and text after the document are still refused.
TEST(CustomListsJson, ReadsLenientlyAndRoundTrips) {
    EXPECT_EQ(library_custom_lists_from_json(R"({"sources":["x"]})"), (CustomLists{{"x"}, false, false, {}}));
    EXPECT_EQ(library_custom_lists_from_json(R"([["a"],true])"), (CustomLists{{"a"}, true, false, {}}));
    EXPECT_EQ(library_custom_lists_from_json("{}"), CustomLists{});
    EXPECT_FALSE(library_custom_lists_from_json(""));
    EXPECT_FALSE(library_custom_lists_from_json("{} x"));
    EXPECT_FALSE(library_custom_lists_from_json(R"({"sources":"x"})"));
    EXPECT_FALSE(library_custom_lists_from_json(R"({"added":[{"id":"x"}]})")) << "a bad added list refuses the text";
    EXPECT_FALSE(library_custom_lists_from_json(R"({"added":[],"added":[]})"));
    EXPECT_EQ(library_custom_lists_to_json({}),
              R"({"sources":[],"document_blocking":false,"same_site_blocking":false,"added":[]})");

    // The quotes and the non-ASCII letter in the address make the round trip depend on escaping in
    // both directions.
    CustomLists lists{{"custom-1", "easylist"}, true, false, {adblock_custom_source("https://l.example/\"q\"\u00e9")}};
    lists.added.push_back(adblock_catalog()[7]);
    EXPECT_EQ(library_custom_lists_from_json(library_custom_lists_to_json(lists)), lists);
}

TEST(SourceTitle, CatalogFirstThenAdded) {
    CustomLists lists;
    // The first added record reuses a catalog id under another title, so the lookup shows that an
    // added list cannot rename a catalog list.
    lists.added = {Source{"easylist", "Shadow", ListPurpose::ads, ListFormat::adblock, {}, {}, {}, {}},
                   Source{"custom-1", "Mine", ListPurpose::ads, ListFormat::adblock, {}, {}, {}, {}}};
    EXPECT_EQ(library_source_title(lists, "easylist"), "EasyList");
    EXPECT_EQ(library_source_title(lists, "custom-1"), "Mine");
    EXPECT_EQ(library_source_title(lists, "nowhere"), std::nullopt);
}

// A word that does not match exactly, in case and spacing, falls back to light rather than to off.
// Only "custom" draws on the custom lists, taking their sources and flags.
TEST(LevelSetting, StoredWordIsComparedExactly) {
    // The two flags differ so that a mix-up between them would show in the custom case.
    const CustomLists custom{{"a", "b"}, true, false, {adblock_custom_source("https://x.example/")}};
    struct Case {
        std::string_view word;
        Level level;
    };
    const Case cases[] = {
        {"off", Level::off()},
        {"light", Level::light()},
        {"strong", Level::strong()},
        {"aggressive", Level::aggressive()},
        {"custom", Level::custom({"a", "b"}, true, false)},
        {"Strong", Level::light()},
        {" strong", Level::light()},
        {"", Level::light()},
        {"none", Level::light()},
    };
    for (const Case& c : cases) EXPECT_EQ(library_level_from_word(c.word, custom), c.level) << c.word;
    for (std::string_view word : {"off", "light", "strong", "aggressive", "custom"}) {
        EXPECT_EQ(library_level_label(word), "blocking_" + std::string(word));
    }
    EXPECT_EQ(library_level_label("Strong"), "blocking_light");
}

TEST(LevelSetting, PresetMenuAndListGroups) {
    // The menu holds the four presets in rising strength and leaves out "custom"; the rows share
    // one element id and differ by word and label.
    const auto items = library_level_preset_items(kLevelPresetWords);
    ASSERT_EQ(items.size(), 4u);
    const char* words[] = {"off", "light", "strong", "aggressive"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].word, words[i]);
        EXPECT_EQ(items[i].label_key, "blocking_" + std::string(words[i]));
        EXPECT_EQ(items[i].element_id, "restore_preset");
    }

    std::vector<Source> catalog(adblock_catalog().begin(), adblock_catalog().end());
    // A security list is added to show that this purpose lands in the general group. It is
    // appended last, so it must come after "tobrin" at index 7 and bring that group to 9 rows:
    // catalog order is kept.
    catalog.push_back(Source{"sec", "Security", ListPurpose::security, ListFormat::adblock, {}, {}, {}, {}});
    const auto general = library_filter_list_rows(catalog, false);
    const auto regional = library_filter_list_rows(catalog, true);
    ASSERT_EQ(general.size(), 9u);
    ASSERT_EQ(regional.size(), 8u);
    EXPECT_EQ(general.front().id, "easylist");
    EXPECT_EQ(general[7].id, "tobrin");
    EXPECT_EQ(general.back().id, "sec");
    EXPECT_EQ(regional.front().id, "easylist-germany");
    EXPECT_EQ(regional.back().id, "liste-fr");
}

}  // namespace
}  // namespace settings_json_test
}  // namespace pellix
