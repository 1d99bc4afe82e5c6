// The list state document: its exact bytes, its lenient reading, and the
// file handling around it (moving an unreadable file aside, atomic and
// overlapping writes).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include <vuro/base/file.hpp>

#include "pellix/adblock/lib/state_file.hpp"
#include "temp_dir.hpp"

namespace pellix {
namespace state_file_test {
namespace {

using testing::TempDir;

// Lists a folder's file names for the tests below, which check the JSON text of the list state,
// its reading, and its saving and loading in a folder. The pure tests pass text through the
// serializer and parser; the file tests give each case a fresh temporary folder and compare both
// the loaded state and the names left in it. Those names show whether a temporary stayed behind or
// a damaged file was moved aside. They are sorted because directory iteration has no fixed order.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

std::string contents_of(const std::filesystem::path& path) { return vuro::read_file(path).value(); }

// A fatal assertion ends only this helper, not the test that called it, and is allowed here
// because the function returns void.
void put(const std::filesystem::path& path, std::string_view bytes) {
    ASSERT_TRUE(vuro::write_file_atomic(path, bytes));
}

// The sample behind the golden text. One record has most fields filled, one holds the largest
// values of the counters with an error that needs escaping, and one is left at its defaults.
ListStates two_lists() {
    ListState fetched;
    fetched.url = "https://easylist-downloads.adblockplus.org/easylist.txt";
    fetched.etag = "W/\"5f-1\"";
    fetched.fetched_at = 1700000000;
    fetched.changed_at = 1699990000;
    fetched.next_fetch = 1700086400;
    fetched.refresh_secs = 86400;
    fetched.bytes = 1234567;
    fetched.content_hash = "00a1b2c3d4e5f6a7";
    fetched.rules = {60000, 40000, 12};
    fetched.last_result = UpdateOutcome::updated();

    ListState failing;
    // The largest 64-bit value, and below it the largest 32-bit one, so any narrowing or detour
    // through floating point would change the digits.
    failing.next_fetch = 18446744073709551615ull;
    failing.failures = 4294967295u;
    failing.last_result = UpdateOutcome::failed("https://x.example/l\u00e9: \"HTTP\" 500\n\x01");
    // Listed out of order on purpose: the document must come out sorted by bytes, with Z before
    // the lower-case ids.
    return {{"tobrin", failing}, {"easylist", fetched}, {"Z", ListState{}}};
}

constexpr std::string_view kTwoListsGolden = R"({
  "version": 1,
  "lists": {
    "Z": {
      "url": null,
      "etag": null,
      "last_modified": null,
      "fetched_at": null,
      "changed_at": null,
      "next_fetch": null,
      "refresh_secs": null,
      "failures": 0,
      "bytes": 0,
      "content_hash": null,
      "rules": {
        "network": 0,
        "cosmetic": 0,
        "unsupported": 0
      },
      "last_result": null
    },
    "easylist": {
      "url": "https://easylist-downloads.adblockplus.org/easylist.txt",
      "etag": "W/\"5f-1\"",
      "last_modified": null,
      "fetched_at": 1700000000,
      "changed_at": 1699990000,
      "next_fetch": 1700086400,
      "refresh_secs": 86400,
      "failures": 0,
      "bytes": 1234567,
      "content_hash": "00a1b2c3d4e5f6a7",
      "rules": {
        "network": 60000,
        "cosmetic": 40000,
        "unsupported": 12
      },
      "last_result": {
        "result": "updated"
      }
    },
    "tobrin": {
      "url": null,
      "etag": null,
      "last_modified": null,
      "fetched_at": null,
      "changed_at": null,
      "next_fetch": 18446744073709551615,
      "refresh_secs": null,
      "failures": 4294967295,
      "bytes": 0,
      "content_hash": null,
      "rules": {
        "network": 0,
        "cosmetic": 0,
        "unsupported": 0
      },
      "last_result": {
        "result": "failed",
        "error": "https://x.example/lé: \"HTTP\" 500\n\u0001"
      }
    }
  }
})";

TEST(StateFile, GoldenBytes) {
    // With no lists the braces stay together on one line instead of opening an indented block.
    EXPECT_EQ(adblock_state_serialize({}), "{\n  \"version\": 1,\n  \"lists\": {}\n}");
    EXPECT_EQ(adblock_state_serialize(two_lists()), kTwoListsGolden);
    ListStates outcomes;
    outcomes["a"].last_result = UpdateOutcome::not_modified();
    outcomes["b"].last_result = UpdateOutcome::not_due();
    const std::string text = adblock_state_serialize(outcomes);
    // The closing brace directly after the result shows that an outcome other than a failure
    // carries no error key.
    EXPECT_NE(text.find("\"last_result\": {\n        \"result\": \"not-modified\"\n      }"), std::string::npos);
    EXPECT_NE(text.find("\"result\": \"not-due\""), std::string::npos);
    EXPECT_EQ(adblock_state_parse(text), outcomes);
}

TEST(StateFile, RoundTripsThroughTheFolder) {
    TempDir temp;
    const auto dir = temp.path() / "cache" / "adblock";
    // With this mask a folder made with default permissions would be 0755, so the check for 0700
    // below passes only if the save restricts access itself. The mask belongs to the whole process
    // and is put back before the first assertion, which could otherwise leave the test with the
    // mask still changed.
    const mode_t old_umask = ::umask(022);
    const auto saved = adblock_state_save(dir, two_lists());
    ::umask(old_umask);
    ASSERT_TRUE(saved) << "missing folders are created";
    // The parent that had to be created is checked as well as the last folder; both must be closed
    // to everyone but the owner.
    for (const auto& folder : {temp.path() / "cache", dir}) {
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
    }
    EXPECT_EQ(contents_of(dir / "state.json"), kTwoListsGolden);
    EXPECT_EQ(adblock_state_load(dir).value(), two_lists());
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.json"}) << "no temporary is left behind";
}

struct ParseCase {
    std::string_view name;
    std::string_view text;
    std::optional<std::size_t> lists;  // none: the document is refused
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class StateReading : public ::testing::TestWithParam<ParseCase> {};

// A document is read completely or refused completely; one bad field in one entry yields no lists
// at all. The count is compared only after the assertion has shown that both sides agree on
// acceptance.
TEST_P(StateReading, AcceptsOrRefusesWhole) {
    const ParseCase& c = GetParam();
    auto lists = adblock_state_parse(c.text);
    ASSERT_EQ(lists.has_value(), c.lists.has_value()) << c.text;
    if (lists) {
        EXPECT_EQ(lists->size(), *c.lists);
    }
}

constexpr std::string_view kValidEntry = R"("easylist":{"url":"https://a.example/l.txt","failures":1})";

// Unknown keys are skipped at every depth and absent fields take defaults, but a known field that
// is present must be right. Null is accepted for optional fields such as url and refused for
// failures and rules. Whole numbers must be written as such, so 2.0 is refused, and 4294967296 is
// one more than a 32-bit field holds. A repeated list id is allowed and counts once, whereas a
// repeated field within a record is refused.
INSTANTIATE_TEST_SUITE_P(
    Documents, StateReading,
    ::testing::Values(
        ParseCase{"version_alone", R"({"version":1})", 0}, ParseCase{"no_lists", R"({"version":1,"lists":{}})", 0},
        ParseCase{"keys_in_any_order", R"({"lists":{"a":{}},"version":1})", 1},
        ParseCase{"empty_entry_beside_full_one",
                  R"({"version":1,"lists":{"a":{},)"
                  "\"easylist\":{\"failures\":3}}}",
                  2},
        ParseCase{"unknown_keys_anywhere",
                  R"({"extra":[{"x":1}],"version":1,"lists":{"a":{"new":{"deep":[1,2]},"rules":{"more":1}}}})", 1},
        ParseCase{"trailing_white_space", "{\"version\":1,\"lists\":{}} \r\n\t", 0},
        ParseCase{"nulls_for_optional_fields",
                  R"({"version":1,"lists":{"a":{"url":null,"fetched_at":null,"last_result":null}}})", 1},
        ParseCase{"outcome_with_extra_keys",
                  R"({"version":1,"lists":{"a":{"last_result":{"error":"x","result":"updated","n":1}}}})", 1},
        ParseCase{"repeated_list_id", R"({"version":1,"lists":{"a":{},"a":{}}})", 1},
        ParseCase{"empty_file", "", std::nullopt},
        ParseCase{"truncated", R"({"version":1,"lists":{"a":{"url":"https://a.exa)", std::nullopt},
        ParseCase{"not_an_object", "[1,{}]", std::nullopt},
        ParseCase{"version_2",
                  R"({"version":2,"lists":{)"
                  "\"easylist\":{}}}",
                  std::nullopt},
        ParseCase{"version_missing", R"({"lists":{"easylist":{}}})", std::nullopt},
        ParseCase{"version_too_large", R"({"version":4294967296,"lists":{}})", std::nullopt},
        ParseCase{"version_as_text", R"({"version":"1","lists":{}})", std::nullopt},
        ParseCase{"version_twice", R"({"version":1,"version":1,"lists":{}})", std::nullopt},
        ParseCase{"field_twice", R"({"version":1,"lists":{"a":{"url":null,"url":null}}})", std::nullopt},
        ParseCase{"negative_failures", R"({"version":1,"lists":{"a":{"failures":-1}}})", std::nullopt},
        ParseCase{"fractional_bytes", R"({"version":1,"lists":{"a":{"bytes":1.5}}})", std::nullopt},
        ParseCase{"whole_float_bytes", R"({"version":1,"lists":{"a":{"bytes":2.0}}})", std::nullopt},
        ParseCase{"failures_too_large", R"({"version":1,"lists":{"a":{"failures":4294967296}}})", std::nullopt},
        ParseCase{"rule_count_too_large", R"({"version":1,"lists":{"a":{"rules":{"network":4294967296}}}})",
                  std::nullopt},
        ParseCase{"null_failures", R"({"version":1,"lists":{"a":{"failures":null}}})", std::nullopt},
        ParseCase{"null_rules", R"({"version":1,"lists":{"a":{"rules":null}}})", std::nullopt},
        ParseCase{"url_as_number", R"({"version":1,"lists":{"a":{"url":5}}})", std::nullopt},
        ParseCase{"entry_as_array", R"({"version":1,"lists":{"a":[]}})", std::nullopt},
        ParseCase{"lists_as_array", R"({"version":1,"lists":[]})", std::nullopt},
        ParseCase{"failed_without_error", R"({"version":1,"lists":{"a":{"last_result":{"result":"failed"}}}})",
                  std::nullopt},
        ParseCase{"tag_in_capitals", R"({"version":1,"lists":{"a":{"last_result":{"result":"Updated"}}}})",
                  std::nullopt},
        ParseCase{"outcome_without_tag", R"({"version":1,"lists":{"a":{"last_result":{}}}})", std::nullopt},
        ParseCase{"outcome_tag_twice",
                  R"({"version":1,"lists":{"a":{"last_result":{"result":"updated","result":"updated"}}}})",
                  std::nullopt},
        ParseCase{"text_after_document", "{\"version\":1,\"lists\":{}} x", std::nullopt},
        ParseCase{"byte_order_mark", "\xEF\xBB\xBF{\"version\":1,\"lists\":{}}", std::nullopt}));

TEST(StateFile, ReadsEveryField) {
    // The first entry leaves out last_result and the second gives only one of the three rule
    // counts, so the checks cover defaults next to values that were read.
    const std::string text = std::string(R"({"version":1,"lists":{)") + std::string(kValidEntry) +
                             R"(,"b":{"rules":{"cosmetic":7},"last_result":{"result":"failed","error":"e"},)"
                             R"("next_fetch":18446744073709551615}}})";
    auto lists = adblock_state_parse(text);
    ASSERT_TRUE(lists);
    const ListState& a = lists->at("easylist");
    EXPECT_EQ(a.url, "https://a.example/l.txt");
    EXPECT_EQ(a.failures, 1u);
    EXPECT_EQ(a.last_result, std::nullopt);
    const ListState& b = lists->at("b");
    EXPECT_EQ(b.rules, (RuleCounts{0, 7, 0}));
    EXPECT_EQ(b.last_result, UpdateOutcome::failed("e"));
    // This value has no exact double, so it survives only if the number is read as an integer.
    EXPECT_EQ(b.next_fetch, 18446744073709551615ull);
    // A key the record does not define is not written back.
    auto extra = adblock_state_parse(R"({"version":1,"lists":{"a":{"later":true}}})");
    ASSERT_TRUE(extra);
    EXPECT_EQ(adblock_state_serialize(*extra).find("later"), std::string::npos);
}

// Having no state file is the normal first run: loading answers an empty state, not an error, and
// creates neither the file nor the folder.
TEST(StateFile, MissingFileCreatesNothing) {
    TempDir temp;
    EXPECT_TRUE(adblock_state_load(temp.path()).value().empty());
    EXPECT_TRUE(names_in(temp.path()).empty());
    EXPECT_TRUE(adblock_state_load(temp.path() / "absent").value().empty());
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "absent"));
}

// Covers text cut off in the middle and well-formed JSON of a version that is not supported. Both
// load as empty, and the old bytes are kept under another name, so the next save cannot overwrite
// them.
TEST(StateFile, UnreadableFileIsMovedAsideBeforeTheNextSave) {
    for (std::string_view damaged :
         {std::string_view(R"({"version":1,"lists":{"a":{"fail)"), std::string_view(R"({"version":7,"lists":{}})")}) {
        TempDir temp;
        put(temp.path() / "state.json", damaged);
        EXPECT_TRUE(adblock_state_load(temp.path()).value().empty());
        auto names = names_in(temp.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(names[0].starts_with("state.json.unreadable-")) << names[0];
        // The suffix has a fixed length of 16 characters.
        EXPECT_EQ(names[0].size(), std::string_view("state.json.unreadable-").size() + 16);
        EXPECT_EQ(contents_of(temp.path() / names[0]), damaged);

        ASSERT_TRUE(adblock_state_save(temp.path(), two_lists()));
        EXPECT_EQ(names_in(temp.path()).size(), 2u);
        EXPECT_EQ(contents_of(temp.path() / names[0]), damaged) << "the save left the old file alone";

        // A second damaged file gets its own name.
        put(temp.path() / "state.json", damaged);
        EXPECT_TRUE(adblock_state_load(temp.path()).value().empty());
        // Both files are now set aside and no state.json remains. The damaged bytes are the same
        // both times, so a name made from the content alone would have collided and left one file.
        EXPECT_EQ(names_in(temp.path()).size(), 2u);
    }
}

TEST(StateFile, ReadErrorIsAnsweredAndTheFileStays) {
    TempDir temp;
    // A folder in the file's place: opening succeeds, reading fails.
    std::filesystem::create_directories(temp.path() / "state.json" / "inside");
    // A failed read says nothing about the content, so it must surface as an error. Answering an
    // empty state here would let the caller go on as if no lists had ever been fetched.
    const auto loaded = adblock_state_load(temp.path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), std::errc::is_a_directory);
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"state.json"});
}

