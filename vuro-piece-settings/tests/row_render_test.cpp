// How each kind of row is shown: which node carries the id, the stepper's
// bounds, the action button's title, busy state and confirmation.
#include <cmath>
#include "settings_fixture.hpp"

#include "vuro/core/presentation.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/settings/row_render.hpp"
#include "vuro/settings/settings_ids.hpp"

namespace vuro::settings::testing {
namespace row_render_test {
namespace {

// Adds two lists to the shared fixture for copies of the card and button props the backend is
// handed. They stay empty until a test installs a create observer, which has to happen before
// mounting, because the props are seen while the nodes are being created.
class RowRenderTest : public SettingsTest {
protected:
    std::vector<CardProps> cards;
    std::vector<ButtonProps> buttons;
};

// Joins the shared prefix and a key into the id a row is given, so row_id("tabs") is found in the
// tree as "pref:tabs".
ElementId row_id(std::string_view key) { return tree_element_id_keyed_str(kIdPref, key); }

TEST_F(RowRenderTest, StepperValueTextTruncatesTowardZero) {
    // Truncation and rounding down part ways below zero: -2.7 gives "-2", where rounding down
    // would give "-3". Converting NaN or a value outside the integer's range is undefined in C++,
    // so those inputs need answers of their own: NaN reads "0", and 1e30 and -1e30 stop at the
    // largest and smallest 64-bit integers.
    const std::pair<double, const char*> cases[] = {
        {2.7, "2"}, {-2.7, "-2"}, {std::nan(""), "0"}, {1e30, "9223372036854775807"}, {-1e30, "-9223372036854775808"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(stepper_value_text(value), text) << value;
}

TEST_F(RowRenderTest, StepperButtonsStopAtTheBoundsAndCarryKeyedIds) {
    const Signal<double> value = owned([] { return signal_new(3.0); });
    // The stepper moves by 2 between 0 and 4 and starts at 3, off the step grid, so one press up
    // meets the cap: 3 + 2 = 5 becomes 4.
    const SettingsRow row =
        row_with_element_id(SettingsRow{.kind = SettingsStepper{value, 2, 0, 4}, .title = "Tabs"}, row_id("tabs"));
    mount(row_render(nullptr, row));
    // The button ids take the row's whole id as their key. Its colon is written as %3A there,
    // which leaves one plain colon between prefix and key.
    const NodeId minus = *tree_find_element("pref_decrement:pref%3Atabs");
    const NodeId plus = *tree_find_element("pref_increment:pref%3Atabs");
    EXPECT_TRUE(tree_find_element("pref:tabs").has_value()) << "the value label carries the row's id";

    send(plus, PieceEvent{PieceEvent::Pressed{}});
    EXPECT_EQ(value.get_untracked(), 4) << "capped at the maximum";
    send(minus, PieceEvent{PieceEvent::Pressed{}});
    send(minus, PieceEvent{PieceEvent::Pressed{}});
    // The presses go 4, 2, 0, and this third one would reach -2. The event is posted straight to
    // the node, so the value has to hold at the minimum even when a press arrives at a disabled
    // button.
    send(minus, PieceEvent{PieceEvent::Pressed{}});
    EXPECT_EQ(value.get_untracked(), 0) << "never below the minimum";
    bool plus_enabled_last = false;
    // Updates are read in the order they were sent and without asking which button each was for,
    // so the variable ends with the last enabled state sent to either one. Leaving 4 enables plus
    // again and reaching 0 disables minus, so the last state is false.
    for (const ButtonUpdate& update : updates_of<ButtonUpdate>())
        if (const auto* enabled = std::get_if<ButtonUpdate::Enabled>(&update.value))
            plus_enabled_last = enabled->enabled;
    EXPECT_FALSE(plus_enabled_last) << "at the minimum the minus button was disabled last";
}

TEST_F(RowRenderTest, TheIdGoesOnTheCardOfLinksAndPagesAndOnTheControlOtherwise) {
    const Signal<bool> flag = owned([] { return signal_new(false); });
    mount(row_render(nullptr,
                     row_with_element_id(SettingsRow{.kind = SettingsLink{"https://example.org"}, .title = "Help"},
                                         row_id("help"))));
    // A link has no separate control to carry the id, so looking it up gives the card itself.
    EXPECT_EQ(kind(*tree_find_element("pref:help")), kCardKind);
    // Takes the link's card off the root, so that the toggle's row is mounted into an empty tree.
    tree_remove_node(node(root).children.front());
    mount(row_render(nullptr,
                     row_with_element_id(SettingsRow{.kind = SettingsToggle{flag}, .title = "Flag"}, row_id("flag"))));
    // Here the id leads past the card to the toggle, the node that takes the events.
    EXPECT_EQ(kind(*tree_find_element("pref:flag")), "vuro.toggle");
}

// A reader names a control by the row's title and describes it by the
// row's subtitle, both held on the control's own node: a field named on a
// node round it went by its placeholder, and a switch or an action's button
// never read the subtitle drawn beside it.
TEST_F(RowRenderTest, AControlHoldsTheRowsTitleAndSubtitleOnItsOwnNode) {
    const Signal<std::string> text = owned([] { return signal_new(std::string()); });
    const Signal<double> level = owned([] { return signal_new(0.5); });
    const Signal<bool> flag = owned([] { return signal_new(false); });
    const Signal<std::size_t> chosen = owned([] { return signal_new(std::size_t{0}); });
    // Five kinds of control share one title and subtitle, so one pair of expectations serves them
    // all. The last row repeats the toggle without a subtitle, to cover a control with nothing to
    // describe it.
    const SettingsRow rows[] = {
        SettingsRow{.kind = SettingsTextField{.placeholder = PieceText("https://example.com/?q=%s"), .value = text},
                    .title = "Search Address",
                    .subtitle = PieceText("Where searches go")},
        SettingsRow{.kind = SettingsSlider{.value = level},
                    .title = "Search Address",
                    .subtitle = PieceText("Where searches go")},
        SettingsRow{
            .kind = SettingsToggle{flag}, .title = "Search Address", .subtitle = PieceText("Where searches go")},
        SettingsRow{.kind = SettingsChoice{.labels = {PieceText("One")}, .selected = chosen},
                    .title = "Search Address",
                    .subtitle = PieceText("Where searches go")},
        SettingsRow{.kind = SettingsAction{.action = SharedFn<void()>([] {})},
                    .title = "Search Address",
                    .subtitle = PieceText("Where searches go")},
        SettingsRow{.kind = SettingsToggle{flag}, .title = "Search Address"}};
    for (const SettingsRow& row : rows) {
        // Every row is mounted under the same id, so the previous one has to go first or the
        // lookup below could find the wrong control. The check covers the first pass, when the
        // root has no children and front() would be undefined.
        if (!node(root).children.empty()) tree_remove_node(node(root).children.front());
        mount(row_render(nullptr, row_with_element_id(row, row_id("custom"))));
        const NodeId control = *tree_find_element("pref:custom");
        EXPECT_EQ(node(control).semantics.label, "Search Address") << kind(control);
        // The hint is compared as an optional: a row without a subtitle must leave it unset, which
        // is not the same as an empty string. The kind in the message tells which row failed, as
        // the titles are alike.
        EXPECT_EQ(node(control).semantics.hint,
                  row.subtitle ? std::optional<std::string>("Where searches go") : std::nullopt)
            << kind(control);
    }
}

TEST_F(RowRenderTest, AnActionWithASubtitleMovesItsTitleToTheButton) {
    const Signal<bool> busy = owned([] { return signal_new(true); });
    // Reads the signal with get(), which tracks it, so the mounted row follows busy when it
    // changes later. An untracked read would leave the progress indicator in place after the
    // signal turns false.
    const SettingsRow row{.kind = SettingsAction{.busy = SharedFn<bool()>([busy] { return busy.get(); }),
                                                 .action = SharedFn<void()>([] {})},
                          .title = "Clear data",
                          .subtitle = PieceText("Removes cookies")};
    owned([&] {
        // Called for nodes of every kind, so the props are picked out by their type. Copies are
        // kept, because the checks run after mounting has finished with the originals.
        fake->create_observer = [this](std::string_view k, const AnyBox& props, NodeId) {
            if (const auto* card = props.get<CardProps>()) cards.push_back(*card);
            if (const auto* button = props.get<ButtonProps>()) buttons.push_back(*button);
            (void)k;
        };
    });
    mount(row_render(nullptr, row));
    ASSERT_EQ(cards.size(), 1u);
    // The title is shown once: with a subtitle present it moves to the button, and the card keeps
    // just the subtitle.
    EXPECT_EQ(cards[0].title, "");
    EXPECT_EQ(cards[0].subtitle, "Removes cookies");
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].title, "Clear data");
    EXPECT_EQ(buttons[0].enabled, 0) << "busy disables the button";
    EXPECT_EQ(find_all(root, "vuro.progress").size(), 1u);
    busy.set(false);
    // The row is not mounted again. Draining runs the effects that depend on busy, and they take
    // the progress indicator out of the row already shown.
    reactive_drain();
    EXPECT_TRUE(find_all(root, "vuro.progress").empty());
}

// The cancelling button comes first, so it is the one the keyboard starts
// on: with the confirming one first, Enter at once deleted every bookmark.
TEST_F(RowRenderTest, AConfirmedActionRunsOnlyWhenTheConfirmingButtonIsChosen) {
    // In scripted mode a dialog waits as a pending request that the test can inspect and answer.
    // An empty result means the mode was accepted.
    ASSERT_FALSE(app_set_dialog_mode(DialogMode::Scripted).has_value());
    int runs = 0;
    const SettingsRow row{.kind = SettingsAction{.confirm_message = PieceText("Everything goes."),
                                                 .action = SharedFn<void()>([&runs] { ++runs; })},
                          .title = "Reset"};
    mount(row_render(nullptr, row));
    const NodeId button = find_one("vuro.button");
    // Each pair holds the index of the chosen button and the total number of runs after it, not
    // the runs of that round. Cancelling first leaves the total at 0 and also shows that the row
    // can ask again; confirming then brings it to 1.
    const std::pair<std::uint64_t, int> answers[] = {{0, 0}, {1, 1}};  // cancel, then confirm
    for (const auto& [index, expected_runs] : answers) {
        // With a confirmation message set, the press puts up the dialog and the action waits for
        // the answer.
        send(button, PieceEvent{PieceEvent::Pressed{}});
        const auto pending = app_present_oldest_pending();
        ASSERT_TRUE(pending.has_value());
        const auto& dialog = std::get<PresentSpec::Dialog>(pending->second.value);
        EXPECT_EQ(dialog.title, "Reset");
        EXPECT_EQ(dialog.message, "Everything goes.");
        ASSERT_EQ(dialog.buttons.size(), 2u);
        // Role 1 belongs to the button that leaves the action alone and role 2 to the one that
        // runs it, matching the indexes answered with below.
        EXPECT_EQ(dialog.buttons[0].role, 1);
        EXPECT_EQ(dialog.buttons[1].role, 2);
        app_present_respond(pending->first, PresentAnswer{PresentAnswer::Button{index}});
        // Work the answer hands to the main poster sits in the fixture's queue until this call, so
        // the count is read after it.
        run_posted();
        EXPECT_EQ(runs, expected_runs);
    }
    // The fixture's teardown does not reset the dialog mode, so the test puts it back itself.
    app_set_dialog_mode(DialogMode::Native);
}

}  // namespace
}  // namespace row_render_test
}  // namespace vuro::settings::testing
