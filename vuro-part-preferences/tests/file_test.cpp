#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/log.hpp"
#include "vuro/prefs/file.hpp"
#include "vuro/prefs/testing/file_fixture.hpp"
#include "vuro/reactive/batch.hpp"

namespace vuro {
namespace file_test {
namespace {

using testing::PrefsFileTest;

struct Stored {
    std::string key, value, file;
};

TEST_F(PrefsFileTest, ValuesToFileBytesAndBack) {
    const std::vector<Stored> table = {
        {"plain", "value", "plain=value\n"},
        {"empty", "", "empty=\n"},
        {"k", "a=b=c", "k=a\\eb\\ec\n"},
        {"k", "back\\slash\\", "k=back\\\\slash\\\\\n"},
        {"k", "two\nlines\r\n", "k=two\\nlines\\r\\n\n"},
        {"a=b", "x", "a\\eb=x\n"},
        {"k", "tab\t \xc3\xbc\xe2\x82\xac", "k=tab\t \xc3\xbc\xe2\x82\xac\n"},
        {"", "no key", "=no key\n"},
    };
    for (const auto& c : table) {
        std::filesystem::remove(file());
        reload();
        ASSERT_TRUE(prefs_file_set(c.key, c.value)) << c.file;
        EXPECT_EQ(bytes(), c.file);
        reload();
        EXPECT_EQ(prefs_file_get(c.key), c.value) << c.file;
    }
}

TEST_F(PrefsFileTest, LinesAreSortedByKeyBytesOnePerKey) {
    ASSERT_TRUE(prefs_file_set("b", "2"));
    ASSERT_TRUE(prefs_file_set("a.z", "1"));
    ASSERT_TRUE(prefs_file_set("B", "0"));
    ASSERT_TRUE(prefs_file_set("b", "3"));
    EXPECT_EQ(bytes(), "B=0\na.z=1\nb=3\n");
    EXPECT_TRUE(prefs_file_remove("a.z"));
    EXPECT_EQ(bytes(), "B=0\nb=3\n");
}

TEST_F(PrefsFileTest, HandWrittenLines) {
    struct Case {
        std::string content;
        std::map<std::string, std::string> expected;
    };
    const std::vector<Case> table = {
        {"k=a=b\n", {{"k", "a=b"}}},  {"=v\n", {{"", "v"}}},
        {"k=\\q\\", {{"k", "q"}}},    {"a=1\r\nb=2\r\n\r\n\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"a=1\r", {{"a", "1\r"}}},    {"k= spaced \n", {{"k", " spaced "}}},
        {"k=1\nk=2\n", {{"k", "2"}}},
    };
    for (const auto& c : table) {
        write_by_hand(c.content);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(prefs_file_get(key), value) << c.content;
    }
    // The duplicate's next save keeps one line.
    ASSERT_TRUE(prefs_file_set("z", "9"));
    EXPECT_EQ(bytes(), "k=2\nz=9\n");
}

TEST_F(PrefsFileTest, RemovingAnAbsentKeyLeavesTheFileAlone) {
    ASSERT_TRUE(prefs_file_set("k", "v"));
    const ino_t before = inode();
    EXPECT_FALSE(prefs_file_remove("absent"));
    EXPECT_EQ(inode(), before);
    // An unchanged value is written again.
    ASSERT_TRUE(prefs_file_set("k", "v"));
    EXPECT_NE(inode(), before);
}

TEST_F(PrefsFileTest, StrayLinesArePassedOverAndTheRestIsKept) {
    // One line without "=", even a single space, costs only itself.
    write_by_hand("theme=dark\nno separator here\n \nhome=https://example.org/\n");
    EXPECT_EQ(prefs_file_get("theme"), "dark");
    EXPECT_EQ(prefs_file_get("home"), "https://example.org/");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) EXPECT_EQ(entry.path(), file());

    // The next save keeps every setting that was read and drops the stray lines.
    ASSERT_TRUE(prefs_file_set("zoom", "125"));
    EXPECT_EQ(bytes(), "home=https://example.org/\ntheme=dark\nzoom=125\n");
}

// A line that is not UTF-8 costs only itself; the whole file's bytes are kept
// beside the store before the next save drops that line.
TEST_F(PrefsFileTest, ALineThatIsNotUtf8IsPassedOverAndTheFileKeptAside) {
    const std::string content = "good=1\n\xff\xfe=bad\nlater=\xc3(\nzoom=125\n";
    LogCapture log;
    write_by_hand(content);
    EXPECT_EQ(prefs_file_get("good"), "1");
    EXPECT_EQ(prefs_file_get("zoom"), "125");
    EXPECT_EQ(prefs_file_get("later"), std::nullopt);
    EXPECT_TRUE(log.contains("not UTF-8 text (2, 3)"));
    EXPECT_EQ(bytes(), content);

    ASSERT_TRUE(prefs_file_set("new", "x"));
    EXPECT_EQ(bytes(), "good=1\nnew=x\nzoom=125\n");
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path() != file()) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].filename().string().starts_with("test.prefs.store.unreadable-"));
    EXPECT_EQ(read_file(kept[0]).value(), content);

