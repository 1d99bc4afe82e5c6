/*
 * Exercises the filter list part of the blocking settings page: adding, updating and removing a
 * list by its address, the wording of list states and status lines, and the names given to the
 * controls. The interactive cases mount the settings view in a ViewTree, post the events a reader
 * would cause, settle the pending work, and then read the element tree, the preferences and the
 * blocking signals. Lists are answered by simulated servers, and the blocker keeps its files in a
 * scratch folder made for the test. The page, the update task and the tests share
 * blocking_signals(), so a case can wait on a signal or set one directly to put the page in a
 * given state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "browser_fixture.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "list_servers.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/blocking/blocking_signals.hpp"
#include "pellix/blocking/blocking_tasks.hpp"
#include "pellix/preferences/blocking.hpp"
#include "pellix/preferences/keys.hpp"
#include "settings/custom_lists.hpp"
#include "settings/filter_list_page.hpp"
#include "settings/filter_list_texts.hpp"
#include "settings/settings_browser.hpp"
#include "view_fixture.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/prefs/typed.hpp"

namespace pellix {
namespace filter_lists_test {
namespace {

using testing::BrowserTest;
using testing::ViewTree;

class FilterListsTest : public BrowserTest {
protected:
    // Builds a blocker on the simulated servers' client. The stored settings are read during this
    // call, so a test that depends on preferences must write them first. The blocker's folder sits
    // one level below the scratch root, which leaves room beside it where a stray file can be
    // noticed.
    Blocker blocker() {
        BlockerOptions options = adblock_blocker_options_default();
        options.cache_dir = cache.path() / "adblock";
        options.settings = prefs_blocking_settings_read();
        options.client = servers.client();
        return adblock_blocker_new(std::move(options)).value();
    }
    // Every file the blocker wrote, relative to the scratch root.
    std::vector<std::string> files_outside_the_blocking_folder() const {
        // Collects the full paths of regular files that lie under the scratch root but not under
        // its adblock folder.
        std::vector<std::string> outside;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(cache.path())) {
            if (!entry.is_regular_file()) continue;
            // Seen from the adblock folder, a file inside reads as "a.txt" while one beside the
            // folder reads as "../a.txt". Comparing the first path component, not the leading
            // characters, keeps an inside file named "..a.txt" from counting as outside.
            const auto relative = std::filesystem::relative(entry.path(), cache.path() / "adblock");
            if (relative.empty() || *relative.begin() == "..") outside.push_back(entry.path().string());
        }
        return outside;
    }

    vuro::testing::TempDir cache;
    testing::ListServers servers;
};

TEST_F(FilterListsTest, AnAddedListGetsARowAndRemovingItTakesTheRowAway) {
    const std::string address = "https://lists.example/mine.txt";
    // The title line matters here: "Mine" is what the Remove button's hint and the added status
    // are compared with further down.
    servers.serve(address, {200, "! Title: Mine\n||ads.mine.example^\n##.mine-banner\n", {}});
    on_browser_thread([&] {
        ViewTree tree;
        const Blocker b = blocker();
        tree.mount(library_blocking_settings(b));

        // The starting status is remembered instead of assumed, so the blank submission is judged
        // by whether it changes anything.
        const AddListStatus before = blocking_signals().add_list_status.get_untracked();
        tree.post("add_list_url", vuro::PieceEvent::TextChanged{"   "});
        tree.post("add_list_url", vuro::PieceEvent::Submitted{});
        settle();
        EXPECT_EQ(blocking_signals().add_list_status.get_untracked(), before) << "a blank address adds nothing";

        // The blanks around the address stay in the field as typed, yet the list is filed under
        // the bare address: the id worked out below from the unpadded address must find the row.
        tree.post("add_list_url", vuro::PieceEvent::TextChanged{"  " + address + " "});
        settle();
        EXPECT_EQ(tree.text_of("add_list_url"), "  " + address + " ");
        tree.post("add_list_url", vuro::PieceEvent::Submitted{});
        // Adding has to fetch the list, so the test waits for the status signal to hold
        // AddListAdded. The settle after it lets the page catch up with the new list before its
        // rows are read.
        settle_until(
            [] { return std::holds_alternative<AddListAdded>(blocking_signals().add_list_status.get_untracked()); });
        settle();
        // A custom list's id can be worked out from its address alone, which gives the test the
        // element ids of the row and its Remove button without searching the page.
        const Source added = adblock_custom_source(address);
        const std::string row = vuro::tree_element_id_keyed_str(kFilterListId, added.id).text;
        const std::string remove = vuro::tree_element_id_keyed_str(kRemoveListId, added.id).text;
        EXPECT_TRUE(tree.has(row));
        EXPECT_TRUE(tree.has(remove));
        // A reader tells one list's Remove button from another's by its title.
        const auto remove_node = vuro::tree_find_element(remove);
        ASSERT_TRUE(remove_node.has_value());
        EXPECT_EQ(vuro::tree_semantics_of(remove_node->pack()).value_or(vuro::Semantics{}).hint, "Mine");
        EXPECT_TRUE(vuro::untrack([&] { return prefs_blocking_list_enabled(added.id); }));
        EXPECT_EQ(std::get<AddListAdded>(blocking_signals().add_list_status.get_untracked()).title, "Mine");
        EXPECT_TRUE(files_outside_the_blocking_folder().empty());
        EXPECT_EQ(tree.text_of("add_list_url"), "");  // emptied once added

        const std::optional<std::string> added_text = tree.text_of("add_list_status");
        // If the status still showed the plain caption here, the two comparisons that follow could
        // not tell a kept message from a reset one.
        EXPECT_NE(added_text, chrome_text("blocking_add_list_caption"));
        library_custom_list_remove("other-" + added.id);
        settle();
        EXPECT_EQ(tree.text_of("add_list_status"), added_text) << "another list's removal leaves the message";

        tree.post(remove, vuro::PieceEvent::Pressed{});
        settle();
        EXPECT_EQ(tree.text_of("add_list_status"), chrome_text("blocking_add_list_caption"));
        EXPECT_FALSE(tree.has(row));
        EXPECT_TRUE(prefs_custom_lists_peek().added.empty());
        // Removal has to clear the switch preference as well as the stored list, or the id would
        // stay enabled with no list behind it.
        EXPECT_FALSE(vuro::untrack([&] { return prefs_blocking_list_enabled(added.id); }));
    });
}

TEST_F(FilterListsTest, AnAddedListWhoseUpdateFailsStaysInUseAndItsRowSaysSo) {
    const std::string address = "https://lists.example/mine.txt";
    servers.serve(address, {200, "! Title: Mine\n||ads.mine.example^\n", {}});
    on_browser_thread([&] {
        ViewTree tree;
        const Blocker b = blocker();
        tree.mount(library_blocking_settings(b));
        tree.post("add_list_url", vuro::PieceEvent::TextChanged{address});
        tree.post("add_list_url", vuro::PieceEvent::Submitted{});
        settle_until(
            [] { return std::holds_alternative<AddListAdded>(blocking_signals().add_list_status.get_untracked()); });
        // What the settings task does once the preference watcher sees the
        // list switched on.
        adblock_apply_settings(b, prefs_blocking_settings_read());
        blocking_signals().revision.bump();
        const SourceId id = adblock_custom_source(address).id;
        const std::string row = vuro::tree_element_id_keyed_str(kFilterListId, id).text;
        // Reads the row's subtitle from its semantics hint, finding the node afresh on each call
        // because the page may have changed in between. A missing row or hint gives an empty
        // string, so the checks fail with a readable message instead of dereferencing nothing.
        // They use ends_with because the state is the last part of the subtitle, after the purpose
        // and the host.
        const auto subtitle = [&] {
            const auto node = vuro::tree_find_element(row);
            if (!node) return std::string();
            return vuro::tree_semantics_of(node->pack()).value_or(vuro::Semantics{}).hint.value_or(std::string());
        };
        settle();
        EXPECT_TRUE(subtitle().ends_with(chrome_text("blocking_list_updated_now"))) << subtitle();

        // The network gone, as on a laptop taken off line.
        servers.simulation().set_offline(true);
        // Taken before the press so the wait below cannot miss the change. The wait ends on a
        // different revision, not on success, since this update is bound to fail with the servers
        // off line.
        const std::uint64_t revision = blocking_signals().revision.get_untracked();
        tree.post("filter_lists_update", vuro::PieceEvent::Pressed{});
        settle_until([&] { return blocking_signals().revision.get_untracked() != revision; });
        settle();
        EXPECT_TRUE(subtitle().ends_with(chrome_text("blocking_list_stale"))) << subtitle();
        EXPECT_TRUE(tree.has(vuro::tree_element_id_keyed_str(kRemoveListId, id).text));
        EXPECT_EQ(prefs_custom_lists_peek().added.size(), 1u);
        EXPECT_TRUE(vuro::untrack([&] { return prefs_blocking_list_enabled(id); }));
        // The row's text shows just what the page says. This asks the blocker itself whether the
        // list is still among its stored ones after the failed update.
        const StoredLists stored = adblock_stored_lists(b, adblock_settings_snapshot(b), adblock_current_level(b));
        EXPECT_TRUE(std::ranges::any_of(stored.stored, [&](const StoredList& list) { return list.id == id; }))
            << "the last copy stays in use";
    });
}

TEST_F(FilterListsTest, AListIdFromTheStoredPreferenceNeverNamesAFileOutsideTheBlockingFolder) {
    servers.serve("https://lists.example/escape.txt", {200, "||escape.example^\n", {}});
    on_browser_thread([&] {
        CustomLists lists;
        // The ids try different ways out of a folder: climbing up, an absolute path,
        // percent-encoded separators, and climbing from behind a harmless first name.
        for (const char* id : {"../../escape", "/tmp/escape", "..%2f..%2fescape", "a/../../../escape"}) {
            Source source;
            source.id = id;
            source.title = id;
            source.urls = {"https://lists.example/escape.txt"};
            lists.added.push_back(source);
            // Each id goes in twice, as a list definition in added and as an entry in sources.
            lists.sources.push_back(id);
        }
        // Both preferences must be written before blocker() is called, because it reads the stored
        // settings while it builds its options.
        prefs_custom_lists_set(lists);
        vuro::prefs_string_set(kPrefBlockingLevel, "custom");
        const Blocker b = blocker();
        adblock_app_update_task(b);
        settle_until([] { return blocking_signals().revision.get_untracked() > 0; });
        // Comparing with an empty vector, rather than asking empty(), makes a failure print the
        // paths that got out.
        EXPECT_EQ(files_outside_the_blocking_folder(), std::vector<std::string>{});
        // An update that wrote nothing would pass the check above as well, so the .txt files
        // inside the folder are counted too; a matching extension adds 1, another adds 0.
        std::size_t stored = 0;
        for (const auto& entry : std::filesystem::directory_iterator(cache.path() / "adblock")) {
            stored += entry.path().extension() == ".txt";
        }
        EXPECT_GE(stored, 1u);  // the lists were fetched and stored, inside
    });
}

// A screen reader hears each switch by what it switches: a list's switch by
// the list's title, an option's by the option's title and caption (every
// switch on the page was read as an unnamed check box); the field for a
// list's address by what it adds, not by the example it shows.
TEST_F(FilterListsTest, EverySwitchAndTheAddressFieldAreNamedByTheTitleBesideThem) {
    on_browser_thread([&] {
        ViewTree tree;
        // Mounted without a blocker: the switches and their names must be there even when blocking
        // is unavailable.
        tree.mount(library_blocking_settings(std::nullopt));
        // A missing element yields empty semantics, so it shows up as a wrong label for that id
        // and the remaining controls are still checked.
        const auto read = [](const std::string& element_id) -> vuro::Semantics {
            const auto node = vuro::tree_find_element(element_id);
            if (!node) return {};
            return vuro::tree_semantics_of(node->pack()).value_or(vuro::Semantics{});
        };
        for (const Source& source : adblock_catalog()) {
            EXPECT_EQ(read(vuro::tree_element_id_keyed_str(kFilterListId, source.id).text).label, source.title)
                << source.id;
        }
        EXPECT_EQ(read("document_blocking").label, chrome_text("blocking_document_blocking"));
        EXPECT_EQ(read("document_blocking").hint, chrome_text("blocking_document_blocking_caption"));
        EXPECT_EQ(read("same_site_blocking").label, chrome_text("blocking_same_site"));
        EXPECT_EQ(read("same_site_blocking").hint, chrome_text("blocking_same_site_caption"));
        EXPECT_EQ(read("add_list_url").label, chrome_text("blocking_add_list"));
    });
}

TEST_F(FilterListsTest, TheReloadOfferReloadsTheSelectedTabAndGoes) {
    on_browser_thread([&] {
        ViewTree tree;
        Browser b = browser_on("https://a.example/");
        const BrowserTab t = selected(b);
        t.on_start_page.set(false);
        // Progress is cleared so that the value found after the press can come from nothing but
        // the reload.
        t.progress.set(std::nullopt);
        // The page finds the tab to reload through this shared setting, so it is set before the
        // page is mounted.
        settings_browser_set(b);
        tree.mount(library_blocking_settings(std::nullopt));
        EXPECT_FALSE(tree.has("filter_lists_reload"));
        blocking_signals().reload_offer.set(true);
        settle();
        tree.post("filter_lists_reload", vuro::PieceEvent::Pressed{});
        settle();
        EXPECT_FALSE(tree.has("filter_lists_reload"));
        EXPECT_TRUE(t.progress.get_untracked().has_value());  // a reload started
        // The shared browser must not outlast the test. The checks above are EXPECTs, which carry
        // on after a failure, so this line is still reached when one of them fails.
        settings_browser_set(std::nullopt);
    });
}

TEST_F(FilterListsTest, AListsStateReadsByTheAgeOfItsCopy) {
    on_browser_thread([&] {
        struct Case {
            std::optional<std::uint64_t> fetched_at;
            bool failed, stored, known;
            std::string expected;
        };
        // A fixed clock in seconds, large enough that taking a whole day off it stays above zero.
        const std::uint64_t now = 1'000'000;
        const auto n = [](std::string_view key, std::int64_t value) {
            return chrome_text_numbers(key, {{"n", value}});
        };
        // The ages sit on the edges of each unit and round down: 59 seconds is still "now", 60 is
        // 1 minute, 3599 is 59 minutes and 3600 is 1 hour. A copy dated 30 seconds ahead also
        // reads as "now"; a plain unsigned subtraction would wrap to an enormous age. A failure
        // outranks the age, reading as stale while a copy is stored and as failed without one. A
        // list that is not known reads as not downloaded, whatever its other values say.
        const Case cases[] = {
            {now - 59, false, true, true, chrome_text("blocking_list_updated_now")},
            {now - 60, false, true, true, n("blocking_list_updated_minutes", 1)},
            {now - 3599, false, true, true, n("blocking_list_updated_minutes", 59)},
            {now - 3600, false, true, true, n("blocking_list_updated_hours", 1)},
            {now - 86400, false, true, true, n("blocking_list_updated_days", 1)},
            {now + 30, false, true, true, chrome_text("blocking_list_updated_now")},
            {std::nullopt, false, true, true, chrome_text("blocking_list_not_downloaded")},
            {now - 10, true, true, true, chrome_text("blocking_list_stale")},
            {now - 10, true, false, true, chrome_text("blocking_list_failed")},
            {now - 10, false, true, false, chrome_text("blocking_list_not_downloaded")},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(filter_list_state_text(c.fetched_at, c.failed, c.stored, c.known, now), c.expected)
                << c.fetched_at.value_or(0) << " failed " << c.failed << " stored " << c.stored;
        }
        // With no address the subtitle has two parts, purpose and state, and no empty host or
        // doubled separator between them.
        Source bare;
        bare.purpose = ListPurpose::cookies;
        EXPECT_EQ(library_filter_list_subtitle(bare, std::nullopt),
                  chrome_text("blocking_purpose_cookies") + " \u00b7 " + chrome_text("blocking_list_not_downloaded"));
        // The host is shown alone: the port, path and query of this address must not reach the
        // subtitle.
        bare.urls = {"https://lists.example:8443/a.txt?x=1"};
        EXPECT_EQ(library_filter_list_subtitle(bare, std::nullopt), chrome_text("blocking_purpose_cookies") +
                                                                        " \u00b7 lists.example \u00b7 " +
                                                                        chrome_text("blocking_list_not_downloaded"));
    });
}

TEST_F(FilterListsTest, ThePreparingStatusWinsOverTheKeptListsAndTheBlocker) {
    on_browser_thread([&] {
        const BlockingSignals& signals = blocking_signals();
        EXPECT_EQ(library_blocking_status_text(std::nullopt), chrome_text("blocking_unavailable"));
        // With no blocker, kept lists replace the "unavailable" text by naming what is still in
        // use.
        signals.kept_lists.set(std::string("EasyList"));
        EXPECT_EQ(library_blocking_status_text(std::nullopt),
                  chrome_text_string("blocking_status_kept", "lists", "EasyList"));
        // A requested generation that has not been met means rules are being prepared. That must
        // win even though a blocker is passed and kept_lists is still set from above.
        signals.requested_generation.bump();
        EXPECT_EQ(library_blocking_status_text(blocker()), chrome_text("blocking_status_preparing"));

        const auto address = vuro::signal_new(std::string("   "));
        EXPECT_FALSE(library_add_list_enabled(address));
        address.set("https://lists.example/x.txt");
        EXPECT_TRUE(library_add_list_enabled(address));
        // The address is still valid here; the add in progress is what disables the button, so the
        // same list cannot be submitted twice.
        signals.add_list_status.set(AddListAdding{});
        EXPECT_FALSE(library_add_list_enabled(address));

        // The values are the title, 3 rules, 1 unsupported rule and the list's id. A count above
        // zero adds a second sentence after a space; with 0 below, both the sentence and the space
        // must go.
        signals.add_list_status.set(AddListAdded{"Mine", 3, 1, "mine"});
        auto done = vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("blocking_add_done"), "title", "Mine");
        done = vuro::l10n_message_arg_number(std::move(done), "rules", 3);
        EXPECT_EQ(library_add_list_status_text(),
                  vuro::l10n_resolve_text(done) + " " + chrome_text_numbers("blocking_add_unsupported", {{"n", 1}}));
        signals.add_list_status.set(AddListAdded{"Mine", 3, 0, "mine"});
        EXPECT_EQ(library_add_list_status_text(), vuro::l10n_resolve_text(done));
    });
}

}  // namespace
}  // namespace filter_lists_test
}  // namespace pellix
