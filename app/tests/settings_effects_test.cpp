#include <gtest/gtest.h>

#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "settings/settings_effects.hpp"

namespace pellix {
namespace settings_effects_test {
namespace {

using testing::BrowserTest;

class SettingsEffectsTest : public BrowserTest {};

TEST_F(SettingsEffectsTest, AChoiceRowAndItsPreferenceFollowEachOther) {
    on_browser_thread([&] {
        const auto zoom = vuro::prefs_i64_signal(kPrefZoom);
        const auto row = settings_number_choice_row(kPrefZoom, {80, 100, 125, 150});
        EXPECT_EQ(row.get_untracked(), 1u);
        row.set(2);
        settle();
        EXPECT_EQ(zoom.get_untracked(), 125);
        zoom.set(150);
        settle();
        EXPECT_EQ(row.get_untracked(), 3u);
        zoom.set(110);  // no such option: the row stays
        settle();
        EXPECT_EQ(row.get_untracked(), 3u);
        row.set(9);
        settle();
        EXPECT_EQ(zoom.get_untracked(), 110);
    });
}

TEST_F(SettingsEffectsTest, BlockingTogglesFollowTheLevelAndTurnItCustom) {
    on_browser_thread([&] {
        vuro::prefs_string_set(kPrefBlockingLevel, "strong");
        auto document = vuro::signal_new(false);
        auto same_site = vuro::signal_new(false);
        blocking_flag_effects(BlockingFlag::DocumentBlocking, document);
        blocking_flag_effects(BlockingFlag::SameSiteBlocking, same_site);
        settle();
        document.set(true);
        settle();
        EXPECT_EQ(vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(), "custom");
        EXPECT_TRUE(vuro::untrack([] { return blocking_flag_of_level(BlockingFlag::DocumentBlocking); }));
        EXPECT_FALSE(vuro::untrack([] { return blocking_flag_of_level(BlockingFlag::SameSiteBlocking); }));

        vuro::prefs_string_set(kPrefBlockingLevel, "aggressive");
        settle();
        EXPECT_TRUE(document.get_untracked());
        EXPECT_TRUE(same_site.get_untracked());
        vuro::prefs_string_set(kPrefBlockingLevel, "off");
        settle();
        EXPECT_FALSE(document.get_untracked());
        EXPECT_EQ(vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(), "off");  // following writes nothing
    });
}

TEST_F(SettingsEffectsTest, AnAddedListEmptiesTheField) {
    on_browser_thread([&] {
        auto status = vuro::signal_new(AddListStatus{AddListIdle{}});
        auto field = vuro::signal_new(std::string("https://lists.example/extra.txt"));
        blocking_add_list_done_effect(status, field);
        status.set(AddListFailed{"unreachable"});
        settle();
        EXPECT_EQ(field.get_untracked(), "https://lists.example/extra.txt");
        status.set(AddListAdded{});
        settle();
        EXPECT_EQ(field.get_untracked(), "");
    });
}

}  // namespace
}  // namespace settings_effects_test
}  // namespace pellix