    // Later saves replace the mended file and leave the kept one alone.
    ASSERT_TRUE(prefs_file_set("new", "y"));
    EXPECT_EQ(bytes(), "good=1\nnew=y\nzoom=125\n");
    EXPECT_EQ(read_file(kept[0]).value(), content);
}

TEST_F(PrefsFileTest, FileThatCannotBeReadIsNeverReplaced) {
    dir.write("test.prefs.store/inside", "kept");
    LogCapture log;
    reload();
    EXPECT_TRUE(log.contains("cannot read the preference file"));
    EXPECT_FALSE(prefs_file_set("k", "v"));
    EXPECT_EQ(read_file(file() / "inside").value(), "kept");
}

TEST_F(PrefsFileTest, ManySetsInOneBatchMakeOneWrite) {
    ASSERT_TRUE(prefs_file_set("first", "0"));
    const ino_t before = inode();
    reactive_batch([&] {
        for (int i = 0; i < 50; ++i) EXPECT_TRUE(prefs_file_set("key" + std::to_string(i % 5), std::to_string(i)));
        EXPECT_TRUE(prefs_file_remove("first"));
        // Nothing reaches the file before the round ends; reads see the changes.
        EXPECT_EQ(inode(), before);
        EXPECT_EQ(prefs_file_get("key4"), "49");
    });
    EXPECT_EQ(bytes(), "key0=45\nkey1=46\nkey2=47\nkey3=48\nkey4=49\n");
}

// The process-exit hook's write: at once, inside a round too, with the
// round's changes still due, since no round will end to write them.
TEST_F(PrefsFileTest, SetNowWritesAtOnceWithTheChangesStillDue) {
    reactive_batch([&] {
        EXPECT_TRUE(prefs_file_set("due", "1"));
        EXPECT_TRUE(prefs_file_set_now("session", "s"));
        EXPECT_EQ(bytes(), "due=1\nsession=s\n");
    });
    EXPECT_EQ(bytes(), "due=1\nsession=s\n");
}

TEST_F(PrefsFileTest, FailedWritesAreReported) {
    dir.write("blocker", "a file, not a folder");
    env.set("VURO_PREFS_DIR", (dir.path() / "blocker" / "prefs").string());
    EXPECT_FALSE(prefs_file_set("direct", "v"));

    LogCapture log;
    reactive_batch([] { EXPECT_TRUE(prefs_file_set("deferred", "v")); });
    EXPECT_TRUE(log.contains("refused to write `deferred`"));
    reload();  // nothing is left due for the end of the process to write
}

// The file size limit refuses the write's bytes as a full disk does, while
// the file can still be linked aside.
TEST_F(PrefsFileTest, AFileWithPassedOverLinesStaysInPlaceWhenItsReplacementCannotBeWritten) {
    const std::string content = "good=1\n\xff=bad\n";
    write_by_hand(content);
    const auto run = [&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit size_limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &size_limit);
        std::_Exit(prefs_file_set("new", "x") ? 2 : 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(bytes(), content);
    reload();
    EXPECT_EQ(prefs_file_get("good"), "1");
}

// A folder that takes no files, as a full disk takes none, until the
// user makes room; no change comes after.
TEST_F(PrefsFileTest, ChangesAFailedWriteKeptAreWrittenAsTheProcessEnds) {
    dir.write("blocker", "a file, not a folder");
    const std::filesystem::path blocker = dir.path() / "blocker";
    env.set("VURO_PREFS_DIR", (blocker / "prefs").string());
    const auto run = [&] {
        if (prefs_file_set("kept", "v")) std::_Exit(2);
        std::filesystem::remove(blocker);
        std::exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(blocker / "prefs" / "test.prefs.store").value_or("none"), "kept=v\n");
}

TEST_F(PrefsFileTest, Location) {
    EXPECT_EQ(prefs_file_path(), file());
    env.unset("VURO_APP_ID");
    EXPECT_EQ(prefs_file_path(), dir.file("org.Kestrum.app.Pellix.store"));

    env.unset("VURO_PREFS_DIR").set("VURO_DATA_DIR", dir.path().string());
    EXPECT_EQ(prefs_file_path(), dir.path() / "config" / "preferences.store");
    ASSERT_TRUE(prefs_file_set("k", "v"));
    EXPECT_EQ(read_file(*prefs_file_path()).value(), "k=v\n");

    for (const char* name : {"VURO_DATA_DIR", "XDG_CONFIG_HOME", "HOME"}) env.unset(name);
    EXPECT_EQ(prefs_file_path(), std::nullopt);
    EXPECT_EQ(prefs_file_get("k"), std::nullopt);
    EXPECT_FALSE(prefs_file_set("k", "v"));
}

}  // namespace
}  // namespace file_test
}  // namespace vuro
