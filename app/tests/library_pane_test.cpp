/*
 * Mounts the library sheet and its lists in a fake view tree and checks the nodes, texts, frames
 * and signals that result. Each test runs its body through on_browser_thread. Data enters through
 * visit, submit_edit or library_downloads, and the lists load it on their own time, so tests wait
 * for a row count before reading rows. Signal writes are followed by reactive_drain so that the
 * tree has caught up before it is inspected. The tests share one library, which is why they search
 * for distinctive words or count what is already there.
 */
#include "library_pane/library_pane.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/library_actions.hpp"
#include "browser_fixture.hpp"
#include "catalog/browser_catalog.hpp"
#include "catalog/chrome_text.hpp"
#include "library/favicons.hpp"
#include "library/history_groups.hpp"
#include "library/library_loaders.hpp"
#include "library/library_tasks.hpp"
#include "library_pane/downloads_view.hpp"
#include "library_pane/library_lists.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "view_fixture.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/localization/catalog.hpp"
#include "vuro/localization/date_label.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/xaml/fake_services.hpp"

namespace pellix {
namespace library_pane_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;

class LibraryPaneTest : public BrowserTest {
protected:
    // The expectations compare English wording, so a test that checks texts calls this before it
    // builds the view or resolves a label.
    static void install_catalog() { vuro::l10n_set_app_catalog(kBrowserDefaultLocale, browser_catalog()); }

    // An unknown id records a failure and yields the null node, so the caller carries on.
    // ASSERT_TRUE could not be used here, since it returns without a value and this function has
    // to return one.
    static vuro::NodeId node(std::string_view id) {
        const auto found = vuro::tree_find_element(id);
        EXPECT_TRUE(found) << "no element " << id;
        return found.value_or(vuro::NodeId::null());
    }
    static std::shared_ptr<const vuro::ListSpec> list(std::string_view id) {
        return vuro::tree_list_state_of(node(id));
    }
    // The list state is dereferenced unchecked, so the id has to name a list that is mounted at
    // the time of the call.
    static std::size_t rows(std::string_view id) { return list(id)->row_count(); }

    // Posts the event and then drains the reactive queue, so what the button's handler wrote to
    // signals can be checked as soon as this returns.
    static void press(std::string_view id) {
        vuro::tree_post_node_event(node(id).pack(), vuro::PieceEvent::Pressed{});
        vuro::reactive_drain();
    }

    // Polls with get_untracked, so the waiting itself never subscribes to the resource's state.
    template <class Resource>
    void until_ready(const Resource& resource) {
        settle_until([&] { return resource.state.get_untracked() == LoadState::Ready; });
    }
    // Waits for an exact count, so the caller must know how many rows its search leaves.
    // HistoryRowsSearchOpenAndDelete steps through 2, 1, 0, 2 and 1, which gives each wait a
    // change to see.
    void until_rows(std::string_view id, std::size_t count) {
        settle_until([&] { return rows(id) == count; });
    }

    // The address must already have been visited, because the entry found is dereferenced without
    // a check.
    static std::uint64_t history_id(const std::string& url) { return history_of(url)->id; }

