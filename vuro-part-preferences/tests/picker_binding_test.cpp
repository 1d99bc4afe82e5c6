/*
 * Checks the two one-way bindings between a picker's selected index and a stored preference,
 * mostly with both active at once. One turns a changed index into the option at that position and
 * writes it; the other looks up a changed preference among the options and moves the index. Both
 * are given the same option list, and each change runs in a batch, so its effects are done before
 * the assertions read the signals and the file.
 */
#include <string>

#include <gtest/gtest.h>

#include "vuro/prefs/framework_keys.hpp"
#include "vuro/prefs/picker_binding.hpp"
#include "vuro/prefs/testing/file_fixture.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {
namespace picker_binding_test {
namespace {

using testing::on_fresh_thread;
using PickerBinding = testing::PrefsFileTest;

TEST_F(PickerBinding, ChoiceAndPreferenceFollowEachOther) {
    env.unset("VURO_THEME");
    on_fresh_thread([&] {
        const auto selected = signal_new<std::size_t>(0);
        // The picker lists system, dark, light.
        bind_pref_to_picker(kPrefAppearance, {2, 1, 0}, selected);
        bind_picker_to_pref(kPrefAppearance, {2, 1, 0}, selected);
        const auto pref = prefs_choice_signal(kPrefAppearance);

        // Index 2 of {2, 1, 0} holds the value 0, stored as the text light; list position and
        // stored value run in opposite directions here.
        reactive_batch([&] { selected.set(2); });
        EXPECT_EQ(pref.get_untracked(), 0);
        EXPECT_EQ(bytes(), "vuro.appearance=light\n");
        const ino_t written = inode();

        reactive_batch([&] { pref.set(1); });
        EXPECT_EQ(selected.get_untracked(), 1u);
        EXPECT_EQ(bytes(), "vuro.appearance=dark\n");
        EXPECT_NE(inode(), written);

        // No option holds 7; an index past the end writes nothing.
        reactive_batch([&] { pref.set(7); });
        EXPECT_EQ(selected.get_untracked(), 1u);
        reactive_batch([&] { selected.set(3); });
        EXPECT_EQ(pref.get_untracked(), 7);
    });
}

TEST_F(PickerBinding, TextPreference) {
    env.unset("VURO_LOCALE");
    on_fresh_thread([&] {
        const auto selected = signal_new<std::size_t>(0);
        bind_pref_to_picker(kPrefLocale, {"", "de", "fr"}, selected);
        bind_picker_to_pref(kPrefLocale, {"", "de", "fr"}, selected);
        reactive_batch([&] { selected.set(2); });
        EXPECT_EQ(bytes(), "vuro.locale=fr\n");
        reactive_batch([&] { prefs_string_set(kPrefLocale, "de"); });
        EXPECT_EQ(selected.get_untracked(), 1u);
        // Back to the default option removes the key.
        reactive_batch([&] { selected.set(0); });
        EXPECT_EQ(bytes(), "");
    });
}

TEST_F(PickerBinding, StopsWithItsOwner) {
    on_fresh_thread([&] {
        const auto selected = signal_new<std::size_t>(0);
        const OwnerKey row = reactive_owner_new();
        with_owner(row, [&] { bind_picker_to_pref(kPrefLocale, {"", "de"}, selected); });
        // Disposing of the owner first must end the binding made under it, so the later index
        // change finds no listener and no preference file is created.
        reactive_owner_dispose(row);
        reactive_batch([&] { selected.set(1); });
        EXPECT_EQ(bytes(), std::nullopt);
    });
}

}  // namespace
}  // namespace picker_binding_test
}  // namespace vuro
