/*
 * Checks which commands the list effects send to a native list. Each test mounts a list over a
 * recording backend, starts effects bound to signals, changes a signal, settles, and compares the
 * commands recorded since the last look. Reading the record also empties it, so every comparison
 * covers just the latest step. All of this runs on the browser thread, and the tree is uninstalled
 * before the body ends.
 */
#include <gtest/gtest.h>

#include "browser/list_effects.hpp"
#include "browser_fixture.hpp"
#include "vuro/core/lists.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"

namespace pellix {
namespace list_effects_test {
namespace {

using testing::BrowserTest;

// Holds a plain pointer to the recording backend, which the installed tree host owns. The pointer
// is of use only while that tree is installed, so install_list() has to run before sent().
class ListEffectsTest : public BrowserTest {
protected:
    // Installs a tree over the recording backend and mounts a native list.
    vuro::NodeId install_list() {
        auto backend = std::make_unique<vuro::FakeBackend>();
        // The pointer is taken before ownership moves into the host; afterwards it is the only way
        // to the recorded updates.
        fake = backend.get();
        vuro::tree_install(std::make_unique<vuro::NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
        const vuro::NodeId list =
            vuro::tree_create_node("vuro.list", vuro::AnyBox(), std::make_shared<vuro::PassThroughLayout>(), {}, true,
                                   0, vuro::reactive_root_owner());
        vuro::tree_append_child(vuro::tree_root_node(), list);
        vuro::ListSpec spec;  // three rows, so a scroll has somewhere to go
        spec.row_count = [] { return std::size_t{3}; };
        spec.row_key = [](std::size_t row) { return 100 + row; };
        spec.row_cell = [](std::uint64_t, vuro::NodeId cell) { return vuro::BuiltCell{cell, [](std::uint64_t) {}}; };
        vuro::app_list_apply_spec(list, std::move(spec));
        // Mounting the list may record updates of its own; dropping them makes the first sent()
        // show only what the effects do.
        fake->updates.clear();
        return list;
    }
    // The list commands sent so far, by name, and forgets them.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const vuro::AnyBox& update : fake->updates) {
            const auto* command = update.get<vuro::ListCommand>();
            // Updates that aren't list commands are skipped, while a list command of another kind
            // shows up as "other" and so breaks an exact comparison.
            if (command == nullptr) continue;
            std::visit(
                [&](const auto& c) {
                    using C = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<C, vuro::ListCommand::Reload>)
                        out.push_back("reload");
                    else if constexpr (std::is_same_v<C, vuro::ListCommand::InitialScroll>)
                        out.push_back("scroll");
                    else if constexpr (std::is_same_v<C, vuro::ListCommand::SetEditing>)
                        out.push_back(c.editing ? "edit" : "done");
                    else
                        out.push_back("other");
                },
                command->value);
        }
        fake->updates.clear();
        return out;
    }
    vuro::FakeBackend* fake = nullptr;
};

using Sent = std::vector<std::string>;

TEST_F(ListEffectsTest, RowsReloadOnlyForKeysTheNativeListHasNotGot) {
    on_browser_thread([&] {
        const vuro::NodeId list = install_list();
        auto keys = vuro::signal_new(RowKeys{1, 2});
        auto titles = vuro::signal_new(0);
        // Holds the keys the native list is taken to have already; it starts empty, meaning none
        // were handed over.
        auto handed = std::make_shared<vuro::RefCell<std::optional<RowKeys>>>();
        int changed = 0;
        list_rows_effect(ListRowsBinding{list, vuro::SharedFn<RowKeys()>([keys, titles] {
                                             (void)titles.get();
                                             // Reading the titles signal as well makes the effect
                                             // run again on a title change, even though the keys
                                             // it returns are the same.
                                             return keys.get();
                                         }),
                                         handed, true, vuro::SharedFn<void()>([&changed] { ++changed; })});
        EXPECT_EQ(sent(), Sent{});
        keys.set({1, 2, 3});  // nothing handed since: reload and the initial scroll
        settle();
        EXPECT_EQ(sent(), (Sent{"reload", "scroll"}));
        *handed->borrow_mut() = RowKeys{1, 2, 3};
        titles.set(1);  // same keys as handed: nothing
        settle();
        EXPECT_EQ(sent(), Sent{});
        *handed->borrow_mut() = RowKeys{1, 2, 3};
        // Unlike in the first change, a handed list exists here: {3, 1} differs from {1, 2, 3}, so
        // the rows reload, but the scroll position is left alone.
        keys.set({3, 1});  // other keys than handed: reload without scrolling
        settle();
        EXPECT_EQ(sent(), (Sent{"reload"}));
        // The signals were set three times, but the callback count matches the two reloads.
        EXPECT_EQ(changed, 2);
        vuro::tree_install(nullptr);
    });
}

TEST_F(ListEffectsTest, EditModeAndScrollRequestsAreForwardedAfterCreation) {
    on_browser_thread([&] {
        const vuro::NodeId list = install_list();
        auto editing = vuro::signal_new(true);
        const vuro::Trigger scroll = vuro::reactive_trigger_new();
        list_editing_effect(list, vuro::SharedFn<bool()>([editing] { return editing.get(); }));
        list_scroll_effect(list, scroll);
        // Starting the effects sends nothing, even with editing already true; only later changes
        // are forwarded.
        EXPECT_EQ(sent(), Sent{});
        editing.set(false);
        // Settling between the two changes lets each one reach the list. Set back to back, false
        // and true could end as no visible change.
        settle();
        editing.set(true);
        settle();
        vuro::reactive_trigger_notify(scroll);
        settle();
        EXPECT_EQ(sent(), (Sent{"done", "edit", "scroll"}));
        vuro::tree_install(nullptr);
    });
}

}  // namespace
}  // namespace list_effects_test
}  // namespace pellix
