/*
 * Covers the registry of search fields and the simulated typing of text, both against a tree with
 * a fake backend. A search field is filed under a window and tied to the reactive owner that is
 * current when it registers. Simulated input goes two ways: an update to the backend and an event
 * to the node's handlers.
 */
#include "vuro/core/edit_commands.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace edit_commands_test {
namespace {

using ::testing::ElementsAre;

using Recorder = testing::EventRecorder;

class EditCommandsTest : public ::testing::Test {
protected:
    EditCommandsTest() { fake = testing::install_fake_tree(); }
    ~EditCommandsTest() override {
        CoreThreadState& state = tree_core_state();
        state.search_fields.borrow_mut()->clear();
        state.toolbar_scopes.borrow_mut()->clear();
        tree_install(nullptr);
    }
    FakeBackend* fake = nullptr;
};

TEST_F(EditCommandsTest, ASearchFieldHasOneEntryUntilItsOwnerGoes) {
    const NodeId root = tree_root_node();
    const NodeId other_window{5, 50};
    const NodeId field{9, 90};
    EXPECT_EQ(app_search_field_of_key_window(), std::nullopt);
    const OwnerKey owner = reactive_owner_new();
    with_owner(owner, [&] {
        // While this scope is open the field is filed under other_window. The second registration
        // therefore has to replace that entry instead of adding one, which the size of 1 confirms.
        tree_core_state().toolbar_scopes.borrow_mut()->push_back({root, other_window, {}, 0});
        app_register_search_field(field);
        tree_core_state().toolbar_scopes.borrow_mut()->clear();
        app_register_search_field(field);  // again, now under the main window
    });
    EXPECT_EQ(tree_core_state().search_fields.borrow()->size(), 1u);
    EXPECT_EQ(app_search_field_of_key_window(), field);
    // Disposing the owner removes the entry without an explicit unregister call.
    reactive_owner_dispose(owner);
    EXPECT_EQ(app_search_field_of_key_window(), std::nullopt);
}

TEST_F(EditCommandsTest, InputTextSetsTheTextThenReportsItAsTyped) {
    const NodeId field =
        app_mount_leaf_node(tree_root_node(), "vuro.text_field", AnyBox(TextFieldProps{"", "hint", 1}), {}, 0);
    auto events = std::make_shared<Recorder>();
    tree_attach_to_node(field, events);
    app_input_text(field, "hello");
    // get() gives null if the last update is of another type, so the pointer is checked before
    // use.
    const auto* update = fake->updates.back().get<PiecePropUpdate>();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(std::get<PiecePropUpdate::Text>(update->value).text, "hello");
    // Exactly one event: setting the text on the backend must not report a second change.
    ASSERT_EQ(events->events.size(), 1u);
    EXPECT_EQ(events->events[0].get<PieceEvent::TextChanged>()->text, "hello");
}

}  // namespace
}  // namespace edit_commands_test
}  // namespace vuro