    // The sheet in the narrowest window, narrowed with it open as a person
    // drags the window's edge, with buttons as wide as the longest languages
    // make them.
    LibraryPane mount_in_narrowest_window(ViewTree& tree) {
        install_catalog();
        // The fake gives every control of a kind the same size, and the sizes are set before the
        // mount so that the first layout already uses them.
        tree.fake->kind_sizes["vuro.picker"] = vuro::Size{120, 32};
        tree.fake->kind_sizes["vuro.button"] = vuro::Size{150, 30};
        const LibraryPane pane = library_pane_state(0);
        tree.mount(library_pane_view(browser_on("https://page.example/"), pane));
        // The size class and the root size are separate inputs: the override makes the views
        // choose their compact form, and the call after it lays that form out at 360 by 700. Both
        // come after the mount, because the case under test is a sheet narrowed while open.
        vuro::app_ambient_override_size_class(vuro::SizeClass{vuro::WidthClass::Compact, vuro::HeightClass::Medium});
        vuro::tree_set_root_size_and_layout(vuro::tree_root_node(), 360, 700);
        // Handed back so that the caller can switch sections and type searches in the mounted
        // sheet.
        return pane;
    }
};

TEST_F(LibraryPaneTest, LabelsFollowTheSection) {
    on_browser_thread([&] {
        install_catalog();
        // Section 9 does not exist. An index past the last section reads as downloads, so a stray
        // value still gets a sensible placeholder.
        const std::pair<std::size_t, std::string> cases[] = {
            {0, "Search bookmarks"}, {1, "Search history"}, {2, "Search downloads"}, {9, "Search downloads"}};
        // Localized text can carry invisible Unicode isolation marks around its inserted parts, so
        // they are stripped before comparing with a plain literal.
        for (const auto& [section, placeholder] : cases)
            EXPECT_EQ(vuro::l10n_strip_isolation_marks(view_library_search_placeholder(section)), placeholder)
                << section;
        EXPECT_EQ(view_library_pane_title(2), view_library_pane_title(7));
        using Kind = HistoryDateGroup::Kind;
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(library_date_section_label({Kind::Today, 0})), "Today");
        // Weekdays count from Monday as 0, which makes 6 Sunday.
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(library_date_section_label({Kind::Weekday, 6})), "Sunday");
        // An older group carries a day number, while the date label wants seconds: 19,000 days
        // times 86,400 is 1,641,600,000.
        EXPECT_EQ(library_date_section_label({Kind::Older, 19'000}),
                  vuro::l10n_date_label(19'000 * 86400.0, vuro::DateLabelStyle::YearMonthDay));
        EXPECT_TRUE(view_library_search_is_blank(" \t"));
        // With a real search both lists use the same wording, and the spaces around the search are
        // dropped. A blank search falls back to the list's own hint, as the next check shows.
        EXPECT_EQ(view_history_empty_text(" x "), view_bookmarks_empty_text("x"));
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(view_bookmarks_empty_text(" ")),
                  "Bookmark a page to keep it here and on the start page.");
    });
}

TEST_F(LibraryPaneTest, ThePaneShowsTheClearButtonOfItsSectionAndDoneClosesIt) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        Browser b = browser_on("https://page.example/");
        // Opened on history so that the closing value checked at the end is a real change.
        b.library_pane.set(1);
        // The only download is still running, so there is nothing finished to clear yet.
        library_downloads().set({Download{1, "a.zip", "https://f.example/a", "", 5, 10, DownloadRunning{}}});
        const LibraryPane pane = library_pane_state(1);
        tree.mount(library_pane_view(b, pane));
        EXPECT_TRUE(tree.has("clear_history"));
        EXPECT_FALSE(tree.has("clear_downloads"));
        EXPECT_TRUE(tree.has("history_list"));

        // A search and the editing mode are switched on before the section changes, so that there
        // is something for the change to reset.
        pane.query.set("typed");
        pane.editing.set(true);
        pane.choice.set(2);
        vuro::reactive_drain();
        EXPECT_FALSE(tree.has("clear_history"));
        EXPECT_TRUE(tree.has("downloads_list"));
        EXPECT_EQ(pane.query.get_untracked(), "") << "a new section starts without a search";
        EXPECT_FALSE(pane.editing.get_untracked());
        EXPECT_EQ(tree.host->node(node("clear_downloads"))->enabled, 0) << "every download still runs";
        // Finishing the download through the shared list has to enable the button in the mounted
        // sheet, with no new mount.
        library_downloads().update(download_list_finish(1, "/tmp/a.zip"));
        vuro::reactive_drain();
        EXPECT_EQ(tree.host->node(node("clear_downloads"))->enabled, 1);

        press("library_done");
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed);
    });
}

TEST_F(LibraryPaneTest, TheSectionPickerTakesTheHeaderWidthTheButtonsLeaveAndDoneKeepsOffTheEdge) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        tree.fake->kind_sizes["vuro.picker"] = vuro::Size{120, 32};
        tree.fake->kind_sizes["vuro.button"] = vuro::Size{60, 30};
        Browser b = browser_on("https://page.example/");
        tree.mount(library_pane_view(b, library_pane_state(0)));
        vuro::tree_relayout_now();
        // The id library_pane belongs to the picker in the header and not to the whole sheet,
        // which is why this frame is narrower than the window: 696 of 800.
        const auto picker = vuro::tree_node_frame(node("library_pane"));
        ASSERT_TRUE(picker);
        // 800 wide: the picker's insets of 12, the spacing of 8, the Done
        // button and the row's own trailing inset of 12.
        EXPECT_EQ(picker->width, 800 - 12 - 12 - 8 - 60 - 12);
        // Measured in window coordinates, because the distance to the window's edge is what
        // counts. The button has to end at 788.
        const auto done = tree.window_frame("library_done");
        ASSERT_TRUE(done);
        EXPECT_EQ(done->x + done->width, 800 - 12);
    });
}

