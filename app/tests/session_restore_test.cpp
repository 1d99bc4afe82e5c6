#include <gtest/gtest.h>

#include <sys/wait.h>

#include <map>
#include <vector>

#include "browser/navigation.hpp"
#include "browser/startup.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "browser_fixture.hpp"
#include "pellix/preferences/keys.hpp"
#include "vuro/app/app_run.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/lifecycle.hpp"
#include "vuro/prefs/file.hpp"
#include "vuro/prefs/typed.hpp"

namespace pellix {
namespace session_restore_test {
namespace {

using testing::BrowserTest;
using Keys = std::vector<std::string>;

class SessionTest : public BrowserTest {
protected:
    static std::optional<Session> saved() {
        const auto text = vuro::prefs_store_read(kSessionKey);
        if (!text) return std::nullopt;
        return addr_session_from_json(*text);
    }
    static void save(const Session& session) {
        ASSERT_TRUE(vuro::prefs_file_set(kSessionKey, addr_session_to_json(session)));
    }
    static Session three_tabs() {
        return Session{{{"https://one.example/", "One", 100},
                        {"https://two.example/", "Two", 200},
                        {"https://three.example/", "Three", 300}},
                       2};
    }
};

TEST_F(SessionTest, TheTabSetIsSavedWithoutPrivateTabsAndRestoredLazily) {
    on_browser_thread([&] {
        Browser b = browser_startup_restore();
        EXPECT_TRUE(b.restores_session);
        sync_views(b);
        browser_tab_navigate(selected(b), "https://saved-one.example/");
        browser_open_tab(b, TabSpec{std::nullopt, "https://hidden.example/", "", true, false}, false, std::nullopt);
        browser_open_tab_with(b, "https://saved-two.example/", "Two", false, std::nullopt, false);
        sync_views(b);
        browser_select_tab(b, "2");  // the private tab: the selection falls back to the tab before it
        settle_until([] { return saved() && saved()->tabs.size() == 2 && saved()->selected == 0; });
        const Session session = *saved();
        EXPECT_EQ(session.tabs[0].url, "https://saved-one.example/");
        EXPECT_EQ(session.tabs[1].url, "https://saved-two.example/");
        EXPECT_GT(session.tabs[0].viewed, 0);
    });
    on_browser_thread([&] {
        Browser b = browser_startup_restore();
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "2"}));
        sync_views(b);
        EXPECT_TRUE(tab(b, "1").loaded.get_untracked());
        EXPECT_FALSE(tab(b, "2").loaded.get_untracked());
        EXPECT_EQ(tab(b, "2").title.get_untracked(), "Two");
    });
}

TEST_F(SessionTest, TheSavedSelectionLoadsOnlyThatTab) {
    save(three_tabs());
    on_browser_thread([&] {
        Browser b = browser_startup_restore();
        sync_views(b);
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1", "2", "3"}));
        EXPECT_EQ(b.selected_key.get_untracked(), "3");
        EXPECT_EQ(vuro::untrack([&] { return browser_count_loaded_tabs(b); }), 1u);
        EXPECT_TRUE(tab(b, "3").loaded.get_untracked());
        EXPECT_EQ(b.viewed_times.get_untracked().at("2"), 200);
        browser_select_tab(b, "1");
        settle();
        EXPECT_TRUE(tab(b, "1").loaded.get_untracked());  // woken when selected
    });
}

TEST_F(SessionTest, WhatKeepsTheSavedSessionFromBeingRestored) {
    save(three_tabs());
    const std::string stored = *vuro::prefs_file_get(kSessionKey);
    on_browser_thread([&] {
        vuro::prefs_i64_set(kPrefTabsCloseAfter, 0);
        vuro::prefs_bool_signal(kPrefTabsRestore).set(false);
        Browser b = browser_startup_restore();
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1"}));
        settle();
        EXPECT_EQ(vuro::prefs_file_get(kSessionKey), stored);  // not overwritten at start-up
        sync_views(b);
        EXPECT_TRUE(tab(b, "1").on_start_page.get_untracked());
    });
    on_browser_thread([&] {
        vuro::testing::ScopedEnv env;
        env.set(std::string(kStartUrlVariable), "https://start.example/");
        Browser b = browser_startup_restore();
        sync_views(b);
        EXPECT_EQ(b.tab_keys.get_untracked(), (Keys{"1"}));
        EXPECT_EQ(tab(b, "1").url.get_untracked(), "https://start.example/");
        // A second browser on the thread neither restores nor saves.
        Browser second = browser_startup_restore();
        EXPECT_FALSE(second.restores_session);
        EXPECT_EQ(second.tab_keys.get_untracked(), (Keys{"1"}));
    });
}

