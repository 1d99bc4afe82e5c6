/*
 * Runs the preference operations against a preference file and checks both what they return and
 * the exact text they store. Most tests write keys inside a batch, call an operation, then
 * compare. Within a test the steps build on one another, so a step's expected text often carries
 * lines or lists left by earlier steps. The cases lean on damaged, duplicate and near-miss input,
 * because that is where a stored text must fall back instead of failing.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <pellix/adblock/lib/catalog.hpp>
#include <pellix/adblock/lib/settings_json.hpp>
#include <vuro/prefs/testing/file_fixture.hpp>
#include <vuro/reactive/batch.hpp>

#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"

namespace pellix {
namespace preferences_test {
namespace {

using vuro::testing::on_fresh_thread;
using BrowserPrefs = vuro::testing::PrefsFileTest;

// The raw text under the key, read untracked, so a test sees the stored form and not a parsed
// record.
std::string stored(const vuro::PrefKey<std::string>& key) { return vuro::prefs_string_signal(key).get_untracked(); }

template <class F>
void turn(F&& f) {
    vuro::reactive_batch(std::forward<F>(f));
}

TEST_F(BrowserPrefs, LevelWords) {
    const CustomLists lists{{"easylist", "easyprivacy"}, true, false, {}};
    const std::string lists_json = library_custom_lists_to_json(lists);
    struct Case {
        std::string level, custom;
        Level expected;
    };
    // Level words match exactly: a capital or a leading space falls back to light. A record that
    // names "sources" twice does not read as lists, so the custom level is empty and takes neither
    // value.
    const std::vector<Case> table = {
        {"off", "", Level::off()},
        {"strong", "", Level::strong()},
        {"Strong", "", Level::light()},
        {" strong", "", Level::light()},
        {"custom", "", Level::custom({}, false, false)},
        {"custom", "{\"sources\":[\"a\"],\"sources\":[\"b\"]}", Level::custom({}, false, false)},
        {"custom", lists_json, Level::custom(lists.sources, true, false)},
    };
    for (const auto& c : table) {
        on_fresh_thread([&] {
            // Both keys are set for every case, so the expected level rests on that case's texts
            // alone.
            turn([&] {
                vuro::prefs_string_set(kPrefBlockingLevel, c.level);
                vuro::prefs_string_set(kPrefBlockingCustom, c.custom);
            });
            EXPECT_EQ(prefs_blocking_level_get(), c.expected) << c.level << " " << c.custom;
        });
    }
}

TEST_F(BrowserPrefs, SwitchingToCustomLevels) {
    on_fresh_thread([&] {
        const Source added = adblock_custom_source("https://example.com/list.txt");
        turn([&] {
            vuro::prefs_string_set(kPrefBlockingLevel, "strong");
            // The old source and both true flags are leftovers that a switch from strong must not
            // bring back; only the added list may survive.
            prefs_custom_lists_set(CustomLists{{"old"}, true, true, {added}});
        });
        auto strong = adblock_level_list_ids(Level::strong());
        // With fewer than two lists, moving the first one last would show no change of order.
        ASSERT_GE(strong.size(), 2u);

        turn([] { prefs_blocking_list_toggle("mine", true); });
        auto expected = strong;
        expected.push_back("mine");
        EXPECT_EQ(stored(kPrefBlockingLevel), "custom");
        // The sources are strong's lists with the new one last, both flags are false as strong
        // implies, and the added list is kept.
        EXPECT_EQ(prefs_custom_lists_peek(), (CustomLists{expected, false, false, {added}}));
        EXPECT_TRUE(prefs_blocking_list_enabled("mine"));

        // Off for a list not in the set: unchanged set, still custom.
        turn([] { prefs_blocking_list_toggle("absent", false); });
        EXPECT_EQ(prefs_blocking_level_get(), Level::custom(expected, false, false));

        // On for a list in the set moves it last.
        turn([&] { prefs_blocking_list_toggle(strong[0], true); });
        // The same move on the expected list: the first id leaves the front and returns at the
        // end, after "mine".
        expected.erase(expected.begin());
        expected.push_back(strong[0]);
        EXPECT_EQ(prefs_blocking_level_get(), Level::custom(expected, false, false));

        // From Aggressive, the flag not given stays true.
        turn([] { vuro::prefs_string_set(kPrefBlockingLevel, "aggressive"); });
        turn([] { prefs_blocking_custom_flags_set(false, std::nullopt); });
        EXPECT_EQ(prefs_blocking_level_get(), Level::custom(adblock_level_list_ids(Level::aggressive()), false, true));
        EXPECT_EQ(prefs_custom_lists_peek().added, std::vector<Source>{added});
    });
}

TEST_F(BrowserPrefs, BlockerStateAndSiteLevels) {
    on_fresh_thread([&] {
        BlockerSettings settings;
        settings.level = Level::aggressive();
        settings.sites["example.com"] = Level::off();
        turn([&] { prefs_blocking_state_store(settings); });
        EXPECT_EQ(stored(kPrefBlockingLevel), "aggressive");
        // Pins the stored JSON byte for byte, so a change of its form shows up here.
        EXPECT_EQ(stored(kPrefBlockingSites), "{\"example.com\":{\"level\":\"off\"}}");

        turn([] { prefs_blocking_site_set("https://www.News.org/a", Level::strong()); });
        EXPECT_EQ(stored(kPrefBlockingSites),
                  "{\"example.com\":{\"level\":\"off\"},\"news.org\":{\"level\":\"strong\"}}");
        // This page has no site, so the call returns before writing and the text stays as it was.
        turn([] { prefs_blocking_site_set("about:blank", Level::off()); });
        EXPECT_EQ(stored(kPrefBlockingSites),
                  "{\"example.com\":{\"level\":\"off\"},\"news.org\":{\"level\":\"strong\"}}");

        // A damaged value is dropped by the next change.
        turn([] { vuro::prefs_string_set(kPrefBlockingSites, "{\"a\":"); });
        // Clearing a site that is not there still writes the map, which is how the damaged text
        // becomes an empty object.
        turn([] { prefs_blocking_site_set("https://example.com/", std::nullopt); });
        EXPECT_EQ(stored(kPrefBlockingSites), "{}");
        // Valid JSON that is not an object is treated like damaged text.
        turn([] { vuro::prefs_string_set(kPrefBlockingSites, "[1]"); });
        turn([] { prefs_blocking_site_set("https://example.com/", Level::off()); });
        EXPECT_EQ(stored(kPrefBlockingSites), "{\"example.com\":{\"level\":\"off\"}}");

        // A custom default level goes into the custom lists.
        settings.level = Level::custom({"x"}, true, false);
        turn([&] { prefs_blocking_state_store(settings); });
        EXPECT_EQ(prefs_blocking_level_get(), settings.level);

        // What is stored reads back as the blocker's settings, added lists included.
        const Source added = adblock_custom_source("https://lists.example/mine.txt");
        // Starting from the stored lists keeps source "x" and its flags, so the expected level
        // below is still the one stored before.
        CustomLists lists = prefs_custom_lists_peek();
        lists.added.push_back(added);
        turn([&] { prefs_custom_lists_set(lists); });
        BlockerSettings expected;
        expected.level = settings.level;
        expected.custom_sources = {added};
        expected.sites["example.com"] = Level::off();
        EXPECT_EQ(prefs_blocking_settings_read(), expected);
        // Words inside the site record are case-sensitive too: "Off" gives no entry for the site.
        turn([] { vuro::prefs_string_set(kPrefBlockingSites, "{\"a\":{\"level\":\"Off\"}}"); });
        EXPECT_TRUE(prefs_blocking_settings_read().sites.empty());
    });
}

TEST_F(BrowserPrefs, SiteZoomLines) {
    on_fresh_thread([&] {
        // One line ends with a carriage return and one has no "="; the rewrite must cope with
        // both.
        turn([] { vuro::prefs_string_set(kPrefSitesZoom, "a.org=110\r\nnoise\nb.org=90"); });
        turn([] { prefs_site_zoom_set("a.org", 125); });
        // The old a.org line is gone, the new one stands last, and the line without "=" is passed
        // through.
        EXPECT_EQ(stored(kPrefSitesZoom), "noise\nb.org=90\na.org=125");
        turn([] { prefs_site_zoom_set("b.org", 80); });
        // Two changes in a row leave one line, because each drops the site's old line before
        // adding the new one.
        turn([] { prefs_site_zoom_set("b.org", 75); });
        EXPECT_EQ(stored(kPrefSitesZoom), "noise\na.org=125\nb.org=75");
        // 100 is the default zoom, so the line is removed and none is added.
        turn([] { prefs_site_zoom_set("a.org", 100); });
        EXPECT_EQ(stored(kPrefSitesZoom), "noise\nb.org=75");
        // In the file, the value's line feed is written as a backslash and n, its equals sign as a
        // backslash and e.
        EXPECT_EQ(bytes(), "pellix.sites.zoom=noise\\nb.org\\e75\n");
        // A host may hold "=": zooming the site named by its first part
        // leaves its line alone.
        turn([] { prefs_site_zoom_set("a=b.org", 150); });
        // Splitting at the first "=" would take "a=b.org=150" for a line of site "a" and drop it
        // here.
        turn([] { prefs_site_zoom_set("a", 120); });
        EXPECT_EQ(stored(kPrefSitesZoom), "noise\nb.org=75\na=b.org=150\na=120");
        EXPECT_EQ(library_site_zoom("a=b.org"), 150);
        EXPECT_EQ(library_site_zoom("a"), 120);
    });
}

TEST_F(BrowserPrefs, SiteZoomLookupTakesTheFirstUsableLine) {
    on_fresh_thread([&] {
        struct Case {
            const char* text;
            std::int64_t zoom;
        };
        // An earlier usable line beats a later one, and broken numbers are skipped: empty, a lone
        // sign, two signs, or more than 64 bits. A negative number is returned as stored, with no
        // range check. Hosts that only share a prefix or suffix with k.org do not match and give
        // the default of 100.
        const Case cases[] = {
            {"k.org=150\nk.org=90", 150},
            {"k.org=abc\nk.org=120", 120},
            {"k.org=+120", 120},
            {"k.org=-5", -5},
            {"k.org=\nk.org=-\nk.org=+\nk.org=+-5\nk.org=99999999999999999999\nk.org=110", 110},
            {"k.org=130\r\nother=1", 130},
            {"k.org.uk=80", 100},
            {"k.or=70\nxk.org=70", 100},
            {"", 100},
        };
        for (const Case& c : cases) {
            turn([&] { vuro::prefs_string_set(kPrefSitesZoom, c.text); });
            EXPECT_EQ(library_site_zoom("k.org"), c.zoom) << c.text;
        }
        // With no line for the site, the lookup must return the changed default, not a fixed 100.
        turn([] {
            vuro::prefs_string_set(kPrefSitesZoom, "");
            vuro::prefs_i64_set(kPrefZoom, 125);
        });
        EXPECT_EQ(library_site_zoom("k.org"), 125);
    });
}

TEST_F(BrowserPrefs, UserAgentAndSearchEngine) {
    on_fresh_thread([&] {
        EXPECT_EQ(prefs_current_user_agent().kind, UserAgentOutcome::Kind::Unset);
        turn([] {
            vuro::prefs_string_set(kPrefUserAgent, "custom");
            // Custom text that is blank after trimming counts as unset, even though "custom" is
            // chosen.
            vuro::prefs_string_set(kPrefUserAgentCustom, "   ");
        });
        EXPECT_EQ(prefs_current_user_agent().kind, UserAgentOutcome::Kind::Unset);
        turn([] { vuro::prefs_string_set(kPrefUserAgentCustom, " Agent/1 "); });
        EXPECT_EQ(prefs_current_user_agent(), (UserAgentOutcome{UserAgentOutcome::Kind::Text, "Agent/1"}));

        // Nothing has been stored for the search engine yet, so this checks the key's own default.
        EXPECT_EQ(prefs_current_search_engine().as_preset(), addr_engine_preset("duckduckgo"));
        turn([] { vuro::prefs_string_set(kPrefSearchEngine, "no-such-engine"); });
        // An id that names no engine falls back to the first preset of the table.
        EXPECT_EQ(prefs_current_search_engine().as_preset(), &addr_engine_presets()[0]);
    });
}

}  // namespace
}  // namespace preferences_test
}  // namespace pellix
