// The shell-service logic both layers share: the single-instance frame and
// its refusals, taskbar values, notification items, tasks and roles.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "common/accessibility_roles.hpp"
#include "common/accessible_text.hpp"
#include "common/badge_text.hpp"
#include "common/instance_handoff.hpp"
#include "common/status_icons.hpp"
#include "common/taskbar_state.hpp"

namespace services_logic_test {
namespace {

using namespace vuro::xaml;
using namespace std::string_literals;

// Arguments are joined by NUL bytes, so an empty one shows as two in a row. The s suffix keeps
// those bytes in the expected text, where a plain literal would end at the first. The payload is 4
// bytes long, which the frame size below counts on.
TEST(InstanceHandoff, ArgumentsKeepEmptyPiecesAndFramesRoundTrip) {
    const std::string payload = join_arguments({"a", "", "b"});
    EXPECT_EQ(payload, "a\0\0b"s);
    EXPECT_EQ(split_arguments(payload), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(split_arguments("").empty());

    const std::string frame = encode_handoff(payload);
    EXPECT_EQ(frame.size(), handoff_header_size + 4);
    // Data may arrive in pieces, so each proper prefix, the empty one included, must ask for more
    // and never be refused.
    for (std::size_t cut = 0; cut < frame.size(); ++cut)
        EXPECT_EQ(decode_handoff(frame.substr(0, cut)).status, FrameStatus::Incomplete) << cut;
    const DecodedFrame whole = decode_handoff(frame);
    ASSERT_EQ(whole.status, FrameStatus::Complete);
    EXPECT_EQ(whole.payload, payload);
    EXPECT_EQ(decode_handoff(encode_handoff("")).status, FrameStatus::Complete);
}

// Refusal does not wait for a full header: "VURO2" is short but already differs from the tag.
TEST(InstanceHandoff, ForeignOversizedAndOverlongFramesAreRefused) {
    EXPECT_EQ(decode_handoff("GET / HTTP/1.1").status, FrameStatus::Refused);
    EXPECT_EQ(decode_handoff("VURO2").status, FrameStatus::Refused);
    std::string oversized(handoff_tag);
    const std::uint32_t length = handoff_payload_limit + 1;
    // The length follows the tag as four bytes, lowest first. One byte over the limit is enough
    // for a refusal, although no payload has come and the frame would otherwise be incomplete.
    for (int shift = 0; shift < 32; shift += 8) oversized.push_back(static_cast<char>((length >> shift) & 0xFF));
    EXPECT_EQ(decode_handoff(oversized).status, FrameStatus::Refused);  // refused before the bytes arrive
    // A buffer holds exactly one frame, so bytes after the payload spoil it.
    EXPECT_EQ(decode_handoff(encode_handoff("x") + "trailing").status, FrameStatus::Refused);
}

// Letter case, a leading space and a tab inside the scheme do not hide it. The scheme has to open
// the text, so the same word further along in an address or a path does not count.
TEST(InstanceHandoff, ScriptUrlsAreRecognisedHoweverWritten) {
    for (const char* script : {"javascript:alert(1)", "JavaScript:alert(1)", " javascript:x", "java\tscript:x",
                               "data:text/html,<b>", "DATA:,x"})
        EXPECT_TRUE(is_script_url(script)) << script;
    for (const char* plain : {"--vuro-open-url", "https://example.com/javascript:", "file.txt", "", "/tmp/data:x"})
        EXPECT_FALSE(is_script_url(plain)) << plain;
}

TEST(InstanceHandoff, TheFolderIsPrivateOrRefused) {
    EXPECT_FALSE(instance_folder(nullptr));
    EXPECT_FALSE(instance_folder("relative/dir"));
    // The process id keeps parallel runs apart, and leftovers of an earlier run under the same id
    // are removed first.
    const auto base = std::filesystem::temp_directory_path() / ("vuro-instance-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const auto folder = *instance_folder(base.c_str());
    ASSERT_TRUE(ensure_private_folder(folder));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask leaves just the permission bits, which must allow the owner everything and others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(ensure_private_folder(folder));  // open to others: not used
    std::filesystem::remove(folder);
    // The real folder is removed first, since a link cannot be made over an existing name. The
    // link leads to an existing directory, so the refusal comes from its being a link and not from
    // a missing target.
    std::filesystem::create_directory_symlink(base, folder);
    EXPECT_FALSE(ensure_private_folder(folder));  // a link is never followed
    std::filesystem::remove_all(base);
    // A name may hold characters that do not suit a file name. They must not survive into the
    // stem, yet two different names must not end up with the same one.
    EXPECT_NE(instance_stem("a\\b"), instance_stem("a_b"));
    EXPECT_EQ(instance_stem("a/b").find('/'), std::string::npos);
}

TEST(Taskbar, BadgeAndProgressNormalise) {
    TaskbarState taskbar;
    taskbar.set_badge(1, 0);
    // A count of 0 clears the badge, so the kind becomes 0 although 1 was passed.
    EXPECT_EQ(taskbar.badge_kind, 0);
    taskbar.set_badge(1, 150);
    EXPECT_EQ(taskbar.badge_kind, 1);
    EXPECT_EQ(taskbar.badge_count, 150);
    struct Case {
        std::int32_t state;
        double value;
        std::int32_t thousandths;
    };
    // States 2 and 3 carry a value, which is clamped to 0 to 1 and rounded: 0.4996 gives 499.6 and
    // so 500. States 1 and 9 have none and give -1. State 9 has to stay last, as the check after
    // the loop reads what it leaves behind.
    for (const Case c :
         {Case{2, 1.7, 1000}, {2, -0.3, 0}, {2, 0.4996, 500}, {3, 0.25, 250}, {1, 0.5, -1}, {9, 0.5, -1}}) {
        taskbar.set_progress(c.state, c.value);
        EXPECT_EQ(taskbar.progress_thousandths(), c.thousandths) << c.state << " " << c.value;
    }
    EXPECT_EQ(taskbar.effective_progress_state(), 0);  // state 9 acts as none
}

TEST(Taskbar, TasksNeedATitleAndAUrl) {
    // Each line is a title, a tab and an address, and a further field is ignored. The second line
    // has no tab and the third no title, so one task is left.
    const auto tasks = parse_tasks("New window\thttps://a.example/\tignored\nno tab\n\thttps://b.example/\n");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0], (std::pair<std::string, std::string>{"New window", "https://a.example/"}));
    EXPECT_TRUE(parse_tasks("").empty());
}

TEST(StatusIcons, ImagesAreRebuiltOnlyWhenTheyChangeAndNumbersAreNeverReused) {
    StatusIcons icons;
    EXPECT_TRUE(icons.set("a", "tip", "E713", "", 0, 0, "").image_changed);
    // Tooltip, activation and menu change but the image inputs do not, so the icon is updated
    // without a new image. The 200 characters are cut to tooltip_limit.
    const StatusIconUpdate again = icons.set("a", std::string(200, 'x'), "E713", "", 0, 42, "A\t1");
    EXPECT_FALSE(again.created);
    EXPECT_FALSE(again.image_changed);
    EXPECT_EQ(again.icon->tooltip.size(), tooltip_limit);
    EXPECT_EQ(again.icon->activation, 42u);
    EXPECT_TRUE(icons.set("a", "", "E713", "", 1, 0, "").image_changed);
    icons.set("b", "", "", "", 0, 0, "");
    // Returns the icons it removed, here just "a". The blank lines name no icon.
    EXPECT_EQ(icons.retain("b\n\n").size(), 1u);
    // The first "a" had number 1 and "b" has 2. Coming back, "a" gets 3, since its old number
    // stays retired.
    EXPECT_EQ(icons.set("a", "", "", "", 0, 0, "").icon->number, 3u);
    EXPECT_EQ(icons.retain("").size(), 2u);
    EXPECT_TRUE(icons.items().empty());
}

// Roles without a control type, the heading role among them, give an empty text. Heading levels
// are forced into 1 to 9.
TEST(AccessibilityRoles, ControlTypesAndHeadingLevels) {
    EXPECT_EQ(role_control_type(11), "tab");
    EXPECT_EQ(role_control_type(heading_role), "");
    EXPECT_EQ(role_control_type(13), "radio button");
    EXPECT_EQ(role_control_type(15), "list item");
    EXPECT_EQ(role_from_control_type("list"), 14);
    EXPECT_EQ(role_control_type(16), "");
    EXPECT_EQ(role_control_type(0), "");
    EXPECT_EQ(clamp_heading_level(0), 1);
    EXPECT_EQ(clamp_heading_level(12), 9);
    EXPECT_EQ(clamp_heading_level(4), 4);
}

// The first tab ends the name and the rest is the shortcut, further tabs included. The isolation
// marks U+2066 to U+2069 are removed from both parts, while other text in any script stays as it
// is.
TEST(AccessibleText, IsolationMarksAndShownShortcutsNeverReachAName) {
    struct Case {
        std::string_view shown;
        std::string name;
        std::string shortcut;
    };
    const Case cases[] = {
        {"Zoom In\tCtrl+=", "Zoom In", "Ctrl+="},
        {"Back\tCtrl+[", "Back", "Ctrl+["},
        {"Tab \u20681\u2069", "Tab 1", ""},
        {"Search \u2068DuckDuckGo\u2069 or enter address", "Search DuckDuckGo or enter address", ""},
        {"\u2066a\u2067b\u2069", "ab", ""},
        {"Go to \u2068x\u2069\tCtrl+\u20681\u2069", "Go to x", "Ctrl+1"},
        {"\tCtrl+,", "", "Ctrl+,"},
        {"a\tb\tc", "a", "b\tc"},
        {"", "", ""},
        // Neighbours of the marks (U+2065, U+206A) and a cut-off mark stay.
        {"\u2065\u206A", "\u2065\u206A", ""},
        {"x\xE2\x81", "x\xE2\x81", ""},
        {"\u05D0\u2068abc\u2069\u05D1", "\u05D0abc\u05D1", ""},
    };
    for (const Case& c : cases) {
        const AccessibleLabel label = accessible_label(c.shown);
        EXPECT_EQ(label.name, c.name) << c.shown;
        EXPECT_EQ(label.shortcut, c.shortcut) << c.shown;
        // Only a text without a tab is a name as a whole, so only there must both functions agree.
        if (c.shown.find('\t') == std::string_view::npos) {
            EXPECT_EQ(accessible_text(c.shown), c.name) << c.shown;
        }
    }
}

}  // namespace
}  // namespace services_logic_test

namespace services_logic_test {
namespace {

TEST(BadgeText, CountsUpToNinetyNineThenCapped) {
    using vuro::xaml::badge_font_share;
    using vuro::xaml::badge_text;
    struct Case {
        std::int32_t kind;
        std::uint32_t count;
        const char* text;
        double share;
    };
    // Only kind 1 shows a number, and from 100 on it reads "99+". The font share depends on the
    // length of the text alone: 0.7 for up to one character, 0.55 for two and 0.45 for three. An
    // empty badge therefore gets 0.7 as well.
    const Case cases[] = {{1, 7, "7", 0.7}, {1, 42, "42", 0.55}, {1, 100, "99+", 0.45}, {1, 4000000000u, "99+", 0.45},
                          {2, 7, "", 0.7},  {0, 42, "", 0.7}};
    for (const Case& c : cases) {
        EXPECT_EQ(badge_text(c.kind, c.count), c.text) << c.kind << " " << c.count;
        EXPECT_EQ(badge_font_share(badge_text(c.kind, c.count).size()), c.share) << c.kind << " " << c.count;
    }
}

}  // namespace
}  // namespace services_logic_test
