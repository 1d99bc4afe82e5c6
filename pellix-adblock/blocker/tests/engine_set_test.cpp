// Compiling a level's lists into engines, the engine file that caches them,
// and the merged answers of a set's engines.
#include <gtest/gtest.h>

#include <algorithm>

#include <vuro/base/file.hpp>
#include <vuro/testing/support.hpp>

#include "pellix/adblock/blocker/engine_set.hpp"

namespace pellix {
namespace engine_set_test {
namespace {

using vuro::testing::TempDir;

// Compiles stored lists into engine sets in a temporary folder and checks both the engine files
// left there and the answers the sets give. A compile first looks for a file that fits the level
// and the key made from the lists; without a usable one it reads the lists, builds the engines and
// writes the file. Tests of this cache therefore compile twice with a change in between. The
// directory walk has no fixed order, so the file names are sorted before they are compared.
std::vector<std::string> engine_files(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with("engine-")) names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

// The hash is whatever the caller passes and is not derived from the text. New text under the same
// id and hash would leave the key as it was and bring back the cached engine. The path is built
// first, because the id is moved into the result.
StoredList stored(const TempDir& dir, std::string id, std::string_view text, std::string hash = "0000000000000001",
                  ListPurpose purpose = ListPurpose::ads) {
    const auto path = dir.write(id + ".txt", text);
    return StoredList{path, std::move(hash), std::move(id), ListFormat::adblock, purpose};
}

// The page is on news.example, so an address on another site counts as third-party, and the
// request is not top-level.
BlockRequest third_party(std::string url, RequestKind kind = RequestKind::script) {
    return BlockRequest{std::move(url), "https://news.example/", kind, false};
}

TEST(EngineCompile, EmptyLevelWritesTwelveByteFileThatLoadsAgain) {
    TempDir dir;
    auto first = adblock_compile_engine(dir.path(), Level::light(), {}, {"easyprivacy"});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->lists.empty());
    const auto name = adblock_engine_file_name(Level::light(), first->key);
    // Seven letters, one byte and four zero bytes make twelve. The length is given explicitly
    // because the text would otherwise end at its first zero byte.
    EXPECT_EQ(vuro::read_file(dir.file(name)).value(), std::string("VROADBK\x01\0\0\0\0", 12));
    auto second = adblock_compile_engine(dir.path(), Level::light(), {}, {});
    ASSERT_TRUE(second);
    // The first call had a missing id and the second had none, so missing ids do not enter the
    // key.
    EXPECT_EQ(second->key, first->key);
}

TEST(EngineCompile, CachedFileIsUsedWithoutReadingListsAndReplacedWhenListsChange) {
    TempDir dir;
    std::vector<StoredList> lists = {stored(dir, "easylist", "||ads.example^\n")};
    auto first = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
    ASSERT_TRUE(first);
    // A file of a second level, needed below to see that replacing a strong file leaves other
    // levels alone.
    auto other = adblock_compile_engine(dir.path(), Level::light(), {}, {});
    ASSERT_TRUE(other);

    // The list file is gone, yet the engine file answers for the same key.
    std::filesystem::remove(lists[0].path);
    auto cached = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
    ASSERT_TRUE(cached);
    // The rule must come from the engine file, since the list text can no longer be read.
    EXPECT_TRUE(adblock_engine_check(*cached, third_party("https://ads.example/a.js")));

    // A new content hash gives a new file; the old one of that level goes,
    // the other level's stays.
    lists[0] = stored(dir, "easylist", "||tracker.example^\n", "0000000000000002");
    auto changed = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
    ASSERT_TRUE(changed);
    EXPECT_NE(changed->key, first->key);
    // The expected names stand in sorted order, light before strong, to match engine_files.
    EXPECT_EQ(engine_files(dir.path()),
              (std::vector<std::string>{adblock_engine_file_name(Level::light(), other->key),
                                        adblock_engine_file_name(Level::strong(), changed->key)}));
    // The rule of the old list must not linger in the new engine.
    EXPECT_FALSE(adblock_engine_check(*changed, third_party("https://ads.example/a.js")));
}

TEST(EngineCompile, DamagedEngineFileIsRebuilt) {
    // Each entry changes a valid file in one way that loading has to notice.
    const std::vector<std::pair<std::string, std::function<void(std::string&)>>> damages = {
        {"extra byte", [](std::string& bytes) { bytes.push_back('\0'); }},
        {"other id", [](std::string& bytes) { bytes[14] = 'X'; }},
        {"truncated", [](std::string& bytes) { bytes.resize(bytes.size() - 3); }},
        {"bad signature", [](std::string& bytes) { bytes[0] = 'W'; }},
        {"engine of an older format",
         [](std::string& bytes) {
             const std::size_t engine = bytes.find("PXADBENG");
             ASSERT_NE(engine, std::string::npos);
             // The byte right after the eight-letter mark is lowered by one. The outer file is
             // still well formed, so the engine data itself has to be refused.
             bytes[engine + 8] = static_cast<char>(bytes[engine + 8] - 1);
         }},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // A new folder for each case, so no file of an earlier round can be picked up.
        TempDir dir;
        const std::vector<StoredList> lists = {stored(dir, "easylist", "||ads.example^\n")};
        auto first = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
        ASSERT_TRUE(first);
        const auto path = dir.file(adblock_engine_file_name(Level::strong(), first->key));
        const std::string good = vuro::read_file(path).value();
        std::string bad = good;
        damage(bad);
        // The lists are unchanged, so the next compile arrives at the same name and meets the
        // damaged bytes.
        ASSERT_TRUE(vuro::write_file_atomic(path, bad));
        auto rebuilt = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
        ASSERT_TRUE(rebuilt);
        EXPECT_TRUE(adblock_engine_check(*rebuilt, third_party("https://ads.example/a.js")));
        // The rebuilt file replaces the damaged one and equals the first byte for byte, so writing
        // an engine must give the same bytes for the same lists.
        EXPECT_EQ(vuro::read_file(path).value(), good);
    }
}

TEST(EngineCompile, UnreadableListsFailInListOrderUnlessCached) {
    TempDir dir;
    // The first and last files are never written. Sorting by id or by path would put easylist
    // first, so the expected text shows that the order of the input is kept.
    const std::vector<StoredList> lists = {
        StoredList{dir.file("b.txt"), "1", "easyprivacy", ListFormat::adblock, ListPurpose::privacy},
        stored(dir, "present", "||x.example^\n"),
        StoredList{dir.file("a.txt"), "1", "easylist", ListFormat::adblock, ListPurpose::ads},
    };
    auto failed = adblock_compile_engine(dir.path(), Level::aggressive(), lists, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(adblock_error_text(failed.error()), "cache file error: stored lists are missing: easyprivacy, easylist");
    // One readable list is not enough: no engine file may be left that holds only part of the
    // level.
    EXPECT_TRUE(engine_files(dir.path()).empty());
}

TEST(EngineCompile, MissingIdsAreSortedWhenCompiledAndKeptWhenLoaded) {
    TempDir dir;
    // No engine file exists yet, so this call builds the set and sorts the missing ids.
    auto compiled = adblock_compile_engine(dir.path(), Level::light(), {}, {"easyprivacy", "easylist"});
    ASSERT_TRUE(compiled);
    EXPECT_EQ(compiled->missing, (std::vector<SourceId>{"easylist", "easyprivacy"}));
    auto loaded = adblock_compile_engine(dir.path(), Level::light(), {}, {"easyprivacy", "easylist"});
    ASSERT_TRUE(loaded);
    // This call loads the file and hands back the caller's ids in the caller's order. Code that
    // compares missing ids cannot count on them being sorted.
    EXPECT_EQ(loaded->missing, (std::vector<SourceId>{"easyprivacy", "easylist"}));
}

TEST(EngineCompile, LightAndCustomWithLightsListsHaveDifferentFiles) {
    const std::vector<StoredList> none;
    const Level custom = Level::custom({"easyprivacy", "fenwald-social"}, false, false);
    // Both keys are made from the same empty list, so the difference has to come from the level.
    EXPECT_NE(adblock_engine_file_name(Level::light(), adblock_engine_key(Level::light(), none)),
              adblock_engine_file_name(custom, adblock_engine_key(custom, none)));
}

TEST(EngineCompile, InjectionLinesAreLeftOutAndOtherLinesKept) {
    TempDir dir;
    // Leading spaces and a carriage return must not hide the first line from the filter. The
    // ^script line is kept although it has the same ## mark as the +js line.
    const std::vector<StoredList> lists = {stored(dir, "l",
                                                  "  example.com##+js(noop)\r\n"
                                                  "example.com#$#body{}\n"
                                                  "example.com##.ad\n"
                                                  "example.com##^script\n"
                                                  "||a.example^$script\n"
                                                  "! comment")};
    // The second part holds lists that could not be read, so a failed read is told apart from an
    // empty list.
    auto [loaded, unreadable] = adblock_classify_cosmetic(lists);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(unreadable.empty());
    // The kept last line had no line break and gets one.
    EXPECT_EQ(loaded[0].text, "example.com##.ad\nexample.com##^script\n||a.example^$script\n! comment\n");
}

TEST(EngineCompile, HideExceptionLines) {
    // A line counts if it starts with @@ and has one of the hiding options after the dollar sign.
    // The option may follow others and a space, as in the second case, but a negated or upper-case
    // one does not count.
    const std::vector<std::pair<std::string_view, bool>> cases = {
        {"@@||site.example^$generichide", true},
        {"@@||site.example^$domain=a.example, ghide", true},
        {"@@||site.example^$elemhide", true},
        {"@@||site.example^$~generichide", false},
        {"@@||site.example^$GENERICHIDE", false},
        {"||site.example^$generichide", false},
        {"@@||site.example^", false},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(adblock_is_hide_exception(line), expected) << line;
}

TEST(EngineCompile, HideExceptionOfOneListReachesEveryEngine) {
    TempDir dir;
    // The generic rule and the exception are in different lists, so the exception must be carried
    // over to the engine that hides .banner.
    const std::vector<StoredList> lists = {stored(dir, "hiding", "##.banner\n"),
                                           stored(dir, "exceptions", "@@||site.example^$generichide\n")};
    auto set = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
    ASSERT_TRUE(set);
    const std::vector<std::string> classes = {"banner"};
    EXPECT_TRUE(adblock_engine_cosmetics(*set, "https://site.example/").generichide);
    EXPECT_FALSE(adblock_engine_cosmetics(*set, "https://other.example/").generichide);
    // The lookup takes no address and still returns .banner, so a caller has to look at
    // generichide for the page before it asks.
    EXPECT_EQ(adblock_hidden_selectors(*set, classes, {}, {}), (std::vector<std::string>{".banner"}));
}

TEST(EngineQueries, ExceptionInOneListCancelsBlockOfAnotherUnlessImportant) {
    TempDir dir;
    for (const bool important : {false, true}) {
        SCOPED_TRACE(important);
        // Both rounds share one folder. The changed text therefore needs a changed hash, or the
        // second round would load the engine file of the first.
        const std::vector<StoredList> lists = {
            stored(dir, "blocks", important ? "||ads.example^$important\n" : "||ads.example^\n",
                   important ? "0000000000000002" : "0000000000000001"),
            stored(dir, "allows", "@@||ads.example/ok.js\n")};
        auto set = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
        ASSERT_TRUE(set);
        // The expected answer is the flag itself: a plain block gives way to the exception for
        // ok.js, an important one does not.
        EXPECT_EQ(adblock_engine_check(*set, third_party("https://ads.example/ok.js")), important);
        // The exception covers ok.js alone, so other.js is blocked in both rounds.
        EXPECT_TRUE(adblock_engine_check(*set, third_party("https://ads.example/other.js")));
    }
}

TEST(EngineQueries, LevelFlagsDecideTopLevelAndSameSiteRequests) {
    TempDir dir;
    // One rule aims at another site, the other at a path on the page's own site news.example.
    const std::vector<StoredList> lists = {stored(dir, "l", "||ads.example^\n||news.example/ad^\n")};
    auto strong = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
    auto aggressive = adblock_compile_engine(dir.path(), Level::aggressive(), lists, {});
    ASSERT_TRUE(strong && aggressive);

    // A top-level request has no page that asked for it, so the page address is empty.
    const BlockRequest top{"https://ads.example/", "", RequestKind::document, true};
    // Both engines hold the same rules, so the different answers come from the level's flags
    // alone.
    EXPECT_FALSE(adblock_engine_check(*strong, top));
    EXPECT_TRUE(adblock_engine_check(*aggressive, top));

    // Address and page share the host news.example, which makes the request same-site.
    const BlockRequest same_site{"https://news.example/ad/x.png", "https://news.example/", RequestKind::image, false};
    EXPECT_FALSE(adblock_engine_check(*strong, same_site));
    EXPECT_TRUE(adblock_engine_check(*aggressive, same_site));

    // Unknown kind guessed from the address; an unparsable address passes.
    EXPECT_TRUE(adblock_engine_check(*strong, third_party("https://ads.example/x.js", RequestKind::unknown)));
    EXPECT_FALSE(adblock_engine_check(*strong, third_party("not an address")));
}

TEST(EngineQueries, CosmeticsMergeSortedAndHiddenSelectorsOnce) {
    TempDir dir;
    const std::vector<StoredList> lists = {stored(dir, "a", "site.example##.zeta\nsite.example##.alpha\n##.shared\n"),
                                           stored(dir, "b", "site.example##.alpha\nsite.example#@#.zeta\n##.shared\n")};
    auto set = adblock_compile_engine(dir.path(), Level::strong(), lists, {});
    ASSERT_TRUE(set);
    const CosmeticResources page = adblock_engine_cosmetics(*set, "https://site.example/");
    // List a gives .zeta and .alpha, list b gives .alpha again and an exception for .zeta. Merged,
    // .alpha stays once and .zeta drops out, although its rule and its exception are in different
    // lists.
    EXPECT_EQ(page.hide, (std::vector<std::string>{".alpha"}));
    // The exception is still reported, so that a later generic lookup for the page can leave the
    // selector out too.
    EXPECT_EQ(page.exceptions, (std::vector<std::string>{".zeta"}));
    const std::vector<std::string> classes = {"shared"};
    // Both lists hide .shared, but the page should get the selector once.
    EXPECT_EQ(adblock_hidden_selectors(*set, classes, {}, {}), (std::vector<std::string>{".shared"}));
}

}  // namespace
}  // namespace engine_set_test
}  // namespace pellix