TEST_F(SessionTest, StaleTabsAreDroppedWhenAnAgeIsSet) {
    Session old = three_tabs();
    old.tabs[1].viewed = browser_now_ms();
    old.selected = 0;
    save(old);
    on_browser_thread([&] {
        vuro::prefs_i64_set(kPrefTabsCloseAfter, 1);
        Browser b = browser_startup_restore();
        sync_views(b);
        Keys titles;
        for (const auto& t : vuro::untrack([&] { return browser_tab_records(b); }))
            titles.push_back(t.title.get_untracked());
        EXPECT_EQ(titles, (Keys{"One", "Two"}));  // the selected one stays, the old third goes
    });
}

TEST_F(SessionTest, TheSnapshotKeepsTheSelectionOnTheNearestKeptTab) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab(b, TabSpec{std::nullopt, "https://p.example/", "", true, false}, false, std::nullopt);
        browser_open_tab_with(b, "https://a.example/", "A", false, std::nullopt, false);
        browser_open_tab_with(b, "", "", false, std::nullopt, false);
        sync_views(b);
        const std::pair<std::string, std::size_t> cases[] = {{"1", 0}, {"2", 0}, {"3", 1}};
        for (const auto& [key, expected] : cases) {
            browser_select_tab(b, key);
            const Session s = vuro::untrack([&] { return browser_session_snapshot(b); });
            EXPECT_EQ(s.selected, expected) << key;
            EXPECT_EQ(s.tabs.size(), 2u);
            EXPECT_EQ(s.tabs[1].url, "");  // a start page is saved without its address
        }
    });
}

// A page opened from an address with a user name and password in it: the
// session kept the password in the preference file, in the clear.
TEST_F(SessionTest, TheSnapshotKeepsNoPasswordOfAnAddress) {
    on_browser_thread([&] {
        Browser b = browser_state_new();
        browser_open_tab_with(b, "http://ann:secret@members.example/p.html", "Members", true, std::nullopt, false);
        sync_views(b);
        const Session s = vuro::untrack([&] { return browser_session_snapshot(b); });
        ASSERT_EQ(s.tabs.size(), 1u);
        EXPECT_EQ(s.tabs[0].url, "http://members.example/p.html");
    });
}

// The preference file as a power cut can leave it: cut off at some byte, or
// with a block of zeros after its last whole line. The browser starts with
// what is whole, without a word, and its next write keeps it.
TEST_F(SessionTest, ACutOffPreferenceFileStartsWithWhatIsWhole) {
    const std::string session = "pellix.session=" + addr_session_to_json(three_tabs());
    const std::string head = "pellix.search.suggestions=false\n";
    const struct {
        const char* what;
        std::string text;
        std::size_t tabs;
    } cases[] = {
        {"cut in the session", head + session.substr(0, session.size() / 2), 1},
        {"cut before the session's line feed", head + session, 3},
        {"zeros after the session", head + session + "\n" + std::string(4096, '\0'), 3},
    };
    for (const auto& c : cases) {
        write_by_hand(c.text);
        on_browser_thread([&] {
            vuro::LogCapture log;
            Browser b = browser_startup_restore();
            sync_views(b);
            EXPECT_EQ(b.tab_keys.get_untracked().size(), c.tabs) << c.what;
            EXPECT_FALSE(vuro::prefs_bool_signal(kPrefSearchSuggestions).get_untracked()) << c.what;
            browser_open_tab_with(b, "https://next.example/", "Next", true, std::nullopt, false);
            sync_views(b);
            settle();
            for (const auto& record : log.records())
                EXPECT_GT(record.level, vuro::Level::Warn) << c.what << ": " << record.message;
        });
        reload();
        EXPECT_EQ(saved().value_or(Session{}).tabs.size(), c.tabs + 1) << c.what;
        EXPECT_EQ(vuro::prefs_file_get("pellix.search.suggestions"), "false") << c.what;
    }
}

