/*
 * Checks, on real files below the test temp folder, which filter lists are read back from the
 * cache, which still have to be fetched, and under what titles they are shown. The fixture lays
 * out a cache folder and a sibling folder outside it, and both live as long as one test. The first
 * test hands over a manifest that mixes good paths with bad ones and looks at what comes back. The
 * second needs a file on disk for one catalog source and none for the other, then compares ids and
 * titles.
 */
#include "library_pane/blocking_collections.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"

namespace pellix {
namespace blocking_collections_test {
namespace {

namespace fs = std::filesystem;

class BlockingCollectionsTest : public ::testing::Test {
protected:
    BlockingCollectionsTest() {
        // The name is fixed, so a tree left by a run that never reached the destructor has to go
        // first. Two runs at once with the same temp folder would delete each other's files.
        root_ = fs::path(::testing::TempDir()) / "pellix-blocking-collections";
        fs::remove_all(root_);
        cache_ = root_ / "cache";
        fs::create_directories(cache_ / "webkit");
        fs::create_directories(root_ / "outside");
    }
    ~BlockingCollectionsTest() override { fs::remove_all(root_); }

    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned. The parent folder must already exist, since a failed open is not reported.
    static fs::path write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path root_;
    fs::path cache_;
};

TEST_F(BlockingCollectionsTest, OnlyListsInsideTheCacheFolderAreRead) {
    const fs::path secret = write(root_ / "outside" / "secret.json", "[\"secret\"]");
    fs::create_symlink(secret, cache_ / "webkit" / "link.json");
    // Eight entries, of which two may survive. The "climbs" path starts with the cache folder but
    // resolves to the outside folder, and "linked" lies inside it but points out.
    const ContentRules manifest{"00ff00ff00ff00ff",
                                {
                                    {"first", write(cache_ / "webkit" / "rules-0.json", "[1]"), 1},
                                    {"missing", cache_ / "webkit" / "rules-1.json", 1},
                                    {"third", write(cache_ / "webkit" / "rules-2.json", "[3]"), 1},
                                    {"climbs", cache_ / "webkit" / ".." / ".." / "outside" / "secret.json", 1},
                                    {"absolute", secret, 1},
                                    {"linked", cache_ / "webkit" / "link.json", 1},
                                    {"relative", "webkit/rules-0.json", 1},
                                    {"not utf-8", write(cache_ / "webkit" / "rules-3.json", "\xff\xfe"), 1},
                                }};
    const std::vector<LoadedRuleList> loaded = render_read_content_rule_lists(manifest, cache_);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].identifier, "first");
    EXPECT_EQ(*loaded[0].text, "[1]");
    EXPECT_EQ(loaded[1].identifier, "third");
    EXPECT_EQ(loaded[1].version, "00ff00ff00ff00ff");
    EXPECT_FALSE(library_path_inside(cache_, cache_)) << "the folder itself is no file in it";
}

TEST_F(BlockingCollectionsTest, ListsToFetchAndTheirTitles) {
    const std::vector<SourceId> ids = {"easylist", "custom-x", "easyprivacy"};
    std::vector<std::string> missing;
    // The result holds pointers, so the ids are copied out for a comparison by value.
    for (const SourceId* id : render_missing_list_ids(ids, {"easyprivacy"})) missing.push_back(*id);
    EXPECT_EQ(missing, (std::vector<std::string>{"easylist", "custom-x"}));
    EXPECT_EQ(render_missing_list_ids(ids, {}).size(), 3u);

    const Source first = adblock_catalog()[0];
    const Source second = adblock_catalog()[1];
    // With a file for the first source alone, the second is the one reported.
    write(adblock_list_path(cache_, first.id), "! list");
    const auto without = render_sources_without_list_file({first, second}, cache_);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(without[0].id, second.id);

    BlockerSettings settings;
    settings.custom_sources.push_back(adblock_custom_source("https://lists.example/mine.txt"));
    // The unknown id in the middle yields no title, and the other two keep their order: three ids,
    // two titles.
    const std::vector<SourceId> named = {second.id, "no-such-list", settings.custom_sources[0].id};
    EXPECT_EQ(render_list_titles(named, settings),
              (std::vector<std::string>{second.title, settings.custom_sources[0].title}));
}

}  // namespace
}  // namespace blocking_collections_test
}  // namespace pellix