// A drop-down that nothing names reads by its chosen section: "History,
// History" to a screen reader.
TEST_F(LibraryPaneTest, TheSectionPickerIsNamedForTheLibraryNotForItsChoice) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        // Mounted on history, so a label taken from the chosen section would read differently from
        // the one expected below.
        tree.mount(library_pane_view(browser_on("https://page.example/"), library_pane_state(1)));
        const std::optional<vuro::NodeId> picker = tree.first_of_kind(node("library_pane"), "vuro.picker");
        ASSERT_TRUE(picker.has_value());
        const std::optional<vuro::Semantics> semantics = vuro::tree_semantics_of(picker->pack());
        ASSERT_TRUE(semantics.has_value());
        // A missing label becomes an empty string, so it fails as a plain mismatch instead of
        // reading an empty optional.
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(semantics->label.value_or("")), "Bookmarks and History");
    });
}

// In every section of the narrowest window's sheet each button lies whole
// inside the sheet, off its edge and clear of the picker and the other
// buttons.
TEST_F(LibraryPaneTest, EveryHeaderButtonStaysWholeInTheNarrowestWindow) {
    on_browser_thread([&] {
        ViewTree tree;
        const LibraryPane pane = mount_in_narrowest_window(tree);
        // With the picker at 120 and two buttons at 150 each, the controls alone need 420 of the
        // 360 available, so sections 1 and 2 cannot fit them in a single row.
        const std::pair<std::uint64_t, std::vector<const char*>> sections[] = {
            {0, {"library_done"}}, {1, {"clear_history", "library_done"}}, {2, {"clear_downloads", "library_done"}}};
        for (const auto& [section, buttons] : sections) {
            SCOPED_TRACE(section);
            pane.choice.set(section);
            vuro::reactive_drain();
            vuro::tree_relayout_now();
            // Starts with the picker and grows by each button checked, so every pair in the
            // section is compared once.
            std::vector<vuro::Rect> taken{*tree.window_frame("library_pane")};
            for (const char* id : buttons) {
                const auto frame = tree.window_frame(id);
                ASSERT_TRUE(frame) << id;
                // The full 150 has to survive: a button squeezed to fit would pass the edge checks
                // below while cutting off its label.
                EXPECT_EQ(frame->width, 150) << id;
                EXPECT_GE(frame->x, 12) << id;
                EXPECT_LE(frame->x + frame->width, 360 - 12) << id;
                for (const vuro::Rect& other : taken) {
                    // Two frames are apart when one ends at or before the start of the other on
                    // either axis. Touching counts as apart: a button ending at 162 does not
                    // overlap one that starts at 162.
                    const bool apart = frame->x >= other.x + other.width || other.x >= frame->x + frame->width ||
                                       frame->y >= other.y + other.height || other.y >= frame->y + frame->height;
                    EXPECT_TRUE(apart) << id << " overlaps " << other.x << "," << other.y;
                }
                taken.push_back(*frame);
            }
        }
    });
}

// An empty list's message in the narrowest window: kept to one line, the
// longer languages' messages ended in an ellipsis halfway through. It wraps
// in the width it is measured at, which lies inside the sheet, off its
// edges.
TEST_F(LibraryPaneTest, EveryEmptyMessageWrapsWithinTheNarrowestSheet) {
    on_browser_thread([&] {
        ViewTree tree;
        // Recording is switched on before the mount so that the labels the mount creates are
        // caught too.
        std::map<vuro::NodeId, vuro::LabelProps>& labels = tree.record_labels();
        const LibraryPane pane = mount_in_narrowest_window(tree);
        const std::pair<std::uint64_t, const char*> sections[] = {
            {0, "bookmarks_empty"}, {1, "history_empty"}, {2, "downloads_empty"}};
        for (const auto& [section, id] : sections) {
            SCOPED_TRACE(id);
            // The section is chosen before the search is typed, because changing the section
            // clears the search. In the other order the list would show all its rows and the empty
            // message might never appear.
            pane.choice.set(section);
            vuro::reactive_drain();
            // Whatever the shared library holds, nothing matches this.
            pane.query.set("nothing-like-it");
            // The message appears only after the list has loaded its answer, so it is waited for.
            // The id is copied into the lambda by an init capture, which also works where a
            // structured binding cannot be captured directly.
            settle_until([&, id = id] { return tree.has(id); });
            vuro::tree_relayout_now();
            const vuro::NodeId label = node(id);
            // Checked first because operator[] on the map would insert default properties for an
            // unknown node and hide the real cause.
            ASSERT_TRUE(labels.contains(label));
            EXPECT_EQ(labels[label].wrap, 1);
            EXPECT_EQ(labels[label].alignment, 1) << "each line centred";
            // Every width the layout proposed (in tenths of a pixel) is one the
            // sheet holds with its insets of 12; the widest leaves room for words.
            const auto& measured = tree.host->node(label)->measure_cache;
            // With no measurements the widest would stay 0 and meet the upper bound without any
            // layout having taken place.
            ASSERT_FALSE(measured.empty());
            std::uint64_t widest = 0;
            for (const vuro::MeasureCacheEntry& entry : measured) widest = std::max(widest, entry.key_width);
            // In tenths of a pixel the bounds are 3360 and 2400.
            EXPECT_LE(widest, (360 - 2 * 12) * 10);
            EXPECT_GE(widest, 240 * 10);
        }
    });
}