// A store that keeps what it is given, or refuses everything.
class MemoryStore final : public vuro::PreferenceStore {
public:
    explicit MemoryStore(bool refuses) : refuses_(refuses) {}
    std::optional<std::string> get(std::string_view key) override {
        const auto it = values.find(std::string(key));
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool set(std::string_view key, std::string_view text) override {
        writes.emplace_back(key);
        if (refuses_) return false;
        values[std::string(key)] = std::string(text);
        return true;
    }
    void remove(std::string_view key) override { values.erase(std::string(key)); }
    std::map<std::string, std::string> values;
    std::vector<std::string> writes;

private:
    bool refuses_;
};

TEST_F(SessionTest, TheSessionGoesThroughTheInstalledStoreAndARefusalIsLogged) {
    for (const bool refuses : {false, true}) {
        on_browser_thread([&] {
            auto store = std::make_shared<MemoryStore>(refuses);
            vuro::prefs_install_store(store);
            vuro::LogCapture log;
            Browser b = browser_startup_restore();
            sync_views(b);
            const BrowserTab t = selected(b);
            browser_tab_navigate(t, "https://burst.example/");
            t.title.set("Burst");
            settle();
            EXPECT_FALSE(vuro::prefs_file_get(kSessionKey)) << "written behind the installed store";
            const bool warned = log.contains("the store refused to write `pellix.session`");
            if (refuses) {
                EXPECT_TRUE(warned);
            } else {
                EXPECT_FALSE(warned);
                const Session session = addr_session_from_json(store->values.at(std::string(kSessionKey)));
                EXPECT_EQ(session.tabs.at(0).title, "Burst");
            }
            vuro::prefs_install_store(nullptr);
        });
    }
}

// Each session write waits for the disk on the user-interface thread: a
// start wrote the tabs it began with as soon as their pages were built (the
// restored ones back over themselves), and a page that set its title again
// to the same text wrote the same session once more.
TEST_F(SessionTest, OnlyAChangeOfTheTabsWritesTheSession) {
    const struct {
        const char* what;
        bool restores;
    } starts[] = {{"a start address", false}, {"a restored session", true}};
    for (const auto& start : starts) {
        on_browser_thread([&] {
            auto store = std::make_shared<MemoryStore>(false);
            if (start.restores) store->values[std::string(kSessionKey)] = addr_session_to_json(three_tabs());
            vuro::prefs_install_store(store);
            vuro::testing::ScopedEnv env;
            if (!start.restores) env.set(std::string(kStartUrlVariable), "https://start.example/");
            Browser b = browser_startup_restore();
            sync_views(b);
            settle();
            EXPECT_TRUE(store->writes.empty()) << start.what << ": written at start-up";
            const BrowserTab t = selected(b);
            t.title.set(t.title.get_untracked());
            settle();
            EXPECT_TRUE(store->writes.empty()) << start.what << ": written with nothing changed";
            t.title.set("Renamed");
            settle();
            EXPECT_EQ(store->writes.size(), 1u) << start.what;
            EXPECT_EQ(saved().value_or(Session{}).tabs.back().title, "Renamed") << start.what;
            vuro::prefs_install_store(nullptr);
        });
    }
}

// A process killed right after a change (a crash, a power cut) gets no
// chance to write what waits: the change is in the file once its round ends.
TEST_F(SessionTest, EachChangeIsInTheFileOnceItsRoundEnds) {
    on_browser_thread([&] {
        Browser b = browser_startup_restore();
        sync_views(b);
        browser_tab_navigate(selected(b), "https://last-moment.example/");
        vuro::reactive_drain();
        ASSERT_TRUE(saved());
        EXPECT_EQ(saved()->tabs.at(0).url, "https://last-moment.example/");
        browser_open_tab_with(b, "https://second.example/", "Second", true, std::nullopt, false);
        sync_views(b);
        vuro::reactive_drain();
        EXPECT_EQ(saved()->tabs.size(), 2u);
        EXPECT_EQ(saved()->selected, 1u);
    });
}

// The preference file's folder is taken by a file, as a full disk takes no
// file, while the user quits; the disk has room again by the program's end.
TEST_F(SessionTest, TabsAFailedWriteKeptAreWrittenAsTheProgramEnds) {
    dir.write("blocker", "a file, not a folder");
    const std::filesystem::path blocker = dir.path() / "blocker";
    const auto run = [&] {
        on_browser_thread([&] {
            Browser b = browser_startup_restore();
            sync_views(b);
            env.set("VURO_PREFS_DIR", (blocker / "prefs").string());
            browser_tab_navigate(selected(b), "https://kept.example/");
            vuro::app_lifecycle_dispatch(vuro::LifecyclePhase::WillTerminate);
        });
        if (vuro::read_file(blocker / "prefs" / "test.prefs.store")) std::_Exit(2);
        std::filesystem::remove(blocker);
        vuro::app_end_process(0);
    };
#if defined(__SANITIZE_ADDRESS__)
    // The end's leak check, in a child forked from the test runner, takes what
    // the runner's other threads hold for lost and exits with its own code:
    // there the file alone tells.
    EXPECT_EXIT(
        run(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 2; }, "");
#else
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
#endif
    const auto text = vuro::read_file(blocker / "prefs" / "test.prefs.store");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains("kept.example")) << *text;
}

}  // namespace
}  // namespace session_restore_test
}  // namespace pellix