// An empty result alone is no reason to move the file: this document is valid and merely has no
// lists.
TEST(StateFile, ReadableButEmptyFileStaysInPlace) {
    TempDir temp;
    put(temp.path() / "state.json", R"({"version":1})");
    EXPECT_TRUE(adblock_state_load(temp.path()).value().empty());
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"state.json"});
}

TEST(StateFile, FailedReplaceReportsAndLeavesNoTemporary) {
    TempDir temp;
    // A folder with content where the file should go: the rename fails.
    std::filesystem::create_directories(temp.path() / "state.json" / "inside");
    // The new content has been written to a temporary by the time the rename fails, so the error
    // path has to remove it; the names checked below would show a leftover.
    auto saved = adblock_state_save(temp.path(), two_lists());
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().message().empty());
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"state.json"});
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "state.json"));
}

// Four threads save eight times each into the same folder. The versions differ in letter and
// length, with addresses of 100 to 400 characters in 50 lists, so a file mixed from two writers or
// cut short would equal none of them.
TEST(StateFile, OverlappingSavesLeaveOneCompleteVersion) {
    TempDir temp;
    std::vector<ListStates> versions(4);
    for (std::size_t v = 0; v < versions.size(); ++v) {
        for (int i = 0; i < 50; ++i) {
            ListState state;
            state.bytes = v;
            state.url = std::string(100 * (v + 1), static_cast<char>('a' + v));
            versions[v]["list-" + std::to_string(i)] = state;
        }
    }
    std::vector<std::thread> writers;
    for (const ListStates& version : versions) {
        // The references stay valid because temp and versions outlive the threads, which are all
        // joined before anything is read back.
        writers.emplace_back([&temp, &version] {
            for (int round = 0; round < 8; ++round) EXPECT_TRUE(adblock_state_save(temp.path(), version));
        });
    }
    for (std::thread& writer : writers) writer.join();
    const ListStates stored = adblock_state_load(temp.path()).value();
    // Which version wins depends on timing, so any one of the four is accepted.
    EXPECT_TRUE(std::ranges::find(versions, stored) != versions.end()) << "the file holds one whole version";
    EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"state.json"});
}

TEST(StateFile, AtomicWriteCreatesFoldersAndReplaces) {
    TempDir temp;
    const auto path = temp.path() / "a" / "b" / "easylist.txt";
    ASSERT_TRUE(adblock_write_file_atomic(path, "first"));
    // The second write finds both the folders and the file in place, and must replace the content
    // rather than add to it or fail.
    ASSERT_TRUE(adblock_write_file_atomic(path, "second"));
    EXPECT_EQ(contents_of(path), "second");
    EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"easylist.txt"});
    // A parent that is a file cannot be created.
    put(temp.path() / "file", "x");
    // Creating the missing folders cannot succeed when a regular file stands where the parent
    // should be, and that has to come back as a failure.
    EXPECT_FALSE(adblock_write_file_atomic(temp.path() / "file" / "list.txt", "x"));
}

}  // namespace
}  // namespace state_file_test
}  // namespace pellix
