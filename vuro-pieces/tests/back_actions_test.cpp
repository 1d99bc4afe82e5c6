// Back actions: the newest runs, a gate takes the back request with 0.
#include "vuro/pieces/navigation/back_actions.hpp"
#include "pieces_fixture.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"

namespace vuro::pieces {
namespace back_actions_test {
namespace {

// Answers active and open at all times, so the only thing left to observe is which flags reach
// gate_back and in what order.
struct RecordingGate final : NavGate {
    bool gate_active() override { return true; }
    bool gate_open() override { return true; }
    void gate_back(std::uint8_t flag) override { backs.push_back(flag); }
    std::vector<std::uint8_t> backs;
};

class BackActionsTest : public testing::PiecesTest {};

TEST_F(BackActionsTest, NewestRunsAndTheGateTakesBackWithZero) {
    const auto gate = std::make_shared<RecordingGate>();
    const auto selection = with_owner(owner, [] { return signal_new(std::optional<std::string>("a")); });
    const auto gate_signal = with_owner(owner, [&] { return signal_new(SharedNavGate(gate)); });
    RefCell<std::vector<BackAction>> actions;
    // An empty list runs nothing and answers false, so the caller can tell that nobody took the
    // request.
    EXPECT_FALSE(nav_back_run(actions, 5));

    actions.borrow_mut()->push_back(back_action_clear_selection(selection));
    actions.borrow_mut()->push_back(back_action_gate(gate_signal));
    // The gate was pushed last, so it alone runs. The 5 passed in does not reach it: it records 0,
    // and the selection beneath it keeps "a".
    EXPECT_TRUE(nav_back_run(actions, 5));
    EXPECT_EQ(gate->backs, std::vector<std::uint8_t>{0});
    EXPECT_EQ(selection.get_untracked(), "a");

    // A run leaves the list as it was, so the gate has to be popped by hand before the clearing
    // action becomes the newest.
    actions.borrow_mut()->pop_back();
    EXPECT_TRUE(nav_back_run(actions, 5));
    EXPECT_EQ(selection.get_untracked(), std::nullopt);
}

TEST_F(BackActionsTest, ABackTargetTakesTheSystemBackWhileVisibleAndEnabled) {
    const auto enabled = signal(false);
    const auto active = std::make_shared<bool>(true);
    int backs = 0;
    // The target keeps the activity check that was in force when it registered. That is why
    // flipping *active still decides after the restore below.
    nav_activity_push([active] { return *active; });
    const OwnerKey target = with_owner(owner, [] { return reactive_owner_new(); });
    with_owner(target, [&] {
        nav_back_target_register(
            root, [&backs] { ++backs; }, [enabled] { return enabled.get(); });
    });
    nav_activity_restore(std::nullopt);

    EXPECT_FALSE(app_nav_dispatch_system_back()) << "disabled";
    set(enabled, true);
    EXPECT_TRUE(app_nav_dispatch_system_back());
    *active = false;
    EXPECT_FALSE(app_nav_dispatch_system_back()) << "its page is not active";
    *active = true;
    reactive_owner_dispose(target);
    EXPECT_FALSE(app_nav_dispatch_system_back()) << "gone with its owner";
    // Of the four dispatches, only the one made while enabled, active and alive ran the callback.
    EXPECT_EQ(backs, 1);
}

TEST_F(BackActionsTest, ClearingADisposedSelectionDoesNothing) {
    const OwnerKey sidebar = with_owner(owner, [] { return reactive_owner_new(); });
    const auto selection = with_owner(sidebar, [] { return signal_new(std::optional<std::string>("a")); });
    const BackAction back = back_action_clear_selection(selection);
    // The selection signal belongs to the sidebar's owner, so from here on the action holds a
    // handle to a signal that is gone.
    reactive_owner_dispose(sidebar);
    back(0);
    EXPECT_FALSE(selection.try_get().has_value());
}

}  // namespace
}  // namespace back_actions_test
}  // namespace vuro::pieces
