/*
 * Exercises the store of remembered window frames against a real file in a temporary folder. The
 * fixture points VURO_DATA_DIR at that folder, so saving, looking up and reading lines work on one
 * config file, which the tests also write and read directly as raw text. Expectations go both
 * ways: from hand-written lines to parsed frames, and from a save back to the exact file content.
 * The visibility rule is pure geometry, so it is tested without the fixture.
 */
#include "vuro/core/frames.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vuro/testing/support.hpp"

namespace vuro {
namespace frames_test {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

class FramesTest : public ::testing::Test {
protected:
    FramesTest() { env.set("VURO_DATA_DIR", dir.path().string()); }

    std::filesystem::path file() const { return dir.path() / "config" / kFramesFileName; }
    void write(std::string_view text) const { dir.write(std::filesystem::path("config") / kFramesFileName, text); }
    std::string content() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declared before env, so it is built first and destroyed last: the folder still exists when
    // the environment is restored.
    testing::TempDir dir;
    testing::ScopedEnv env;
};

TEST_F(FramesTest, ASaveReplacesTheKeysLinesAndKeepsEveryOtherLine) {
    // Of the three main lines the first valid one answers the lookup. The last has width 0, so it
    // is not a frame at all.
    write("main\t0\t0\t800\t600\t0\n# note\nother\t1\t2\t3\t4\t1\nmain\t5\t5\t5\t5\t1\nmain\t1\t2\t0\t5\t1");
    EXPECT_THAT(frames_lookup("main"), Optional(RememberedFrame{0, 0, 800, 600, false}));

    frames_save("main", {10, 20.5, 1280, 840, false});
    // Both valid main lines are gone, but the zero-width one stays because only parsed frames
    // count as the key's own. It had no line feed at its end, so one must be added before the new
    // line is appended.
    EXPECT_EQ(content(), "# note\nother\t1\t2\t3\t4\t1\nmain\t1\t2\t0\t5\t1\nmain\t10\t20.5\t1280\t840\t0\n");
    EXPECT_THAT(frames_lookup("main"), Optional(RememberedFrame{10, 20.5, 1280, 840, false}));
    EXPECT_THAT(frames_lookup("other"), Optional(RememberedFrame{1, 2, 3, 4, true}));

    // Negative, huge and fractional values must survive the trip through text exactly, since the
    // comparison allows no tolerance.
    frames_save("other", {-7.5, 1e300, 0.1, 3, true});
    EXPECT_THAT(frames_lookup("other"), Optional(RememberedFrame{-7.5, 1e300, 0.1, 3, true}));
    EXPECT_THAT(frames_read_lines().back(), ::testing::StartsWith("other\t"));
}

TEST_F(FramesTest, OnlyWellFormedLinesAreFrames) {
    struct Case {
        std::string_view line;
        bool frame;
        bool maximised = false;
    };
    // A sixth field must be there but may hold anything; only exactly "1" means maximised, so "01"
    // and "true" give a normal frame. Fields after it are ignored, while numbers must be finite,
    // complete and, for the sizes, above zero.
    const Case cases[] = {
        {"k\t1\t2\t3\t4\t1", true, true}, {"k\t1\t2\t3\t4\t1\textra\tfields", true, true},
        {"k\t1\t2\t3\t4\t", true},        {"k\t1\t2\t3\t4\ttrue", true},
        {"k\t1\t2\t3\t4\t01", true},      {"k\t1\t2\t3\t4", false},  // five fields
        {"k\t1\t2\t0\t4\t0", false},      {"k\t1\t2\t3\t-4\t0", false},
        {"k\t1\t2\tNaN\t4\t0", false},    {"k\t1\t2\t3x\t4\t0", false},
        {"k\t\t2\t3\t4\t0", false},       {"", false},
        {"k\tinf\t2\t3\t4\t0", false},    {"k\t1\tnan\t3\t4\t0", false},
        {"k\t1\t2\tinf\t4\t0", false},    {"k\t1\t2\t3\tinf\t0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto parsed = frames_parse_line(c.line);
        ASSERT_EQ(parsed.has_value(), c.frame);
        if (parsed) {
            EXPECT_EQ(parsed->second.maximised, c.maximised);
        }
    }
}

TEST_F(FramesTest, CarriageReturnsAndAMissingLastLineFeedReadTheSame) {
    write("a\t1\t2\t3\t4\t1\r\nb\t5\t6\t7\t8\t0");
    EXPECT_THAT(frames_read_lines(), ElementsAre("a\t1\t2\t3\t4\t1", "b\t5\t6\t7\t8\t0"));
    EXPECT_THAT(frames_lookup("a"), Optional(RememberedFrame{1, 2, 3, 4, true}));
}

TEST_F(FramesTest, KeysWithTabsOrLineFeedsCannotCorruptTheFile) {
    write("a\t1\t2\t3\t4\t0\n");
    // Written raw, this key would end its line early and leave a second, false line for "a" behind
    // it.
    const std::string key = "evil\t9\t9\t9\t9\t1\na";
    frames_save(key, {5, 6, 7, 8, true});
    frames_save("back\\slash\\t", {1, 1, 1, 1, false});

    EXPECT_EQ(frames_read_lines().size(), 3U);
    EXPECT_THAT(frames_lookup("a"), Optional(RememberedFrame{1, 2, 3, 4, false}));
    EXPECT_THAT(frames_lookup(key), Optional(RememberedFrame{5, 6, 7, 8, true}));
    EXPECT_THAT(frames_lookup("back\\slash\\t"), Optional(RememberedFrame{1, 1, 1, 1, false}));
    // A backslash followed by the letter t and a real tab are different keys, so the backslash
    // itself has to be escaped as well.
    EXPECT_EQ(frames_lookup("back\\slash\t"), std::nullopt);
}

TEST_F(FramesTest, AnUnreadableFileIsMovedAsideBeforeASave) {
    // The last two bytes are not valid UTF-8. They make the whole file unreadable, including its
    // well-formed first line.
    write("main\t1\t2\t3\t4\t0\n\xff\xfe\n");
    EXPECT_TRUE(frames_read_lines().empty());
    EXPECT_EQ(frames_lookup("main"), std::nullopt);

    frames_save("main", {5, 6, 7, 8, false});
    EXPECT_EQ(content(), "main\t5\t6\t7\t8\t0\n");
    // The suffix after the prefix is left open, so the test counts matching names instead of
    // expecting an exact one.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
        if (entry.path().filename().string().starts_with("vuro-windows.txt.unreadable-")) ++kept;
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(FramesTest, WithoutADataFolderNothingIsReadOrWritten) {
    env.unset("VURO_DATA_DIR").unset("XDG_CONFIG_HOME").unset("HOME");
    frames_save("main", {1, 2, 3, 4, false});
    EXPECT_TRUE(frames_read_lines().empty());
    EXPECT_EQ(frames_lookup("main"), std::nullopt);
}

TEST(FramesVisibleTest, AFrameMustOverlapAScreenEnoughToBeGrabbed) {
    const Rect screen{0, 0, 1920, 1080};
    // With no screens given there is nothing to judge by, and the frame counts as visible.
    EXPECT_TRUE(frames_frame_visible({5000, 0, 800, 600, false}, {}));
    EXPECT_FALSE(frames_frame_visible({5000, 0, 800, 600, false}, {&screen, 1}));
    // An overlap of 64 by 32 is just enough; one pixel less in width fails.
    EXPECT_TRUE(frames_frame_visible({1920 - 64, 1080 - 32, 800, 600, false}, {&screen, 1}));
    EXPECT_FALSE(frames_frame_visible({1920 - 63, 0, 800, 600, false}, {&screen, 1}));
}

}  // namespace
}  // namespace frames_test
}  // namespace vuro
