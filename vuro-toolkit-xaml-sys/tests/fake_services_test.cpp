// The recording layer's shell services, accessibility and inspector.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "vuro/xaml/fake.hpp"
#include "vuro/xaml/fake_services.hpp"
#include "vuro/xaml/fake_windows.hpp"
#include "vuro/xaml/xaml.h"

namespace fake_services_test {
namespace {

namespace fake = vuro::xaml::fake;

// Covers tray icons and their menus, the instance claim, the jump list, announcements,
// accessibility texts and inspector sizes. The tests make the C calls, then read back the state
// kept or raise a click, a menu choice or a new size, and the callbacks store what arrives in
// globals that their tests clear first. The reset around each test matters here, as one of them
// pretends that another instance is running.
class FakeServices : public testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }
};

std::vector<std::pair<std::int32_t, std::uint64_t>> g_tray;
void record_tray(std::int32_t quit, std::uint64_t action) { g_tray.emplace_back(quit, action); }

TEST_F(FakeServices, TrayClicksAndMenuChoices) {
    g_tray.clear();
    vuro_xaml_set_tray_callback(&record_tray);
    // One item per line with tabs between fields: an A line carries an action number, here 5, and
    // an R line a role number in a later field.
    const char* menu = "A\t5\t\t\t\t\tOpen\nR\t\t3\t\t\t\tCopy\nR\t\t8\t\t\t\tQuit\n";
    vuro_xaml_status_icon_set("main", "Pellix", "E713", "", 0, 42, menu);
    // The same id updates the icon in place, so three calls leave two icons. The activation also
    // goes from 42 to 0.
    vuro_xaml_status_icon_set("main", "Pellix, 2 downloads", "E713", "", 0, 0, menu);
    vuro_xaml_status_icon_set("other", "", "", "", 0, 0, "");
    const auto icons = fake::notification_icons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].tooltip, "Pellix, 2 downloads");
    EXPECT_EQ(icons[0].image_builds, 1);  // the same glyph is not drawn again

    fake::click_notification_icon("main");  // no activation any more: the menu opens
    // Choices count from 1 over the items shown. 1 is Open and reports quit 0 with action 5; as
    // Copy is left out, 2 is Quit and reports quit 1 with action 0.
    fake::choose_notification_menu_item("main", 1);
    fake::choose_notification_menu_item("main", 2);  // Quit: the only role item shown
    EXPECT_EQ(g_tray, (std::vector<std::pair<std::int32_t, std::uint64_t>>{{0, 5}, {1, 0}}));
    // The click and each of the two choices opened the menu once.
    EXPECT_EQ(fake::opened_notification_menus().size(), 3u);

    // Icons whose id is not named here are removed, so main goes.
    vuro_xaml_status_icons_retain("other");
    ASSERT_EQ(fake::notification_icons().size(), 1u);
    EXPECT_EQ(fake::notification_icons()[0].id, "other");
}

TEST_F(FakeServices, InstanceTasksBadgeAndAnnouncements) {
    EXPECT_EQ(vuro_xaml_claim_instance(""), 1);
    EXPECT_EQ(vuro_xaml_claim_instance("dev.pellix"), 1);
    fake::set_instance_running(true);
    EXPECT_EQ(vuro_xaml_claim_instance("dev.pellix"), 0);
    // A line needs a title, a tab and an address; "broken" has no tab and is dropped, which leaves
    // one entry.
    vuro_xaml_set_jump_list("dev.pellix", "New window\thttps://a.example/\nbroken\n");
    EXPECT_EQ(fake::jump_list().size(), 1u);

    vuro_xaml_announce("Saved", 1);  // no main window yet: nothing is said
    EXPECT_TRUE(fake::announcements().empty());
    vuro_xaml_window_new("Pellix", 800, 600, 0, 0, nullptr);
    vuro_xaml_announce("", 0);
    vuro_xaml_announce("Saved", 1);
    ASSERT_EQ(fake::announcements().size(), 1u);
    EXPECT_TRUE(fake::announcements()[0].important);
    EXPECT_EQ(fake::calls().back(), "vuro_xaml_announce(\"Saved\", 1)");
}

TEST_F(FakeServices, AccessibilityKeepsEarlierTextsAndTracksTheNameFlag) {
    VuroXamlHandle button = fake::make_control("button");
    vuro_xaml_set_accessibility(button, "Back", "Goes back", "", 1, 0, 0);
    EXPECT_TRUE(fake::has_accessible_name(button));
    // Empty texts leave the earlier name and help in place but drop the name flag. So
    // has_accessible_name follows the latest call, while extras.name may still hold an older text.
    vuro_xaml_set_accessibility(button, "", "", "3 of 4", 5, 12, 1);
    const auto& extras = fake::element_extras(button);
    EXPECT_EQ(extras.name, "Back");
    EXPECT_FALSE(fake::has_accessible_name(button));
    EXPECT_EQ(extras.help, "Goes back");
    EXPECT_EQ(extras.status, "3 of 4");
    EXPECT_EQ(extras.control_type, "button");
    // The 12 passed above is limited to 9.
    EXPECT_EQ(extras.heading_level, 9);
    EXPECT_TRUE(extras.hidden);
    vuro_xaml_destroy(button);
}

std::vector<std::string> g_sizes;
void record_area(VuroCtx ctx, std::int32_t area, std::int32_t width, std::int32_t height) {
    g_sizes.push_back(std::to_string(ctx) + ":" + std::to_string(area) + ":" + std::to_string(width) + "x" +
                      std::to_string(height));
}

TEST_F(FakeServices, InspectorReportsEachAreaTruncated) {
    g_sizes.clear();
    VuroXamlHandle content = nullptr;
    VuroXamlHandle split = vuro_xaml_inspector_new(4, 280, 1, 0, &record_area, &content, nullptr);
    const int id = fake::element_id(split);
    EXPECT_EQ(fake::inspector(id).content, fake::element_id(content));
    EXPECT_FALSE(fake::inspector(id).leading);
    // Sizes are cut to whole numbers, not rounded: 200.5 becomes 200 and 320.9 becomes 320. Both
    // areas report under the same ctx, 4, so the area number tells them apart.
    fake::raise_inspector_size(id, 1, 280, 200.5);
    fake::raise_inspector_size(id, 0, 320.9, 200.5);
    EXPECT_EQ(g_sizes, (std::vector<std::string>{"4:1:280x200", "4:0:320x200"}));
    vuro_xaml_destroy(content);
    vuro_xaml_destroy(split);
}

}  // namespace
}  // namespace fake_services_test
