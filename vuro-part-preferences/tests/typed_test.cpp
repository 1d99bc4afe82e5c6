/*
 * Exercises typed preference signals from stored text to value and back. Loading decodes a key's
 * text and falls back to the key's default when the text does not decode; a later change is
 * written once its batch settles, and a value equal to the default removes the key instead. The
 * tests compare the file's inode as well as its bytes, because a write replaces the file even when
 * the text stays the same. Each scenario runs on a fresh thread, so its signals start from what is
 * stored at that moment.
 */
#include <array>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/log.hpp"
#include "vuro/prefs/testing/file_fixture.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"

namespace vuro {
namespace typed_test {
namespace {

using testing::on_fresh_thread;
using testing::PrefsFileTest;

constexpr PrefKey<bool> kFlag{"t.flag", [] { return false; }};
// The opposite default to the flag above tells a fallback from a decoded value: undecodable text
// gives false there and true here, while a decoded text gives both keys the same value.
constexpr PrefKey<bool> kOn{"t.on", [] { return true; }};
constexpr PrefKey<std::int64_t> kZoom{"t.zoom", [] { return std::int64_t{100}; }};
constexpr PrefKey<std::string> kName{"t.name", [] { return std::string("none"); }};
constexpr std::array<std::string_view, 3> kModes{"light", "dark", "system"};
// The default is an index into the mode names, so 2 means system; the last argument names the
// environment variable that overrides the stored choice.
constexpr PrefChoiceKey kMode{"t.mode", [] { return std::uint8_t{2}; }, kModes, "T_THEME"};

using TypedPrefs = PrefsFileTest;

TEST_F(TypedPrefs, StoredTextsDecodeOrGiveTheDefault) {
    struct Case {
        std::string stored;
        std::int64_t zoom;
        bool flag, on;
        std::uint8_t mode;
    };
    // Every text is read as all four kinds. For example, "1" is the number 1 and true for both
    // flags but no mode name, so the mode stays 2; "+7" is a number only. 9223372036854775808 is
    // one past the largest 64-bit signed value and gives the default 100 rather than a clamped or
    // wrapped number.
    const std::vector<Case> table = {
        {"+7", 7, false, true, 2},
        {"-0", 0, false, true, 2},
        {"-9223372036854775808", INT64_MIN, false, true, 2},
        {"9223372036854775807", INT64_MAX, false, true, 2},
        {"9223372036854775808", 100, false, true, 2},
        {" 5", 100, false, true, 2},
        {"5 ", 100, false, true, 2},
        {"0x10", 100, false, true, 2},
        {"1e3", 100, false, true, 2},
        {"", 100, false, true, 2},
        {"+", 100, false, true, 2},
        {"+-1", 100, false, true, 2},
        {"1", 1, true, true, 2},
        {"0", 0, false, false, 2},
        {"true", 100, true, true, 2},
        {"false", 100, false, false, 2},
        {"True", 100, false, true, 2},
        {" true", 100, false, true, 2},
        {"dark", 100, false, true, 1},
        {"light", 100, false, true, 0},
        {"Dark", 100, false, true, 2},
    };
    for (const auto& c : table) {
        const std::string& v = c.stored;
        write_by_hand("t.flag=" + v + "\nt.mode=" + v + "\nt.on=" + v + "\nt.zoom=" + v + "\n");
        const ino_t before = inode();
        on_fresh_thread([&] {
            EXPECT_EQ(prefs_i64_signal(kZoom).get_untracked(), c.zoom) << c.stored;
            EXPECT_EQ(prefs_bool_signal(kFlag).get_untracked(), c.flag) << c.stored;
            EXPECT_EQ(prefs_bool_signal(kOn).get_untracked(), c.on) << c.stored;
            EXPECT_EQ(prefs_choice_signal(kMode).get_untracked(), c.mode) << c.stored;
            // Runs any effects still waiting, so that a write wrongly caused by loading would
            // happen before the inode is compared.
            reactive_drain();
        });
        EXPECT_EQ(inode(), before) << "loading wrote the file";
    }
}

TEST_F(TypedPrefs, ChangesAreWrittenAndTheDefaultRemovesTheKey) {
    write_by_hand("t.flag=1\n");
    on_fresh_thread([&] {
        const auto flag = prefs_bool_signal(kFlag);
        EXPECT_TRUE(flag.get_untracked());
        reactive_batch([&] { prefs_i64_set(kZoom, 125); });
        // The hand-written 1 stays as it was: writing one key leaves another key's text alone.
        // Only when the flag itself is set again, below, does it appear as true.
        EXPECT_EQ(bytes(), "t.flag=1\nt.zoom=125\n");

        reactive_batch([&] { flag.set(false); });
        EXPECT_EQ(bytes(), "t.zoom=125\n");
        reactive_batch([&] { flag.set(true); });
        EXPECT_EQ(bytes(), "t.flag=true\nt.zoom=125\n");

        reactive_batch([&] {
            prefs_i64_set(kZoom, 100);
            prefs_string_set(kName, "a=b");
            prefs_choice_signal(kMode).set(1);
        });
        // Zoom is back at its default and loses its line, the mode index 1 is written as its name,
        // and the equals sign in the value is escaped as a backslash and e. The lines stand in key
        // order, not in the order of the sets.
        EXPECT_EQ(bytes(), "t.flag=true\nt.mode=dark\nt.name=a\\eb\n");

        // An unchanged value is not written; a notifying write is.
        const ino_t before = inode();
        reactive_batch([&] { prefs_string_set(kName, "a=b"); });
        EXPECT_EQ(inode(), before);
        reactive_batch([&] { prefs_string_signal(kName).set("a=b"); });
        EXPECT_NE(inode(), before);
    });
}

TEST_F(TypedPrefs, ManySetsInOneTurnMakeOneWrite) {
    on_fresh_thread([&] {
        const auto flag = prefs_bool_signal(kFlag);
        const auto zoom = prefs_i64_signal(kZoom);
        const auto name = prefs_string_signal(kName);
        ASSERT_EQ(inode(), 0u);
        // Runs after the write-backs in the same round: nothing is written yet.
        std::vector<ino_t> seen;
        // Reading with get() subscribes the effect to all three signals, so it runs once on
        // creation and again after any batch that changes them.
        reactive_effect_new(
            [&] {
                (void)flag.get(), (void)zoom.get(), (void)name.get();
                seen.push_back(inode());
            },
            1);
        reactive_batch([&] {
            for (int i = 0; i < 20; ++i) {
                flag.toggle();
                zoom.set(i);
                name.set(std::to_string(i));
            }
        });
        // Two entries mean one run at creation and one for the whole batch of 60 changes; both
        // zeros mean the file did not exist yet at either point.
        EXPECT_EQ(seen, (std::vector<ino_t>{0, 0}));
        // Twenty toggles bring the flag back to false, its default, so it has no line; the other
        // two keep only their last value, 19.
        EXPECT_EQ(bytes(), "t.name=19\nt.zoom=19\n");
    });
}

TEST_F(TypedPrefs, OneSignalPerKeyAndKind) {
    on_fresh_thread([&] {
        const auto a = prefs_string_signal(kName);
        EXPECT_EQ(prefs_string_signal(kName), a);
        // Asked as another kind, the key gets a second signal with its own write-back.
        constexpr PrefKey<std::int64_t> kNameAsNumber{"t.name", [] { return std::int64_t{0}; }};
        const auto b = prefs_i64_signal(kNameAsNumber);
        reactive_batch([&] { b.set(7); });
        EXPECT_EQ(bytes(), "t.name=7\n");
        // The earlier signal still writes to the same key although the number signal was created
        // after it, so the last change wins, whatever its kind.
        reactive_batch([&] { a.set("x"); });
        EXPECT_EQ(bytes(), "t.name=x\n");
        EXPECT_NE(prefs_string_signal(kName), a);  // the cache now holds the number's entry
    });
}

TEST_F(TypedPrefs, EnvironmentOverrideIgnoresTheStoredText) {
    write_by_hand("t.mode=dark\n");
    env.set("T_THEME", "light");
    on_fresh_thread([&] {
        const auto mode = prefs_choice_signal(kMode);
        // The result is the default 2: neither the stored dark (1) nor the variable's own text
        // light (0) becomes the signal's value. Setting the signal still writes to the file.
        EXPECT_EQ(mode.get_untracked(), 2);
        reactive_batch([&] { mode.set(0); });
        EXPECT_EQ(bytes(), "t.mode=light\n");
    });
    env.set("T_THEME", "");
    on_fresh_thread([&] { EXPECT_EQ(prefs_choice_signal(kMode).get_untracked(), 0); });
}

// A store that refuses what it is told to, to see the refusals reported.
class MemoryStore : public PreferenceStore {
public:
    std::optional<std::string> get(std::string_view key) override {
        auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool set(std::string_view key, std::string_view text) override {
        // Counts attempts, refused ones included; removals are not counted.
        writes += 1;
        if (refuse) return false;
        values[std::string(key)] = text;
        return true;
    }
    // Has no result, so a caller can notice a refused removal only by reading the key again.
    void remove(std::string_view key) override {
        if (!refuse) values.erase(std::string(key));
    }
    std::map<std::string, std::string> values;
    bool refuse = false;
    int writes = 0;
};

TEST_F(TypedPrefs, InstalledStoreServesAndRefusalsAreLogged) {
    on_fresh_thread([&] {
        auto store = std::make_shared<MemoryStore>();
        store->values["t.zoom"] = "90";
        EXPECT_EQ(prefs_install_store(store), nullptr);
        const auto zoom = prefs_i64_signal(kZoom);
        EXPECT_EQ(zoom.get_untracked(), 90);

        // Capturing starts after the load, so the records can only come from the two refused
        // changes.
        LogCapture log;
        store->refuse = true;
        reactive_batch([&] { zoom.set(80); });
        reactive_batch([&] { zoom.set(100); });  // the removal is refused too: the key still reads back
        // Only 80 went through set; 100 is the default and went through remove. The signal keeps
        // 100 even though the store still holds 90.
        EXPECT_EQ(store->writes, 1);
        EXPECT_EQ(zoom.get_untracked(), 100);
        ASSERT_EQ(log.records().size(), 2u);
        for (const auto& r : log.records()) {
            EXPECT_EQ(r.level, Level::Warn);
            EXPECT_EQ(r.target, "vuro_part_preferences::typed");
            EXPECT_EQ(r.message,
                      "vuro-part-preferences: the store refused to write `t.zoom`; the value will not survive a "
                      "relaunch");
        }
        prefs_install_store(nullptr);
    });
    // With another store installed, nothing reached the preference file, which was never created.
    EXPECT_EQ(bytes(), std::nullopt);
}

}  // namespace
}  // namespace typed_test
}  // namespace vuro