TEST_F(LibraryPaneTest, HistoryRowsSearchOpenAndDelete) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        const std::int64_t now = browser_now_ms();
        // The first visit is the newer by a second, so it takes row 0 and the other row 1. The
        // activation and the delete further down rely on that order.
        visit("https://hist-one.example/", "One", now - 1000);
        visit("https://www.hist-two.example/page", "   ", now - 2000);
        Browser b = browser_on("https://page.example/");
        b.library_pane.set(1);
        const auto query = vuro::signal_new(std::string("hist-"));
        tree.mount(library_history_list(b, query));
        until_rows("history_list", 2);
        // Row contents exist only once the rows are realised, so this has to come before any text
        // under a row is read.
        tree.realise_rows("history_list");
        const std::string one = std::to_string(history_id("https://hist-one.example/"));
        const std::string two = std::to_string(history_id("https://www.hist-two.example/page"));
        EXPECT_EQ(tree.texts_under("history_row:" + two),
                  (std::vector<std::string>{"H", "hist-two.example", "https://www.hist-two.example/page"}))
            << "a blank title shows the short address";
        EXPECT_EQ(tree.texts_under("history_row:" + one)[1], "One");
        EXPECT_FALSE(tree.has("history_empty"));

        // Row actions: a delete for a row inside the list; one outside does nothing.
        const auto actions = list("history_list")->swipe->offers(0, 1);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(vuro::l10n_strip_isolation_marks(actions[0].label), "Delete");
        EXPECT_EQ(actions[0].icon, 2);

        query.set("hist-one");
        vuro::reactive_drain();
        until_rows("history_list", 1);
        query.set("nothing-like-it");
        vuro::reactive_drain();
        until_rows("history_list", 0);
        // The search is not blank, so the message speaks of no matches and not of an empty
        // history.
        EXPECT_EQ(tree.text_of("history_empty"), chrome_text("no_matches"));

        query.set("hist-");
        vuro::reactive_drain();
        until_rows("history_list", 2);
        // Activating opens the row in the current tab, which closes the library.
        vuro::tree_post_node_event(node("history_list").pack(), vuro::PieceEvent::RowActivated{0});
        vuro::reactive_drain();
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed);

        // The list was mounted by itself and not inside the sheet, so it is still there to act on
        // after the library has closed. Row 1 is the older visit, and the store is asked below to
        // confirm that it was the one removed.
        list("history_list")->swipe->perform(1, 1, 0);
        vuro::reactive_drain();
        until_rows("history_list", 1);
        EXPECT_FALSE(history_of("https://www.hist-two.example/page"));
    });
}

TEST_F(LibraryPaneTest, ARowTileSwapsItsInitialForTheSiteFaviconOnceCached) {
    on_browser_thread([&] {
        ViewTree tree;
        visit("https://tile-icon.example/a", "Iconic", browser_now_ms());
        Browser b = browser_on("https://page.example/");
        const auto query = vuro::signal_new(std::string("tile-icon"));
        tree.mount(library_history_list(b, query));
        until_rows("history_list", 1);
        tree.realise_rows("history_list");
        const std::string row = "history_row:" + std::to_string(history_id("https://tile-icon.example/a"));
        EXPECT_EQ(tree.texts_under(row).front(), "T");

        // The icon is kept under the site's key, so remembering it for the root address also
        // serves the row for /a. The bytes need not be a real picture: the test only looks for the
        // initial to disappear from a row that is already on show.
        library_favicons().remember(*addr_site_key("https://tile-icon.example/"),
                                    std::make_shared<const std::string>("PNG"));
        settle();
        EXPECT_EQ(tree.texts_under(row), (std::vector<std::string>{"Iconic", "https://tile-icon.example/a"}));
    });
}

