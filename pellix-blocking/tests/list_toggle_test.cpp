// A filter list's toggle follows the blocking level.
#include <gtest/gtest.h>

#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/prefs/typed.hpp>
#include <vuro/reactive/batch.hpp>
#include <vuro/reactive/effect.hpp>

#include "pellix/blocking/list_toggle.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"

namespace pellix {
namespace list_toggle_test {
namespace {

using vuro::testing::on_fresh_thread;
using ListToggle = vuro::testing::PrefsFileTest;

// Two toggles follow one level preference, and an effect reading the second counts how often it is
// written. Expectations run after each batch has closed, so they see settled values.
TEST_F(ListToggle, EveryLevelChangeSetsEveryToggleAgain) {
    on_fresh_thread([&] {
        const auto row = [](const char* id) {
            const auto toggle = vuro::signal_new_root(prefs_blocking_list_enabled(id));
            adblock_list_toggle_follow(id, toggle);
            return toggle;
        };
        const auto easylist = row("easylist");
        const auto privacy = row("easyprivacy");
        // The run on creation brings this from -1 to 0, so later values count only writes to the
        // toggle.
        int privacy_writes = -1;  // the counting effect's own first run
        vuro::reactive_batch([&] {
            vuro::reactive_effect_new(
                [&] {
                    (void)privacy.get();
                    ++privacy_writes;
                },
                1);
        });
        EXPECT_FALSE(easylist.get_untracked());
        EXPECT_TRUE(privacy.get_untracked());
        EXPECT_EQ(privacy_writes, 0);

        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "strong"); });
        EXPECT_TRUE(easylist.get_untracked());
        EXPECT_TRUE(privacy.get_untracked());
        // The toggle was on and stays on, yet the count goes from 0 to 1: setting an equal value
        // still reruns the effect.
        EXPECT_EQ(privacy_writes, 1);

        // A toggle switched by hand is put back by the next level change.
        vuro::reactive_batch([&] { easylist.set(false); });
        // This list is on at both strong and aggressive, so only a write made on every level
        // change, not just when the list's own default changes, turns it back on.
        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "aggressive"); });
        EXPECT_TRUE(easylist.get_untracked());
        vuro::reactive_batch([] { vuro::prefs_string_set(kPrefBlockingLevel, "off"); });
        EXPECT_FALSE(easylist.get_untracked());
        EXPECT_FALSE(privacy.get_untracked());
    });
}

}  // namespace
}  // namespace list_toggle_test
}  // namespace pellix
