// A browser without a window for tests: each test body runs on a fresh
// thread with its own reactive runtime, preferences file and task executor;
// posted work (drains, task wakes, timers, which fire at once) queues in
// the process's main queue for the test to run with `settle`. Tab page views are stood in for by
// one owner per key: `sync_views` builds the records of new keys and
// disposes those of closed ones, as the tab list would. The library is the
// process's, kept in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "browser/browser_state.hpp"
#include "browser/tab_set.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "main_queue.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/prefs/testing/file_fixture.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/testing/support.hpp"

namespace pellix::testing {

class BrowserTest : public vuro::testing::PrefsFileTest {
protected:
    BrowserTest() {
        ::setenv("PELLIX_MEMORY_LIBRARY", "1", 1);
        ::unsetenv("PELLIX_FIXTURES");
        ::unsetenv("PELLIX_START_URL");
        // Timers are due at once: a sleep ends on the next run of posted work.
        static const bool timers = [] {
            MainQueue::installed();
            return vuro::reactive_install_delayed_poster(
                [](std::uint32_t, vuro::OnceFn<void()> fire) { vuro::post_main(std::move(fire)); });
        }();
        (void)timers;
    }

    // Answers the newest dialog with the button at `index`, or dismisses it.
    static void answer_dialog(std::optional<std::uint64_t> index) {
        const auto pending = vuro::app_present_newest_pending();
        ASSERT_TRUE(pending);
        vuro::PresentAnswer reply{vuro::PresentAnswer::Dismissed{}};
        if (index) reply.value = vuro::PresentAnswer::Button{*index};
        vuro::app_present_respond(pending->first, reply);
    }

    // Runs `body` on a fresh thread with the browser's services in place.
    template <class F>
    void on_browser_thread(F&& body) {
        vuro::testing::on_fresh_thread([&] {
            (void)vuro::tree_core_state();
            vuro::reactive_set_flush_requester(
                vuro::SharedFn<void()>([] { vuro::post_main([] { vuro::reactive_drain(); }); }));
            root_ = vuro::reactive_owner_new_detached();
            try {
                vuro::with_owner(root_, [&] { body(); });
            } catch (const MissingRecord&) {
                // Already reported: the body ends as at a failed ASSERT.
            }
            // Work the body posted (focus and selection requests to its
            // tree) runs here, on its own thread, not in the next test.
            settle();
            views_.clear();
            vuro::reactive_owner_dispose(root_);
            vuro::app_executor_shutdown();
        });
    }

    // Runs posted work until `done` holds; fails after 20 seconds (work
    // from the library worker and the network arrives from other threads).
    template <class Pred>
    void settle_until(Pred done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            settle();
            if (done()) return;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the condition did not come true in time";
                return;
            }
            std::this_thread::yield();
        }
    }
    // Runs what is posted and drains the effects until both are quiet.
    void settle() {
        MainQueue::installed().run_pending();
        vuro::reactive_drain();
        MainQueue::installed().run_pending();
    }

    // Builds records for keys without one and drops those of closed keys.
    void sync_views(const Browser& browser) {
        const auto keys = browser.tab_keys.get_untracked();
        std::erase_if(views_, [&](const View& view) {
            if (!(view.tabs == browser.tabs) || std::find(keys.begin(), keys.end(), view.key) != keys.end()) {
                return false;
            }
            vuro::reactive_owner_dispose(view.owner);
            return true;
        });
        for (const auto& key : keys) {
            const bool built = std::ranges::any_of(
                views_, [&](const View& view) { return view.tabs == browser.tabs && view.key == key; });
            if (built) continue;
            const vuro::OwnerKey owner = vuro::reactive_owner_new_child(root_);
            views_.push_back(View{browser.tabs, key, owner});
            vuro::with_owner(owner, [&] { (void)browser_tab_new(browser, key); });
        }
        vuro::reactive_drain();
    }

    // A browser with one selected tab on `url` (its start page when empty).
    Browser browser_on(const std::string& url) {
        Browser b = browser_state_new();
        browser_open_tab_with(b, url, "", true, std::nullopt, false);
        sync_views(b);
        return b;
    }

    // A browser with `count` tabs on plain pages, the first selected.
    Browser browser_with_pages(int count) {
        Browser b = browser_state_new();
        for (int i = 0; i < count; ++i) {
            browser_open_tab_with(b, "https://page" + std::to_string(i + 1) + ".example/", "", i == 0, std::nullopt,
                                  false);
        }
        sync_views(b);
        return b;
    }

    // A tab the test relies on; without one the test fails and its body stops.
    BrowserTab tab(const Browser& browser, const std::string& key) {
        return present(vuro::untrack([&] { return browser_tab_for_key(browser, key); }), "no record for tab " + key);
    }
    BrowserTab selected(const Browser& browser) {
        return present(signal_untrack_selected_tab(browser), "no selected tab");
    }

    // History rows of the process's library for `url`.
    static std::optional<HistoryEntry> history_of(const std::string& url) {
        return library_store()
            .submit_read<std::optional<HistoryEntry>>(
                false, [url](ModelContainer& c) { return library_history_find_url(c, url); })
            .wait()
            .value();
    }
    static void visit(const std::string& url, const std::string& title, std::int64_t when) {
        (void)library_store()
            .submit_edit<std::uint64_t>(false,
                                        [=](ModelContainer& c) {
                                            return library_record_visit(c, url, std::optional<std::string_view>(title),
                                                                        true, when);
                                        })
            .wait()
            .value();
    }

    // Thrown by a lookup that found nothing, after reporting the failure.
    struct MissingRecord {};
    static BrowserTab present(std::optional<BrowserTab> found, const std::string& what) {
        if (found) return std::move(*found);
        ADD_FAILURE() << what;
        throw MissingRecord{};
    }

    // A stand-in for one tab's page view.
    struct View {
        vuro::Signal<TabMap> tabs;  // of its browser
        std::string key;
        vuro::OwnerKey owner;
    };

    vuro::OwnerKey root_{};
    std::vector<View> views_;
};

}  // namespace pellix::testing
