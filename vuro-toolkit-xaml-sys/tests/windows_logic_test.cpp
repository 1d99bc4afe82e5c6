// The window logic both layers share: bar stacking, toolbar overflow, menu
// text, state reports, title-bar insets and which links may leave.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/accelerators.hpp"
#include "common/bar_layout.hpp"
#include "common/callback_registry.hpp"
#include "common/chrome.hpp"
#include "common/hit_test.hpp"
#include "common/menu_text.hpp"
#include "common/window_frame_state.hpp"
#include "vuro/url/launchable.hpp"

namespace windows_logic_test {
namespace {

using namespace vuro::xaml;

TEST(BarLayout, TitleBarDrawnByTheContentKeepsTheWholeClientAndReportsTheInset) {
    // In mode 1 the bars lie over the content: the menu starts below the 32 of the title strip,
    // the toolbar at 32 + 30 = 62, and the inset is 32 + 30 + 40 = 102. The content keeps all 600
    // and is told by the inset how much of its top is covered.
    const BarLayout layout = layout_bars({1, 800, 600, 1, 32, 30.0, 40.0});
    EXPECT_EQ(layout.menu_top, 32);
    EXPECT_EQ(layout.toolbar_top, 62);
    EXPECT_EQ(layout.content_top, 0);
    EXPECT_EQ(layout.content_offset, 0);
    EXPECT_EQ(layout.content_height, 600);
    ASSERT_TRUE(layout.inset);
    EXPECT_EQ(*layout.inset, 102);
}

TEST(BarLayout, StandardFrameMovesTheContentBelowTheBars) {
    // The bars add up to 30 + 40 = 70 in unscaled units, which is 105 pixels at scale 1.5. The
    // client is only 100 high, so the remaining height is held at 0 instead of going negative.
    const BarLayout scaled = layout_bars({0, 300, 100, 1.5, 32, 30.0, 40.0});
    EXPECT_EQ(scaled.menu_top, 0);  // the title-bar strip counts only in mode 1
    EXPECT_EQ(scaled.content_top, 70);
    EXPECT_EQ(scaled.content_offset, 105);
    EXPECT_EQ(scaled.content_height, 0);  // the bars take more than the client
    EXPECT_FALSE(scaled.inset);

    // A scale of 0 with no bars still gives a usable layout with the full height of 200.
    const BarLayout bare = layout_bars({0, 300, 200, 0, 0, std::nullopt, std::nullopt});
    EXPECT_EQ(bare.content_top, 0);
    EXPECT_EQ(bare.content_height, 200);
    // 301 / 2 is 150.5, which is rounded up, not cut off.
    EXPECT_EQ(report_dips(301, 2), 151);
}

TEST(MenuShortcuts, PunctuationKeysShowTheirOwnText) {
    using vuro::xaml::punctuation_shortcut_text;
    // The modifiers are bits, 1 for Ctrl, 2 for Shift and 4 for Alt, so 3 is Ctrl+Shift and 7 is
    // all of them. They are written in that order, whatever the key.
    EXPECT_EQ(punctuation_shortcut_text(0xBC, 3), std::optional<std::string>("Ctrl+Shift+,"));
    EXPECT_EQ(punctuation_shortcut_text(0xBA, 7), std::optional<std::string>("Ctrl+Shift+Alt+;"));
    EXPECT_EQ(punctuation_shortcut_text(0xC0, 0), std::optional<std::string>("`"));
    EXPECT_EQ(punctuation_shortcut_text(0xDC, 4), std::optional<std::string>("Alt+\\"));
    EXPECT_EQ(punctuation_shortcut_text(0xDE, 1), std::optional<std::string>("Ctrl+'"));
    // Most of these codes sit just outside the accepted ranges, such as 0xB9 before 0xBA and 0xC1
    // after 0xC0. They get no text at all, not even the modifier.
    for (const std::int32_t other : {0, 0x41, 0xB9, 0xC1, 0xDA, 0xDF})
        EXPECT_EQ(punctuation_shortcut_text(other, 1), std::nullopt) << other;
}

TEST(WindowSize, CaptureScaleAndFramelessWindowsTakeTheGivenSizeAsOuterSize) {
    struct Case {
        const char* capture_scale;
        std::int32_t mode;
        bool outer;
    };
    // A capture scale that is set and not empty makes the size the outer one in modes 0 and 1. An
    // empty value counts as unset, and then the mode decides: 2 is outer, 0 is not.
    const Case cases[] = {{nullptr, 0, false}, {"", 0, false}, {"1", 0, true}, {"2", 1, true}, {nullptr, 2, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(vuro::xaml::given_size_is_outer(c.capture_scale, c.mode), c.outer)
            << (c.capture_scale ? c.capture_scale : "unset") << " mode " << c.mode;
    }
}

TEST(ToolbarOverflow, LowPriorityAndRightmostLeaveFirstAndSeparatorsFollowTheirCommand) {
    // The second value is the area, with 1 for the bar, and the third is the rank, where lower
    // leaves first. The fourth marks a separator and the last receives the order.
    std::vector<ToolbarEntry> entries{
        {true, 1, 1, false, 0},  // A
        {true, 1, 2, false, 0},  // B
        {true, 1, 7, true, 0},   // separator after B
        {true, 1, 1, false, 0},  // C
        {true, 0, 1, false, 0},  // not on the bar
    };
    assign_toolbar_overflow_order(entries);
    // C and A share rank 1, so the one further right goes first: C is 1 and A is 2. B follows with
    // 3, and its separator gets the same 3 in spite of its own rank of 7, so no separator is left
    // standing without its command. The entry that is not on the bar stays at 0.
    EXPECT_EQ(entries[3].overflow_order, 1);
    EXPECT_EQ(entries[0].overflow_order, 2);
    EXPECT_EQ(entries[1].overflow_order, 3);
    EXPECT_EQ(entries[2].overflow_order, 3);
    EXPECT_EQ(entries[4].overflow_order, 0);
}

TEST(MenuText, LinesReadFieldByField) {
    // The fields are, in order: kind, action, role, key, modifiers, enabled, label, icon and
    // checked.
    const MenuLine action = parse_menu_line("A\t42\t-1\t75\t1\t0\tOpen\tE8E5\t1");
    EXPECT_EQ(action.kind, MenuKind::Action);
    EXPECT_EQ(action.action, 42u);
    EXPECT_EQ(action.key, 75);
    EXPECT_EQ(action.modifiers, 1);
    EXPECT_FALSE(action.enabled);
    EXPECT_EQ(action.label, "Open");
    EXPECT_EQ(action.checked, std::optional<bool>(true));
    // A line may end early. The absent fields take their defaults: enabled is true, and checked is
    // unset, which is not the same as false.
    const MenuLine role = parse_menu_line("R\t\t8");
    EXPECT_EQ(role.kind, MenuKind::Role);
    EXPECT_EQ(role.role, 8);
    EXPECT_TRUE(role.enabled);
    EXPECT_FALSE(role.checked);
    EXPECT_EQ(parse_menu_line("AA\t1").kind, MenuKind::Role);  // a kind counts only as one character
    // Only an exact "0" disables an item, so "00" leaves it enabled.
    EXPECT_EQ(parse_menu_line("A\t1\t\t\t\t00").enabled, true);
}

TEST(MenuText, MenuBarSplitsAtTheMatchingEnd) {
    // Nested menus are counted, so the E after Recent closes Recent and only the later one closes
    // File. The body keeps the inner S and E lines but not those of the menu itself, and the empty
    // line is dropped. An action outside a menu becomes a menu of its own, with no title and its
    // line as the body.
    const auto menus = split_menu_bar(
        "S\t\t\t\t\t\tFile\nA\t1\t\t\t\t\tNew\nS\t\t\t\t\t\tRecent\nA\t2\nE\nA\t3\nE\n\nA\t4\t\t\t\t\tAlone\n");
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].title, "File");
    EXPECT_EQ(menus[0].body, "A\t1\t\t\t\t\tNew\nS\t\t\t\t\t\tRecent\nA\t2\nE\nA\t3\n");
    EXPECT_EQ(menus[1].title, "");
    EXPECT_EQ(menus[1].body, "A\t4\t\t\t\t\tAlone\n");
    EXPECT_TRUE(split_menu_bar("").empty());
}

TEST(TrayMenu, OnlyActionsAndQuitAreShownAndStrayEndsAreIgnored) {
    // The first E closes nothing and is skipped, and the Copy role is left out because of the
    // roles only 8, quit, is shown. That leaves Show, the separator and More.
    const TrayMenu menu = parse_tray_menu(
        "E\nA\t42\t\t\t\t\tShow\t\t1\nR\t\t3\t\t\t\tCopy\n-\nS\t\t\t\t\t\tMore\nA\t7\t\t\t\t0\tGrey\t\t2\n"
        "R\t\t8\t\t\t\tQuit & leave\n");
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_EQ(menu.items[1].kind, TrayMenuNode::Kind::Separator);
    const TrayMenuNode& more = menu.items[2];  // attached at the end without its "E"
    ASSERT_EQ(more.kind, TrayMenuNode::Kind::Submenu);
    ASSERT_EQ(more.children.size(), 2u);
    EXPECT_FALSE(more.children[0].enabled);
    EXPECT_FALSE(more.children[0].checked);  // only an exact "1" checks
    // Choices are numbered from 1 in reading order through the submenus. Separators and submenus
    // take no number, but a disabled action does, so Grey is 2 and quit is 3. The first value says
    // whether the choice is quit; a number beyond the last gives nothing.
    EXPECT_EQ(menu.choice(1), (std::pair<bool, std::uint64_t>{false, 42}));
    EXPECT_EQ(menu.choice(2), (std::pair<bool, std::uint64_t>{false, 7}));
    EXPECT_EQ(menu.choice(3), (std::pair<bool, std::uint64_t>{true, 0}));
    EXPECT_FALSE(menu.choice(4));
}

// The callback is a plain function pointer and can't capture, so the reports are gathered in a
// global that the test clears first.
std::vector<std::pair<VuroCtx, std::int32_t>> g_states;
void record_state(VuroCtx ctx, std::int32_t state) { g_states.emplace_back(ctx, state); }

TEST(WindowStateReports, OnlyChangesAreReportedAndRefusedRequestsAreForced) {
    reset_window_callbacks();
    window_frame_states().clear();
    g_states.clear();
    window_callbacks().window_state = &record_state;
    // Only the address is used, as the key of the window. It dies with the test, which is why the
    // shared frame states are cleared again at the end.
    int window = 0;
    window_frame_states().apply_chrome(&window, 9, ChromeSettings{});
    auto& reports = window_state_reports();
    reports.report(&window, 1);
    reports.report(&window, 1);
    reports.begin_change();
    reports.report(&window, 2);  // quiet while the framework's own change runs
    reports.end_change();
    // State 1 was reported before, so it passes only because it is forced; the same call without
    // force is dropped. Together with the first report that makes two entries, both with context
    // 9.
    reports.report_after_change(&window, 1, true);
    reports.report_after_change(&window, 1, false);
    EXPECT_EQ(g_states, (std::vector<std::pair<VuroCtx, std::int32_t>>{{9, 1}, {9, 1}}));
    reset_window_callbacks();
    window_frame_states().clear();
}

TEST(TitleBarInset, SmallChangesAreNeitherReportedNorRemembered) {
    WindowFrameState state;
    EXPECT_TRUE(take_title_bar_inset(state, 32));
    // 32.2 is dropped and the remembered value stays 32. The next value, 32.3, is measured against
    // 32 and passes; had 32.2 been remembered, the step would be only 0.1. Many small steps thus
    // can't drift away unreported.
    EXPECT_FALSE(take_title_bar_inset(state, 32.2));
    EXPECT_TRUE(take_title_bar_inset(state, 32.3));
    EXPECT_EQ(state.last_title_bar_inset, 32.3);
    WindowFrameState first;
    // Zero passes because no value has been remembered yet, which is kept apart from a remembered
    // 0.
    EXPECT_TRUE(take_title_bar_inset(first, 0));  // the first report always passes
}

TEST(FramelessEdges, CornersBandsAndMaximisedWindows) {
    // A window from 0, 0 to 100, 80 with bands of 6 on each side; the two zeros after it are the
    // probed point, which each case replaces.
    const EdgeProbe base{0, 0, 100, 80, 0, 0, 6, 6, true, false};
    struct Case {
        double x, y;
        std::int32_t edge;
    };
    // The right band starts at 100 - 6 = 94 and the bottom one at 80 - 6 = 74, so 97 and 77 lie
    // inside them. Where two bands meet, the corner's code wins over either side, and 0 means no
    // edge. Only the first row names Case, which is enough to deduce the type of the list.
    for (const Case c : {Case{1, 1, 13},
                         {99, 1, 14},
                         {1, 79, 16},
                         {99, 79, 17},
                         {50, 2, 12},
                         {50, 77, 15},
                         {2, 40, 10},
                         {97, 40, 11},
                         {50, 40, 0}}) {
        EdgeProbe probe = base;
        probe.x = c.x;
        probe.y = c.y;
        EXPECT_EQ(frameless_edge(probe), c.edge) << c.x << "," << c.y;
    }
    // The same point gives the corner code 17 in the table above. A maximised window has no edges
    // to drag, so here it gives 0.
    EdgeProbe maximised = base;
    maximised.x = 99;
    maximised.y = 79;
    maximised.maximized = true;
    EXPECT_EQ(frameless_edge(maximised), 0);
}

// Links leave for the desktop only as web and mail addresses; what the
// program itself opens may also be a file of this machine (a download).
TEST(LaunchUrl, OnlyWebAndMailLinksLeave) {
    struct Case {
        const char* text;
        const char* handed;          // as a link; null: refused
        const char* program_handed;  // as the program's own; null: refused
    };
    // What is handed on is the parsed and rewritten address, not the text as given: spaces are
    // escaped, scheme and host are lowered and an empty path becomes a slash. For the program's
    // own files localhost is the same as no host, while another host is refused. Text without a
    // scheme is refused for both callers.
    for (const Case c : {Case{"https://example.com/a b", "https://example.com/a%20b", "https://example.com/a%20b"},
                         {"HTTP://Example.com", "http://example.com/", "http://example.com/"},
                         {"mailto:someone@example.com", "mailto:someone@example.com", "mailto:someone@example.com"},
                         {"", nullptr, nullptr},
                         {"javascript:alert(1)", nullptr, nullptr},
                         {"file:///etc/passwd", nullptr, "file:///etc/passwd"},
                         {"file://localhost/tmp/a b.txt", nullptr, "file:///tmp/a%20b.txt"},
                         {"file://server/share/x.txt", nullptr, nullptr},
                         {"-e /bin/sh", nullptr, nullptr},
                         {"example.com", nullptr, nullptr},
                         {"data:text/html,hi", nullptr, nullptr}}) {
        // Each text goes through both functions, so a rule that is loosened for the program can't
        // widen what links may do unnoticed.
        for (const bool program : {false, true}) {
            const auto handed = program ? vuro::url::launchable_program_url(c.text) : vuro::url::launchable_url(c.text);
            const char* wanted = program ? c.program_handed : c.handed;
            if (wanted == nullptr) {
                EXPECT_FALSE(handed) << c.text << (program ? " (program)" : "");
            } else {
                EXPECT_EQ(handed, std::optional<std::string>(wanted)) << c.text << (program ? " (program)" : "");
            }
        }
    }
}

}  // namespace
}  // namespace windows_logic_test
