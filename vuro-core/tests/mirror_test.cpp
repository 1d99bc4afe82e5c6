/*
 * Tests for the host's mirror, a readable snapshot of each node's text, value, number, flags and
 * options. It is filled from the creation props and then follows the updates, judged by the type
 * inside the box. The tables pair a box with the change it should make to the snapshot, and whole
 * snapshots are compared, so a field that changes by mistake fails as well. Further tests cover
 * which updates reach the toolkit, when layout is marked dirty and which animation goes along with
 * an update.
 */
#include <cstdint>
#include <functional>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host_fixture.hpp"

namespace vuro::testing {
namespace mirror_test {
namespace {

using MirrorTest = HostTest;

// The snapshot of a node whose props type the host does not know. Creation cases name only what
// differs from it.
NodeStateSnapshot defaults() { return NodeStateSnapshot{std::nullopt, "", {}, 0.0, 0, 0, 1, 0}; }

// The change is applied to a fresh copy of the defaults, so cases cannot affect one another.
template <class F>
NodeStateSnapshot with(F&& change) {
    NodeStateSnapshot state = defaults();
    change(state);
    return state;
}

// The props come from a function, so each box is built when its case runs and not when the table
// is set up.
struct CreationCase {
    const char* name;
    std::function<AnyBox()> props;
    NodeStateSnapshot expected;
};

// Every node is created with the same kind, "vuro.any", so only the exact type in the box can
// decide what is mirrored. A missing selection reads as -1 in both number and value, and
// indeterminate progress reads as checked.
TEST_F(MirrorTest, CreationPropsMirrorByExactType) {
    const LabelStyle style{3, 0, "", 1, 0, 5};
    const CreationCase cases[] = {
        {"label",
         [&] {
             return AnyBox(LabelProps{"hi", style});
         },
         with([&](auto& s) { s.text = "hi", s.text_style = style; })},
        {"nav menu without selection", [] { return AnyBox(NavMenuProps{}); },
         with([](auto& s) { s.number = -1, s.value = -1.0; })},
        {"nav menu", [] { return AnyBox(NavMenuProps{2}); }, with([](auto& s) { s.number = 2, s.value = 2.0; })},
        {"button",
         [] {
             return AnyBox(ButtonProps{"Go", 0, 1});
         },
         with([](auto& s) { s.text = "Go", s.enabled = 0, s.checked = 1; })},
        {"toggle",
         [] {
             return AnyBox(ToggleProps{1, 0});
         },
         with([](auto& s) { s.checked = 1, s.enabled = 0; })},
        {"slider",
         [] {
             return AnyBox(SliderProps{0.25, 1});
         },
         with([](auto& s) { s.value = 0.25; })},
        {"text field",
         [] {
             // The placeholder "hint" shows up nowhere in the expected snapshot; only the typed
             // text is mirrored.
             return AnyBox(TextFieldProps{"abc", "hint", 0});
         },
         with([](auto& s) { s.text = "abc", s.enabled = 0; })},
        {"indeterminate progress", [] { return AnyBox(ProgressProps{}); }, with([](auto& s) { s.checked = 1; })},
        {"progress", [] { return AnyBox(ProgressProps{0.4}); }, with([](auto& s) { s.value = 0.4; })},
        {"picker past its options",
         [] {
             return AnyBox(PickerProps{{"a", "b"}, 5, 1});
         },
         with([](auto& s) {
             // Index 5 is kept as given although there are only two options. No option has that
             // index, so the text stays empty.
             s.number = 5, s.value = 5.0, s.options = {"a", "b"};
         })},
        {"picker",
         [] {
             return AnyBox(PickerProps{{"a", "b"}, 1, 0});
         },
         with([](auto& s) {
             // Index 1 is within the options, so the text becomes the selected option, "b".
             s.number = 1, s.value = 1.0, s.options = {"a", "b"}, s.text = "b", s.enabled = 0;
         })},
        {"text area", [] { return AnyBox(TextAreaProps{"t"}); }, with([](auto& s) { s.text = "t"; })},
        {"unknown type", [] { return AnyBox(std::string("not props")); }, defaults()},
    };
    for (const CreationCase& c : cases) {
        const NodeId node = make("vuro.any", true, c.props());
        EXPECT_EQ(*host->node_state_of(node), c.expected) << c.name;
    }
}

TEST_F(MirrorTest, ATextFieldsPlaceholderLeavesItsTypedText) {
    const NodeId node = make("vuro.text_field", true, AnyBox(TextFieldProps{"typed", "hint", 1}));
    // For a text field this update carries a new placeholder, so the mirrored text stays "typed".
    // The piece text update below does replace it. On other nodes, such as the picker in the next
    // test, the first kind of update sets the text too.
    host->update_props(node, AnyBox(TextUpdate{TextUpdate::Text{"Suche"}}), false);
    EXPECT_EQ(host->node_state_of(node)->text, "typed");
    host->update_props(node, AnyBox(PiecePropUpdate{PiecePropUpdate::Text{"more", 0}}), false);
    EXPECT_EQ(host->node_state_of(node)->text, "more");
}

// The change edits one running expectation, so each step builds on the ones before it and their
// order matters.
struct UpdateStep {
    const char* name;
    std::function<AnyBox()> update;
    std::function<void(NodeStateSnapshot&)> change;
};

TEST_F(MirrorTest, EachUpdateChangesTheMirrorAndReachesTheToolkit) {
    // One picker receives updates meant for all sorts of pieces. The mirror applies them by update
    // type, even where the type does not fit the node's kind.
    const NodeId node = make("vuro.picker", true, AnyBox(PickerProps{{"a", "b", "c"}, 0, 1}));
    NodeStateSnapshot expected = *host->node_state_of(node);
    // This is 2 to the power of 64. The largest 64-bit number is one less, which a double cannot
    // hold, so it rounds up to this value, while the signed number reads the same bits as -1.
    const double all_bits = 18446744073709551616.0;
    const LabelStyle style{12, 14, "Serif", 0, 0, 7};
    const UpdateStep steps[] = {
        {"choice selects", [] { return AnyBox(ChoiceUpdate{ChoiceUpdate::Selected{2}}); },
         [](auto& s) { s.number = 2, s.value = 2.0, s.text = "c"; }},
        {"choice options drop the selected text",
         [] {
             return AnyBox(ChoiceUpdate{ChoiceUpdate::Options{{"x", "y"}}});
         },
         [](auto& s) {
             // The selection is still index 2, but there are now only two options, so the text is
             // emptied while number and value stay at 2.
             s.options = {"x", "y"}, s.text = "";
         }},
        {"choice index with all bits set",
         [] { return AnyBox(ChoiceUpdate{ChoiceUpdate::Selected{std::numeric_limits<std::uint64_t>::max()}}); },
         [&](auto& s) { s.number = -1, s.value = all_bits, s.text = "x"; }},
        {"choice enabled", [] { return AnyBox(ChoiceUpdate{ChoiceUpdate::Enabled{0}}); },
         [](auto& s) { s.enabled = 0; }},
        {"flag enables",
         [] {
             // The first field chooses the target: true sets enabled, false sets checked.
             return AnyBox(FlagUpdate{true, 1});
         },
         [](auto& s) { s.enabled = 1; }},
        {"flag checks",
         [] {
             return AnyBox(FlagUpdate{false, 1});
         },
         [](auto& s) { s.checked = 1; }},
        {"slider value",
         [] {
             return AnyBox(SliderUpdate{false, 0, 0.5});
         },
         [](auto& s) { s.value = 0.5; }},
        {"slider enabled",
         [] {
             // With the first field true, only the enabled flag is taken over; the 9 is ignored
             // and the value stays at 0.5.
             return AnyBox(SliderUpdate{true, 0, 9});
         },
         [](auto& s) { s.enabled = 0; }},
        {"label text", [] { return AnyBox(LabelUpdate{LabelUpdate::Text{"L"}}); }, [](auto& s) { s.text = "L"; }},
        {"label tint", [] { return AnyBox(LabelUpdate{LabelUpdate::Tint{}}); }, [](auto&) {}},
        {"label style", [&] { return AnyBox(LabelUpdate{LabelUpdate::Style{style}}); },
         [&](auto& s) { s.text_style = style; }},
        {"button title",
         [] {
             // Only the title is mirrored; "sub" leaves no trace in the snapshot.
             return AnyBox(ButtonUpdate{ButtonUpdate::Title{"T", "sub"}});
         },
         [](auto& s) { s.text = "T"; }},
        {"button label", [] { return AnyBox(ButtonUpdate{ButtonUpdate::Label{"U"}}); }, [](auto& s) { s.text = "U"; }},
        {"button enabled", [] { return AnyBox(ButtonUpdate{ButtonUpdate::Enabled{1}}); },
         [](auto& s) { s.enabled = 1; }},
        {"button checked", [] { return AnyBox(ButtonUpdate{ButtonUpdate::Checked{0}}); },
         [](auto& s) { s.checked = 0; }},
        {"text", [] { return AnyBox(TextUpdate{TextUpdate::Text{"V"}}); }, [](auto& s) { s.text = "V"; }},
        {"progress indeterminate", [] { return AnyBox(ProgressUpdate{ProgressUpdate::Indeterminate{}}); },
         [](auto& s) { s.checked = 1, s.value = 0.0; }},
        {"progress value", [] { return AnyBox(ProgressUpdate{ProgressUpdate::Value{0.3}}); },
         [](auto& s) { s.checked = 0, s.value = 0.3; }},
        {"progress active", [] { return AnyBox(ProgressUpdate{ProgressUpdate::Active{1}}); }, [](auto&) {}},
        {"piece text",
         [] {
             return AnyBox(PiecePropUpdate{PiecePropUpdate::Text{"W", 1}});
         },
         [](auto& s) { s.text = "W"; }},
        {"piece enabled", [] { return AnyBox(PiecePropUpdate{PiecePropUpdate::Enabled{0}}); },
         [](auto& s) { s.enabled = 0; }},
        {"piece wide value",
         [] {
             // The mirror does not change, but the update still counts as a call to the toolkit
             // below.
             return AnyBox(PiecePropUpdate{PiecePropUpdate::Wide{1, 2}});
         },
         [](auto&) {}},
        {"nav menu clears", [] { return AnyBox(NavMenuUpdate{NavMenuUpdate::Select{}}); },
         [](auto& s) { s.number = -1, s.value = -1.0; }},
        {"nav menu selects", [] { return AnyBox(NavMenuUpdate{NavMenuUpdate::Select{4}}); },
         [](auto& s) { s.number = 4, s.value = 4.0; }},
        {"nav menu items", [] { return AnyBox(NavMenuUpdate{NavMenuUpdate::Items{1}}); }, [](auto&) {}},
        {"unknown type", [] { return AnyBox(std::string("opaque")); }, [](auto&) {}},
    };
    // The log is emptied after the node is created, so that the number of toolkit calls can be
    // compared with the number of steps.
    fake->clear_calls();
    for (const UpdateStep& step : steps) {
        host->update_props(node, step.update(), false);
        step.change(expected);
        EXPECT_EQ(*host->node_state_of(node), expected) << step.name;
    }
    // Steps that leave the mirror alone are passed on as well, even the last one, whose type the
    // host does not know. Its box arrives with that type intact.
    EXPECT_EQ(fake->calls_of("tk_update_props").size(), std::size(steps));
    EXPECT_TRUE(fake->updates.back().holds<std::string>());

    // Clearing the number sets both number and value to -1, as an empty nav menu selection does.
    host->set_number(node, std::nullopt);
    EXPECT_EQ(host->node_state_of(node)->number, -1);
    EXPECT_EQ(host->node_state_of(node)->value, -1.0);
    host->set_value_and_text(node, 2.5, "moved");
    EXPECT_EQ(host->node_state_of(node)->value, 2.5);
    EXPECT_EQ(host->node_state_of(node)->text, "moved");
}

TEST_F(MirrorTest, NonNativeUpdateMirrorsAndRelayoutsWithoutTheToolkit) {
    const NodeId node = under(root, wrapper());
    // The pass comes first so that the marks checked at the end can come from the update alone.
    // The host hands out a const node, so its flag is reset through a cast.
    host->layout_pass();
    const_cast<TreeNode*>(host->node(node))->needs_place = false;
    fake->clear_calls();
    // The last argument is true here and false in the other tests. With it the node is marked for
    // placing and the layout as dirty, and the wrapper has no native view to update, so the
    // toolkit log stays empty.
    host->update_props(node, AnyBox(LabelUpdate{LabelUpdate::Text{"quiet"}}), true);
    EXPECT_EQ(host->node_state_of(node)->text, "quiet");
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_TRUE(host->node(node)->needs_place);
    EXPECT_TRUE(host->layout_dirty());
}

TEST_F(MirrorTest, UpdatesAnimateWithTheTransactionElseTheNearestNodeAnimation) {
    const NodeId outer = under(root, wrapper());
    const NodeId node = under(outer, label());
    // Sends the same text each time and returns the toolkit call it caused. If no call was made,
    // at(0) throws and the test fails.
    const auto update = [&] {
        fake->clear_calls();
        host->update_props(node, AnyBox(LabelUpdate{LabelUpdate::Text{"x"}}), false);
        return fake->calls_of("tk_update_props").at(0);
    };
    const std::string view = view_of(node);
    EXPECT_EQ(update(), "tk_update_props(" + view + ", vuro.label, none)");
    // The node has no animation of its own, so it takes the 220 ms one from its parent. The
    // transaction's 90 ms then wins over that, and reduced motion suppresses both.
    host->set_animation(outer, AnimationSpec{.kind = 2, .duration_ms = 220});
    EXPECT_EQ(update(), "tk_update_props(" + view + ", vuro.label, anim(2, 220ms))");
    tree_core_state().current_animation = AnimationSpec{.kind = 5, .duration_ms = 90};
    EXPECT_EQ(update(), "tk_update_props(" + view + ", vuro.label, anim(5, 90ms))");
    tree_core_state().system_reduce_motion = true;
    EXPECT_EQ(update(), "tk_update_props(" + view + ", vuro.label, none)");
    // These settings live in the core state and not in the test, so they are put back before it
    // ends.
    tree_core_state().system_reduce_motion = false;
    tree_core_state().current_animation.reset();
}

}  // namespace
}  // namespace mirror_test
}  // namespace vuro::testing
