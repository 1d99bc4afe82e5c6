// Settings pieces built on a native tree host over the core's recording
// backend, each test under an owner of its own, with preferences kept in
// memory and the English catalog current.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_cards_fake.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/localization/locale.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings::testing {

// Keeps preferences as text in a public map, so a test can preset or inspect stored values without
// going through the typed layer. Writing reports success every time, and get returns a copy that
// stays valid when the map changes.
class MemoryStore final : public PreferenceStore {
public:
    std::optional<std::string> get(std::string_view key) override {
        // The map compares std::string keys and has no lookup by view, so the key is copied first.
        const auto found = values.find(std::string(key));
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    bool set(std::string_view key, std::string_view text) override {
        values[std::string(key)] = std::string(text);
        return true;
    }
    // Erasing a key that is not there does nothing, so removing twice is harmless.
    void remove(std::string_view key) override { values.erase(std::string(key)); }

    std::map<std::string, std::string> values;
};

// Builds the whole surroundings anew for each test and takes them down in the destructor. Derived
// fixtures can rely on the tree, root, owner and store being ready when their own constructors
// run.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() {
        // Jobs are queued instead of run, so a test decides when posted work happens. The lambda
        // captures nothing, which is why the queue is reached through a static function.
        reactive_install_main_poster([](OnceFn<void()> job) { posted_jobs().push_back(std::move(job)); });
        // The queue is shared by every test in the process, so jobs left by an earlier one are
        // dropped.
        posted_jobs().clear();
        prefs_install_store(store);
        fake_cards() = FakeCards{};
        auto backend = std::make_unique<FakeBackend>();
        // The raw pointer is taken before ownership moves into the host, and make_handle below is
        // called through it because backend may already be empty by then.
        fake = backend.get();
        auto tree = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600);
        host = tree.get();
        tree_install(std::move(tree));
        root = tree_root_node();
        owner = reactive_owner_new();
        // With a main window, closing the settings windows never quits the application.
        app_window_register_main(root, owner);
        l10n_set_locale("en");
    }
    // The order matters: the settings state and windows go first, then the owner is disposed while
    // tree and store are still installed, so cleanups that reach for either find them. The store
    // member itself lives on until the body has finished.
    ~SettingsTest() override {
        settings_forget_thread_state();
        // The window registry outlives the tree; a later test opens these afresh.
        for (std::string_view id : {kPreferencesWindowId, kAboutWindowId})
            if (const std::optional<NodeId> window = app_window_find_by_id(id)) {
                app_toolbar_forget_host(*window);
                app_window_teardown(*window);
            }
        reactive_owner_dispose(owner);
        tree_install(nullptr);
        prefs_install_store(nullptr);
    }

    // Renders under the test's owner and adds the result to the root beside what is already there;
    // a test wanting a lone piece removes the old one first.
    template <class P>
    NodeId mount(P piece) {
        return with_owner(owner, [&] { return pieces::render_piece(std::move(piece), root); });
    }
    // Runs the function with the test's owner current, so that signals and effects made in it
    // belong to that owner. The return type keeps references as references.
    template <class F>
    decltype(auto) owned(F&& f) {
        return with_owner(owner, std::forward<F>(f));
    }

    // The id must name a node still in the tree, as the pointer is followed unchecked.
    const TreeNode& node(NodeId id) const { return *host->node(id); }
    std::string_view kind(NodeId id) const { return node(id).kind; }
    // Every node of the kind under `from`, depth first.
    std::vector<NodeId> find_all(NodeId from, std::string_view wanted) const {
        std::vector<NodeId> found;
        // The starting node counts too and comes before its children.
        if (kind(from) == wanted) found.push_back(from);
        for (NodeId child : node(from).children) {
            auto below = find_all(child, wanted);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    // A wrong count fails the test without stopping it, since gtest's ASSERT macros need a
    // function returning void. With no match the caller gets an empty id.
    NodeId find_one(std::string_view wanted) const {
        const auto all = find_all(root, wanted);
        EXPECT_EQ(all.size(), 1u) << wanted;
        return all.empty() ? NodeId{} : all.front();
    }
    // Copies out the updates of one type in the order recorded. Nothing here clears the record, so
    // it includes those sent while mounting, and callers look at the last.
    template <class T>
    std::vector<T> updates_of() const {
        std::vector<T> found;
        for (const AnyBox& update : fake->updates)
            if (const T* value = update.get<T>()) found.push_back(*value);
        return found;
    }
    // Jobs handed to the main poster, run when a test says so.
    static std::deque<OnceFn<void()>>& posted_jobs() {
        static std::deque<OnceFn<void()>> jobs;
        return jobs;
    }
    void run_posted() {
        while (!posted_jobs().empty()) {
            // The job leaves the queue before it runs, so it may post more; those join the end and
            // run in this same loop.
            auto job = std::move(posted_jobs().front());
            posted_jobs().pop_front();
            job();
        }
        // Jobs may set signals, so their effects run before returning. Anything those effects post
        // waits for the next call.
        reactive_drain();
    }
    // Activates the toolbar item with the id, in whichever bar holds it; false
    // when no bar does.
    bool press_toolbar_item(std::string_view id) {
        app_toolbar_rebuild();
        for (const ToolbarItem& item : app_toolbar_snapshot_items())
            if (item.id == id) {
                // Activation can change the toolbars, so the walk over the items ends with this
                // one.
                app_toolbar_item_event(item.action, ToolbarEvent{ToolbarEvent::Activated{}});
                run_posted();
                return true;
            }
        return false;
    }
    // Effects of the event have run on return, but jobs it posted have not; those need run_posted.
    void send(NodeId target, PieceEvent event) {
        tree_post_node_event(target.pack(), std::move(event));
        reactive_drain();
    }

    // Shared with the preferences layer, so the test can read it directly.
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // Not owned: the backend belongs to the host and the host to the installed tree, so this and
    // host hold until the tree is replaced.
    FakeBackend* fake = nullptr;
    NativeTreeHost* host = nullptr;
    NodeId root;
    OwnerKey owner;
};

}  // namespace vuro::settings::testing