// Someone with history and bookmarks never reads that they have none: each
// list's empty text waits for the library's first answer. It was made as
// the list opened and stood until the rows came.
TEST_F(LibraryPaneTest, AListTellsItIsEmptyOnlyOnceTheLibraryHasAnswered) {
    on_browser_thread([&] {
        install_catalog();
        // Both a visit and a bookmark are stored, so neither list has a true reason to say it is
        // empty. The edit is waited for before the revision is bumped, since the bump tells
        // readers to load again and must not run ahead of the data.
        visit("https://answered.example/", "Answered", browser_now_ms());
        (void)library_store()
            .submit_edit<std::uint64_t>(
                false,
                [](ModelContainer& c) { return library_add_bookmark(c, "https://answered.example/", "Answered", 1); })
            .wait();
        library_revision_bump();
        Browser b = browser_on("https://page.example/");
        const auto query = vuro::signal_new(std::string());
        const auto editing = vuro::signal_new(false);
        for (const auto& [list_id, empty_key] :
             {std::pair{"history_list", "history_empty"}, std::pair{"bookmarks_list", "bookmarks_empty"}}) {
            SCOPED_TRACE(list_id);
            // A new tree for each list keeps the labels recorded for one out of the other's count.
            ViewTree tree;
            std::map<vuro::NodeId, vuro::LabelProps>& labels = tree.record_labels();
            // list_id is a plain character pointer, so it is wrapped in a string_view to compare
            // the text and not the addresses.
            tree.mount(std::string_view(list_id) == "history_list" ? library_history_list(b, query)
                                                                   : library_bookmarks_list(b, query, editing));
            // Any number above zero will do, because the shared library may hold rows from other
            // tests.
            settle_until([&, id = list_id] { return rows(id) > 0; });
            // Counts over the recorded labels and not over the tree as it now stands, since a
            // message that showed briefly and then gave way to rows would be gone by this point.
            EXPECT_EQ(
                std::ranges::count_if(
                    labels, [&, key = empty_key](const auto& made) { return made.second.text == chrome_text(key); }),
                0);
        }
    });
}

TEST_F(LibraryPaneTest, BookmarksFilterInMemoryAndEditByShownPosition) {
    on_browser_thread([&] {
        install_catalog();
        ViewTree tree;
        Browser b = browser_on("https://page.example/");
        const auto query = vuro::signal_new(std::string());
        const auto editing = vuro::signal_new(false);
        // A second reading of all bookmarks beside the list. It gives the count to start from and
        // later shows the stored order, which the filtered list alone could not prove.
        const auto all = vuro::signal_new(std::vector<Bookmark>{});
        until_ready(library_bookmarks_resource(all));
        const std::size_t before = all.get_untracked().size();
        tree.mount(library_bookmarks_list(b, query, editing));
        until_rows("bookmarks_list", before);
        // The first bookmark matches none of the searches below. The others carry "zq" in the
        // address, the title or both, so the filter is tested on each field.
        for (const auto& [url, title] :
             {std::pair{"https://other-x.example/", "Other"}, std::pair{"https://zq-a.example/", "Zq Alpha"},
              std::pair{"https://zq-b.example/", "Beta"}, std::pair{"https://zq-c.example/", "Gamma zq"}}) {
            (void)library_store()
                .submit_edit<std::uint64_t>(
                    false, [url, title](ModelContainer& c) { return library_add_bookmark(c, url, title, 1); })
                .wait();
        }
        // One bump after all four edits is enough, as each edit has already been waited for.
        library_revision_bump();
        until_rows("bookmarks_list", before + 4);

        query.set("zq alpha ");  // not trimmed, so "Zq Alpha" does not hold it
        vuro::reactive_drain();
        EXPECT_EQ(rows("bookmarks_list"), 0u);
        // The match ignores case, so this finds "Zq Alpha".
        query.set("ZQ ALPHA");
        vuro::reactive_drain();
        EXPECT_EQ(rows("bookmarks_list"), 1u);
        query.set("zq");
        vuro::reactive_drain();
        ASSERT_EQ(rows("bookmarks_list"), 3u) << "two titles and one address";

        // Moving the first shown row onto the third puts it after that bookmark, whatever lies between.
        const auto shown_titles = [&] {
            // Picks out only this test's bookmarks, so others in the shared library cannot disturb
            // the comparison of the order.
            std::vector<std::string> titles;
            for (const Bookmark& mark : all.get_untracked())
                if (mark.url.starts_with("https://zq-")) titles.push_back(mark.title);
            return titles;
        };
        // The positions are those of the filtered rows and must be mapped back to bookmarks: Zq
        // Alpha, Beta, Gamma becomes Beta, Gamma, Zq Alpha.
        list("bookmarks_list")->reorder->move(0, 2);
        vuro::reactive_drain();
        // The move goes through the store and returns as a reload, so the new order is waited for.
        settle_until([&] { return shown_titles() == std::vector<std::string>{"Beta", "Gamma zq", "Zq Alpha"}; });

        // A delete at a shown position removes that bookmark; one past the rows does nothing.
        const auto spec = list("bookmarks_list");
        // Removal is offered although the editing signal is false here.
        ASSERT_TRUE(spec->remove);
        // Position 7 lies past the three shown rows. Had it removed one anyway, the call for
        // position 1 would leave a single row and the wait for two would fail.
        spec->remove->remove(7);
        spec->remove->remove(1);
        vuro::reactive_drain();
        until_rows("bookmarks_list", 2);
        query.set("nothing-like-it");
        vuro::reactive_drain();
        EXPECT_EQ(tree.text_of("bookmarks_empty"), chrome_text("no_matches"));
    });
}

