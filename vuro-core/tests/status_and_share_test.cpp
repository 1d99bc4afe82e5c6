/*
 * Checks when status items ask for the shell window and hold back the quit, and how long a share's
 * menu actions live. The items, the policy and the presence mode outlast a single test, so the
 * fixture resets them. Requests are counted from the fake backend's calls, which are cleared once
 * the settings are in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installed_tree_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/share.hpp"
#include "vuro/core/status_items.hpp"
#include "vuro/core/testing/probes.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {
namespace status_and_share_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StatusItemsTest : public testing::InstalledTreeTest {
protected:
    // A derived destructor runs before that of its base, so these resets happen while the
    // installed tree still exists.
    ~StatusItemsTest() override {
        app_status_items_set({});
        app_status_set_policy(StatusKeepRunning::Automatic);
        app_status_set_presence_mode(StatusPresence::Automatic);
    }
};

TEST_F(StatusItemsTest, TheShellWindowIsAskedForOnlyWhenTheItemsNeedIt) {
    struct Case {
        StatusKeepRunning policy;
        StatusPresence presence;
        bool has_item;
        bool keeps_running;
        std::uint8_t cached_presence;
    };
    // Automatic follows the items: without one the answers are false and 2, with one they are true
    // and 1. Always and Never ignore the items, as the last two rows show.
    const Case cases[] = {
        {StatusKeepRunning::Automatic, StatusPresence::Automatic, false, false, 2},
        {StatusKeepRunning::Automatic, StatusPresence::Automatic, true, true, 1},
        {StatusKeepRunning::Always, StatusPresence::Always, false, true, 1},
        {StatusKeepRunning::Never, StatusPresence::Never, true, false, 2},
    };
    for (const Case& c : cases) {
        app_status_set_policy(c.policy);
        app_status_set_presence_mode(c.presence);
        app_status_items_set(c.has_item ? std::vector<StatusIcon>{StatusIcon{"E700", "tip", {}}}
                                        : std::vector<StatusIcon>{});
        // Cleared after the setters, so that only requests made by the two sync calls are counted.
        fake->clear_calls();
        app_status_items_sync();
        app_status_sync_presence();
        EXPECT_EQ(app_status_items_keep_running(), c.keeps_running);
        EXPECT_EQ(app_status_items_snapshot().cached_presence, c.cached_presence);
        // Keeping the application running and a cached presence of 1 each cost one request: the
        // second row expects 2, the last one 0.
        const std::size_t asks = (c.keeps_running ? 1 : 0) + (c.cached_presence == 1 ? 1 : 0);
        EXPECT_EQ(fake->calls_of("xaml_ensure_shell_window").size(), asks);
    }
}

TEST_F(StatusItemsTest, ItemsThatKeepTheApplicationRunningStopTheQuitAfterTheLastWindow) {
    // With the list emptied first, the main window is the only one registered, so its teardown
    // really is that of the last window.
    tree_core_state().windows.borrow_mut()->clear();
    app_window_register_main(tree_root_node(), reactive_owner_new());
    app_status_items_set({StatusIcon{"E700", "tip", {}}});
    app_window_teardown(tree_root_node());
    EXPECT_THAT(fake->calls_of("xaml_post_quit"), IsEmpty());
}

using ShareTest = testing::InstalledTreeTest;

TEST_F(ShareTest, EachShareReplacesThePreviousSharesActions) {
    int runs = 0;
    const auto first = app_share_register_actions({ShareEntry{"Copy", 1, MenuAction([&] { ++runs; })}});
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].label, "Copy");
    EXPECT_EQ(first[0].flag, 1);
    // The action has to be found here, or its absence after the next share would prove nothing.
    ASSERT_TRUE(app_menu_action_lookup(first[0].action));

    fake->clear_calls();
    EXPECT_TRUE(app_share("Title", "https://a.example/", {ShareEntry{"Print", 0, MenuAction([&] { runs += 10; })}},
                          std::nullopt));
    EXPECT_FALSE(app_menu_action_lookup(first[0].action)) << "the earlier share's action is gone";
    // The ids are copied, so the borrow has ended before the action runs.
    const auto ids = *tree_core_state().share_action_ids.borrow();
    ASSERT_EQ(ids.size(), 1U);
    app_menu_action_invoke(ids[0]);
    // Copy adds 1 and Print adds 10, so exactly 10 means that Print ran once and Copy did not.
    EXPECT_EQ(runs, 10);
    EXPECT_THAT(fake->calls_of("tk_share"), ElementsAre("tk_share(Title, https://a.example/)"));
}

}  // namespace
}  // namespace status_and_share_test
}  // namespace vuro
