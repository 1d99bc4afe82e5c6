// Exporting a level's lists as content-rule files.
#include <gtest/gtest.h>

#include <vuro/base/file.hpp>
#include <vuro/base/json_parse.hpp>

#include "pellix/adblock/blocker/content_export.hpp"
#include "support.hpp"

namespace pellix {
namespace content_export_test {
namespace {

using testing::TempDir;

// Exports a level's stored lists as JSON rule files with a manifest and reads the results back
// from disk. The exporter splits the blocking rules by a limit on rules per file and repeats the
// exceptions in each file. An export is reused while its inputs and limit stay the same and its
// files exist. The constant is the exact text of the exception the exporter adds itself, so a
// change in key order or resource types fails the comparison.
constexpr std::string_view kSubresourceException =
    R"({"action":{"type":"ignore-previous-rules"},"trigger":{"load-type":["first-party"],)"
    R"("resource-type":["image","style-sheet","script","font","raw","svg-document","media"],"url-filter":".*"}})";

class ContentExport : public ::testing::Test {
protected:
    // The text always goes to the same list.txt, so a second call in one test overwrites the first
    // list. The hash is not computed from the text; a test that changes the text passes another
    // hash.
    std::vector<StoredList> lists(std::string_view text, std::string hash = std::string(16, '1')) {
        const auto path = dir.write("list.txt", text);
        return {StoredList{path, std::move(hash), "easylist", ListFormat::adblock, ListPurpose::ads}};
    }
    std::string file(const std::filesystem::path& path) { return vuro::read_file(path).value(); }

    TempDir dir;
};

TEST_F(ContentExport, SplitsBlockingRulesUnderTheLimitWithEveryExceptionInEachFile) {
    const auto input = lists("||a.example^\n||b.example^\n||c.example^\n");
    // Two exceptions: the converted first-party document one and our own.
    auto manifest = adblock_export_content_rules(dir.path(), Level::strong(), input, 4);
    ASSERT_TRUE(manifest) << adblock_error_text(manifest.error());
    // The limit of 4 less two exceptions leaves room for two blocking rules per file. Three rules
    // thus give 2 + 2 = 4 in the first file and 1 + 2 = 3 in the second.
    ASSERT_EQ(manifest->lists.size(), 2u);
    EXPECT_EQ(manifest->lists[0].identifier, "vuro-adblock-strong-0");
    EXPECT_EQ(manifest->lists[0].rules, 4u);
    EXPECT_EQ(manifest->lists[1].rules, 3u);
    const std::string second = file(manifest->lists[1].path);
    // The exception must come last, because ignore-previous-rules only acts on rules that stand
    // before it in the same file.
    EXPECT_TRUE(second.ends_with(std::string(kSubresourceException) + "]")) << second;
    EXPECT_TRUE(manifest->lists[0].path.parent_path().filename().string().starts_with("webkit-strong-"));

    // Unchanged inputs: the same manifest, files untouched; a lost file rebuilds.
    const auto again = adblock_export_content_rules(dir.path(), Level::strong(), input, 4);
    EXPECT_EQ(again, manifest);
    std::filesystem::remove(manifest->lists[1].path);
    EXPECT_EQ(adblock_export_content_rules(dir.path(), Level::strong(), input, 4), manifest);
    // The rebuilt file has the same bytes as the lost one, so the output depends on nothing but
    // the inputs.
    EXPECT_EQ(file(manifest->lists[1].path), second);

    // Another limit is another folder; the older one of the level goes.
    const auto wider = adblock_export_content_rules(dir.path(), Level::strong(), input, 10);
    ASSERT_TRUE(wider);
    // Level and lists are unchanged, so the limit itself must be part of the version.
    EXPECT_NE(wider->version, manifest->version);
    EXPECT_FALSE(std::filesystem::exists(manifest->lists[0].path.parent_path()));
    const auto read = vuro::json_parse(file(wider->lists[0].path.parent_path() / "manifest.json"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->find("version")->as_string(), wider->version);
}

TEST_F(ContentExport, SelectsAndRewritesRules) {
    // One rule for a named site, one generic rule with an excluded site, one with a procedural
    // selector, and one that merely has similar text inside a quoted attribute value.
    const auto input = lists(
        "a.example##.ad\n"
        "~c.example##.generic\n"
        "d.example##div:xpath(//x)\n"
        "d.example##div[title=\":XPATH(\"]\n");
    auto manifest = adblock_export_content_rules(dir.path(), Level::strong(), input, 100);
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->lists.size(), 1u);
    const std::string rules = file(manifest->lists[0].path);
    // The domain gets a leading star, which makes the rule cover subdomains as well.
    EXPECT_TRUE(rules.contains(R"("if-domain":["*a.example"])")) << rules;
    EXPECT_FALSE(rules.contains(".generic"));
    // The search is case-sensitive, so this does not trip over the upper-case text that the next
    // check expects to be kept.
    EXPECT_FALSE(rules.contains(":xpath("));
    EXPECT_TRUE(rules.contains(":XPATH("));
}

TEST_F(ContentExport, AggressiveKeepsNoFirstPartyExceptions) {
    const auto input = lists("||a.example^\n");
    auto manifest = adblock_export_content_rules(dir.path(), Level::aggressive(), input, 100);
    ASSERT_TRUE(manifest);
    const std::string rules = file(manifest->lists.at(0).path);
    // The same kind of list at the strong level brings two first-party exceptions; here both have
    // to be absent.
    EXPECT_FALSE(rules.contains("first-party")) << rules;
}

TEST_F(ContentExport, LimitsAndEmptyExports) {
    // A list with only a comment gives no blocking rules, so no file is written for the exceptions
    // alone and even a limit of 1 is no error.
    auto none = adblock_export_content_rules(dir.path(), Level::strong(), lists("! nothing\n"), 1);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->lists.empty());
    // Two exceptions fill the limit of 2 and leave 2 - 2 = 0 places for the blocking rule, so the
    // export fails instead of dropping rules.
    auto full = adblock_export_content_rules(dir.path(), Level::strong(), lists("||a.example^\n", "2"), 2);
    ASSERT_FALSE(full);
    EXPECT_EQ(adblock_error_text(full.error()),
              "filter compiler error: 2 exception rules leave no room under the limit of 2");
    const std::vector<StoredList> gone = {
        StoredList{dir.file("gone.txt"), "1", "easyprivacy", ListFormat::adblock, ListPurpose::privacy}};
    // The error names the list by its id, not by its path.
    EXPECT_EQ(adblock_export_content_rules(dir.path(), Level::strong(), gone, 10).error(),
              BlockerError::cache("stored list easyprivacy is missing"));
}

}  // namespace
}  // namespace content_export_test
}  // namespace pellix