TEST_F(LibraryPaneTest, RowMenusOpenCopyAndRemove) {
    on_browser_thread([&] {
        install_catalog();
        Browser b = browser_on("https://page.example/");
        b.library_pane.set(0);
        // The bookmark is made by hand and never stored. That suffices, since the items run below
        // need only its address.
        const Bookmark mark{42, "https://menu.example/", "Menu", 0, 0};
        const auto menu = view_bookmark_row_menu(b, mark);
        std::vector<std::string> titles;
        // A separator has no title to resolve, so it is written as a dash to keep its place in the
        // comparison.
        for (const auto& item : menu)
            titles.push_back(
                item.separator ? "-"
                               : vuro::l10n_strip_isolation_marks(vuro::pieces::struct_piece_text_resolve(item.title)));
        EXPECT_EQ(titles, (std::vector<std::string>{"Open in New Tab", "Copy Link", "-", "Remove Bookmark"}));

        const std::size_t tabs = b.tab_keys.get_untracked().size();
        (*menu[1].action)();
        // Copying is tried before opening, while the library is still open and the tab count
        // unchanged.
        EXPECT_EQ(vuro::xaml::fake::clipboard_text(), "https://menu.example/");
        (*menu[0].action)();
        sync_views(b);
        EXPECT_EQ(b.tab_keys.get_untracked().size(), tabs + 1);
        EXPECT_EQ(b.library_pane.get_untracked(), kLibraryPaneClosed) << "opening from the library closes it";
        EXPECT_EQ(selected(b).url.get_untracked(), "https://menu.example/");

        // A favourite opened from a private page opens privately and leaves the library value alone.
        b.library_pane.set(1);
        (*view_favorite_menu(b, mark, true)[0].action)();
        sync_views(b);
        EXPECT_TRUE(selected(b).is_private);
        // The value was set to 1 just before the menu item ran, so a close caused by the private
        // opening would show here.
        EXPECT_EQ(b.library_pane.get_untracked(), 1);
    });
}

TEST_F(LibraryPaneTest, SettingsActionsStoreTheLevelAndDropTheReloadOffer) {
    on_browser_thread([&] {
        Browser b = browser_on("https://page.example/");
        // The call returns an action, and the second pair of parentheses runs it, as a press in
        // the settings would.
        view_choose_blocking_level("strong")();
        EXPECT_EQ(vuro::prefs_string_signal(kPrefBlockingLevel).get_untracked(), "strong");
        // The offer is raised by hand so that the reload has something to take down.
        blocking_signals().reload_offer.set(true);
        view_reload_for_blocking(b)();
        EXPECT_FALSE(blocking_signals().reload_offer.get_untracked());
        view_reload_for_blocking(browser_state_new())();  // no tab: nothing to reload
        view_update_filter_lists()();                     // no blocker in tests: nothing
    });
}

}  // namespace
}  // namespace library_pane_test
}  // namespace pellix
