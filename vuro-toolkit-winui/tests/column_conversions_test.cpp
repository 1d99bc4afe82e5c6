/*
 * Checks conversions from typed values to flat text and from fixed-size native records to typed
 * ones: colours, joined fields, vector markup, monitors and jump list lines. In the colour and
 * markup columns a missing value still yields an entry, so positions keep matching the input. The
 * markup tests need their fixture, which writes real files and points an environment variable at
 * their directory.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/jump_list.hpp"

namespace vuro::testing {
namespace column_conversions_test {
namespace {

TEST(ColumnConversions, ColourValues) {
    using C = std::optional<std::array<double, 4>>;
    // Red fills the lowest byte and alpha the highest, so opaque black is 0xFF000000 = 4278190080.
    // Channels are clamped to 0..1 and the scaled value is truncated: 0.999 * 255 = 254.7 gives
    // 254, while 2 gives 255.
    auto values = tk_colour_column_values(
        {C{{1, 1, 1, 1}}, C{{0, 0, 0, 1}}, C{{0.999, 0, 0, 0}}, C{{2, -1, 0, 0}}, std::nullopt});
    EXPECT_EQ(values, (std::vector<std::string>{"4294967295", "4278190080", "254", "255", "0"}));
}

TEST(ColumnConversions, FieldTextAndJoin) {
    EXPECT_EQ(tk_field_text("a\tb\nc"), "a b c");
    EXPECT_EQ(tk_join_texts({"a", "", "c"}, "\n"), "a\n\nc");
    EXPECT_EQ(tk_join_texts({}, "\n"), "");
}

class MarkupColumn : public ::testing::Test {
protected:
    MarkupColumn() {
        root = std::filesystem::temp_directory_path() /
               ("vuro-vectors-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(root);
        std::ofstream(root / "star.xamlgeom") << "<a>\n<b>\n</a>";
        // Lies beside the root, so ../outside names a file that exists and its absence can't
        // explain the empty result.
        std::ofstream(root.parent_path() / "outside.xamlgeom") << "secret";
        ::setenv("VURO_VECTOR_XAML_ROOT", root.c_str(), 1);
    }
    ~MarkupColumn() override {
        ::unsetenv("VURO_VECTOR_XAML_ROOT");
        std::filesystem::remove(root.parent_path() / "outside.xamlgeom");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(MarkupColumn, LinesJoinWithUnitSeparatorAndMissingIconsKeepTheirLine) {
    auto values = tk_markup_column_values({"star", std::nullopt, "missing"});
    EXPECT_EQ(values, (std::vector<std::string>{"<a>\x1f<b>\x1f</a>", "", ""}));
}

TEST_F(MarkupColumn, NamesStayInsideTheRoot) {
    for (const char* name : {"../outside", "/etc/passwd", "..%2Foutside", "sub\\..\\..\\outside"}) {
        EXPECT_FALSE(tk_vector_markup(name)) << name;
    }
}

}  // namespace
}  // namespace column_conversions_test
}  // namespace vuro::testing

namespace vuro::testing {
namespace column_conversions_test {
namespace {

TEST(ColumnConversions, MonitorRecordsReadFixedFieldsWithinBounds) {
    VuroXamlMonitor natives[2] = {};
    natives[0].width = 1920;
    natives[0].work_height = 1040;
    natives[0].scale = 1.5;
    natives[0].primary = 1;
    std::strcpy(natives[0].device_id, "DISPLAY1");
    // A lone 0xff byte is not valid UTF-8, so it comes back as U+FFFD.
    std::strcpy(natives[0].device_name, "Panel \xff");
    // Reading has to stop at the array's size here. This record's scale also stays zero, which is
    // reported as 1.0.
    std::memset(natives[1].device_id, 'x', sizeof natives[1].device_id);  // no NUL at all
    auto monitors = tk_monitor_records(natives, 2);
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].id, "DISPLAY1");
    EXPECT_EQ(monitors[0].name, "Panel \uFFFD");
    EXPECT_EQ(monitors[0].frame.width, 1920);
    EXPECT_EQ(monitors[0].work_area.height, 1040);
    EXPECT_EQ(monitors[0].scale, 1.5);
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[1].id, std::string(sizeof natives[1].device_id, 'x'));
    EXPECT_EQ(monitors[1].scale, 1.0);
    EXPECT_FALSE(monitors[1].primary);
}

}  // namespace
}  // namespace column_conversions_test
}  // namespace vuro::testing

namespace vuro::testing {
namespace column_conversions_test {
namespace {

TEST(JumpList, LiteralTitlesComeFirstAndNoValueBreaksItsLine) {
    std::vector<std::string> lines;
    // A line is the title, a tab, then the scheme and the id, so tabs and newlines inside a value
    // become spaces. The second title is left open below; just its line's ending and the lack of a
    // newline are checked.
    tk_jump_list_fold({{"new\ttab", "New\nTab"}}, {{"history", "no-such-key-7f3"}}, "pellix", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "New Tab\tpellix://new tab");
    EXPECT_TRUE(lines[1].ends_with("\tpellix://history")) << lines[1];
    EXPECT_EQ(lines[1].find('\n'), std::string::npos);
}

}  // namespace
}  // namespace column_conversions_test
}  // namespace vuro::testing
