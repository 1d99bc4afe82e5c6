// The toggle, slider, picker and text field on the recording backend: the
// props each is created with, the updates that follow its signals, and what
// its handler writes back when the native control reports.
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pieces_fixture.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/text_field_selection.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/bindings/input_bindings.hpp"
#include "vuro/pieces/bindings/input_handlers.hpp"
#include "vuro/pieces/input/picker.hpp"
#include "vuro/pieces/input/slider.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/input/toggle.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/trigger.hpp"

namespace vuro::pieces {
namespace input_pieces_test {
namespace {

using testing::PiecesTest;
using Selection = std::optional<std::uint64_t>;

class InputPiecesTest : public PiecesTest {
protected:
    InputPiecesTest() {
        // Keeps a copy of the creation props by node. Each get gives null for props of another
        // type, so at most one map gains an entry and other nodes are passed over.
        fake->create_observer = [this](std::string_view, const AnyBox& props, NodeId node) {
            if (const auto* picker = props.get<PickerProps>()) pickers[node] = *picker;
            if (const auto* field = props.get<TextFieldProps>()) fields[node] = *field;
            if (const auto* slider = props.get<SliderProps>()) sliders[node] = *slider;
        };
    }
    // Delivers the event as the native control would, then lets effects run.
    void post(NodeId node, PieceEvent event) {
        tree_post_node_event(node.pack(), std::move(event));
        reactive_drain();
    }
    // Clears the recorded updates of all types, not just the ones a test looks at. Tests call it
    // after a mount, so that what the build sent is not counted with what follows.
    void forget_updates() { fake->updates.clear(); }
    // Lists the texts sent to fields in the order they were sent, from all fields together. A set
    // flag becomes the suffix " (echo)", so one string comparison covers both the text and the
    // flag; other property updates are skipped.
    std::vector<std::string> field_texts() const {
        std::vector<std::string> texts;
        for (const auto& update : updates_of<PiecePropUpdate>())
            if (const auto* text = std::get_if<PiecePropUpdate::Text>(&update.value))
                texts.push_back(text->text + (text->flag ? " (echo)" : ""));
        return texts;
    }
    // Turns the picker updates into short strings in sending order, so that a test can compare the
    // whole sequence and notices an extra or misplaced update. Options are shown by their count
    // only, not by their labels.
    std::vector<std::string> choice_updates() const {
        std::vector<std::string> seen;
        for (const auto& update : updates_of<ChoiceUpdate>()) {
            if (const auto* s = std::get_if<ChoiceUpdate::Selected>(&update.value))
                seen.push_back("selected " + std::to_string(s->index));
            if (const auto* o = std::get_if<ChoiceUpdate::Options>(&update.value))
                seen.push_back("options " + std::to_string(o->options.size()));
            if (const auto* e = std::get_if<ChoiceUpdate::Enabled>(&update.value))
                seen.push_back(std::string("enabled ") + (e->enabled ? "1" : "0"));
        }
        return seen;
    }

    // These three maps hold creation props only. A later change of a signal shows up in the
    // recorded updates and never here.
    std::map<NodeId, PickerProps> pickers;
    std::map<NodeId, TextFieldProps> fields;
    std::map<NodeId, SliderProps> sliders;
};

// The order of the list matters: a picker reports and shows positions in it, while the selection
// signal holds the values.
std::vector<PickerOption> options(std::vector<std::pair<std::uint64_t, std::string>> list) {
    std::vector<PickerOption> out;
    for (auto& [value, label] : list) out.push_back({value, PieceText(label)});
    return out;
}

// Toggle

TEST_F(InputPiecesTest, AToggleFollowsItsSignalAndWritesTheUsersFlip) {
    const auto on = signal(false);
    const NodeId node = mount(TogglePiece{on, true});
    EXPECT_EQ(kind(node), "vuro.toggle");
    // The fixed enabled flag is sent once, the value nothing.
    ASSERT_EQ(updates_of<FlagUpdate>().size(), 1u);
    // The field which tells a toggle's two flags apart: true stands for enabled, false for the on
    // value, as the last checks of this test show.
    EXPECT_TRUE(updates_of<FlagUpdate>()[0].which);
    forget_updates();

    set(on, false);
    EXPECT_TRUE(updates_of<FlagUpdate>().empty()) << "the value the toggle shows";
    post(node, PieceEvent::ToggleChanged{1});
    EXPECT_TRUE(on.get_untracked());
    post(node, PieceEvent::Tap{});
    EXPECT_TRUE(on.get_untracked()) << "other events are ignored";
    set(on, false);
    // The assertion ends the test when nothing was sent, because back() on an empty vector is
    // undefined behaviour.
    ASSERT_FALSE(updates_of<FlagUpdate>().empty());
    EXPECT_FALSE(updates_of<FlagUpdate>().back().which);
    EXPECT_EQ(updates_of<FlagUpdate>().back().value, 0);
}

TEST_F(InputPiecesTest, AFlipBackWithinOneRoundSendsNothing) {
    const auto on = signal(false);
    mount(TogglePiece{on, true});
    forget_updates();
    // Both writes come before the one drain, so by the time effects run the value is false again,
    // which is what the toggle already shows.
    on.set(true);
    on.set(false);
    reactive_drain();
    EXPECT_TRUE(updates_of<FlagUpdate>().empty());
}

TEST_F(InputPiecesTest, AComputedEnabledFlagIsFollowed) {
    const auto on = signal(false);
    const auto enabled = signal(true);
    mount(TogglePiece{on, FlagFn([enabled] { return enabled.get(); })});
    forget_updates();
    set(enabled, false);
    ASSERT_EQ(updates_of<FlagUpdate>().size(), 1u);
    EXPECT_TRUE(updates_of<FlagUpdate>()[0].which);
    EXPECT_EQ(updates_of<FlagUpdate>()[0].value, 0);
    set(enabled, false);
    // The count is still 1 because the repeated false equals the flag sent last; a resend would
    // make it 2.
    EXPECT_EQ(updates_of<FlagUpdate>().size(), 1u);
}

// Slider

TEST(SliderSnapTest, ValuesSnapToTheStepAndStayInTheRange) {
    struct Case {
        std::optional<double> step;
        double min, max, reported, written;
    };
    // Steps count from the minimum. With step 2.5 from 0, 3.7 is 1.48 steps and gives 2.5, while
    // 3.8 is 1.52 steps and gives 5. With step 2 from -10, the value -3 is 3.5 steps, which rounds
    // to 4 and gives -2; counting from zero would not land there in the same way. A missing, zero,
    // negative or NaN step leaves the value as reported, even outside the range, so 12 stays 12.
    const std::vector<Case> cases{
        {2.5, 0, 10, 3.7, 2.5},
        {2.5, 0, 10, 3.8, 5.0},
        {2.5, 0, 10, 11.9, 10},
        {2.5, 0, 10, -1, 0},
        {2, 0, 10, 3, 4},
        {2, -10, 10, -3, -2},  // halves away from the minimum
        {2, 0, 10, -3, 0},
        {std::nullopt, 0, 10, 12, 12},
        {0, 0, 10, 12, 12},
        {-1, 0, 10, 12, 12},
        {std::numeric_limits<double>::quiet_NaN(), 0, 10, 3.7, 3.7},
    };
    for (const Case& c : cases) {
        const SliderInput input{c.step, Signal<double>{}, c.min, c.max};
        // The -99 is used only in the failure message, for a case that has no step.
        EXPECT_EQ(slider_snap(input, c.reported), c.written)
            << "step " << c.step.value_or(-99) << " range " << c.min << ".." << c.max << " value " << c.reported;
    }
    // NaN is not equal to itself, so EXPECT_EQ could not confirm that a reported NaN comes back as
    // NaN.
    EXPECT_TRUE(std::isnan(slider_snap({2.5, Signal<double>{}, 0, 10}, std::nan(""))));
}

TEST(SliderSnapTest, AnEmptyRangeStopsAStepppedSliderWithTheRangeInTheMessage) {
    // The panic is caught by hand because its message is checked too. FAIL returns from the test,
    // so a call that does not stop is reported without going on to the last check.
    try {
        slider_snap({1.0, Signal<double>{}, 10, 0}, 5);
        FAIL() << "no stop";
    } catch (const Panic& stop) {
        EXPECT_STREQ(stop.what(), "min > max, or either was NaN. min = 10.0, max = 0.0");
    }
    EXPECT_EQ(slider_snap({std::nullopt, Signal<double>{}, 10, 0}, 5), 5) << "no step, no check";
}

TEST_F(InputPiecesTest, ASliderCarriesItsRangeAndWritesSnappedValues) {
    const auto value = signal(2.5);
    const NodeId node = mount(SliderPiece{2.5, value, 0, 10, true});
    EXPECT_EQ(sliders[node].step, 2.5);
    EXPECT_EQ(sliders[node].maximum, 10);
    // The local variable node hides the fixture's method of the same name, so the method has to be
    // reached through this.
    EXPECT_EQ(this->node(node).layout_params.expands_horizontally, 1);
    forget_updates();

    // 3.8 is 1.52 steps of 2.5, so the signal gets 2 steps, 5.0. The final report below takes the
    // same path, and 11, past the maximum, is written as 10.
    post(node, PieceEvent::SliderChanged{3.8});
    EXPECT_EQ(value.get_untracked(), 5.0);
    post(node, PieceEvent::SliderFinal{11});
    EXPECT_EQ(value.get_untracked(), 10.0);
    set(value, 20.0);  // the program's values are not clamped
    ASSERT_FALSE(updates_of<SliderUpdate>().empty());
    EXPECT_EQ(updates_of<SliderUpdate>().back().value, 20.0);
}

TEST_F(InputPiecesTest, ANaNValueIsSentOnEveryRun) {
    const auto value = signal(0.0);
    mount(SliderPiece{std::nullopt, value, 0, 1, true});
    forget_updates();
    set(value, std::numeric_limits<double>::quiet_NaN());
    set(value, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(updates_of<SliderUpdate>().size(), 2u) << "NaN never equals the value sent";
    set(value, -0.0);
    set(value, 0.0);
    // The third update is the -0.0, which differs from the NaN sent before it. The 0.0 after it
    // compares equal to -0.0 and is not sent.
    EXPECT_EQ(updates_of<SliderUpdate>().size(), 3u) << "0 and -0 are equal";
}

// Picker

TEST_F(InputPiecesTest, APickerBuiltOnAnOptionSendsNothingAndWritesTheChosenValue) {
    const auto selection = signal(Selection(20));
    const NodeId node = mount(PickerPiece{{7}, options({{10, "a"}, {20, "b"}, {30, "c"}}), selection, true, 1});
    EXPECT_EQ(pickers[node].options, (std::vector<std::string>{"a", "b", "c"}));
    // The props carry a position, not a value: the selected value 20 is the second option, so the
    // position is 1.
    EXPECT_EQ(pickers[node].selected, 1u);
    EXPECT_EQ(pickers[node].tags, std::vector<std::uint64_t>{7});
    EXPECT_EQ(pickers[node].style, 1);
    EXPECT_TRUE(choice_updates().empty());

    // The list has positions 0 to 2. The 3 is the first one past the end, and the largest 64-bit
    // number would expose an index that wraps or is narrowed before it is checked.
    for (std::uint64_t dropped : {std::uint64_t{3}, std::uint64_t{5}, std::numeric_limits<std::uint64_t>::max()}) {
        post(node, PieceEvent::ItemSelected{dropped});
        EXPECT_EQ(selection.get_untracked(), Selection(20)) << "position " << dropped;
    }
    post(node, PieceEvent::ItemSelected{2});
    EXPECT_EQ(selection.get_untracked(), Selection(30));
    // Position 2 is written to the signal as the value 30, and the effect that follows the signal
    // turns 30 back into position 2. The list holds this one entry, so the dropped positions sent
    // nothing.
    EXPECT_EQ(choice_updates(), std::vector<std::string>{"selected 2"}) << "the node already shows it";
}

TEST_F(InputPiecesTest, APickerSelectionThatNoOptionHoldsSendsNothing) {
    const auto selection = signal(Selection(99));
    const NodeId node = mount(PickerPiece{{}, options({{10, "a"}, {20, "b"}}), selection, true, 0});
    // The value 99 matches no option, so the node is created showing position 0 while the signal
    // keeps 99.
    EXPECT_EQ(pickers[node].selected, 0u);
    set(selection, Selection(98));
    set(selection, Selection());
    EXPECT_TRUE(choice_updates().empty());
    set(selection, Selection(10));
    EXPECT_EQ(choice_updates(), std::vector<std::string>{"selected 0"}) << "sent though the node shows 0";
}

TEST_F(InputPiecesTest, EqualOptionValuesSelectTheFirst) {
    const auto selection = signal(Selection(10));
    const NodeId node = mount(PickerPiece{{}, options({{5, "x"}, {7, "a"}, {7, "b"}}), selection, true, 0});
    // Position 2 holds the value 7, and so does position 1. The signal stores only the value, so
    // looking it up again finds position 1, and the control is moved there from the one the user
    // picked.
    post(node, PieceEvent::ItemSelected{2});
    EXPECT_EQ(selection.get_untracked(), Selection(7));
    EXPECT_EQ(choice_updates(), std::vector<std::string>{"selected 1"});
}

TEST_F(InputPiecesTest, NewPickerOptionsSendLabelsOnlyWhenTheyChange) {
    const auto list = signal(options({{1, "a"}, {2, "b"}}));
    const auto selection = signal(Selection(2));
    const NodeId node = mount(
        PickerPiece{{}, SharedFn<std::vector<PickerOption>()>([list] { return list.get(); }), selection, true, 0});

    // Same labels, new values: nothing is sent, but choices map to the new values.
    set(list, options({{5, "a"}, {6, "b"}}));
    EXPECT_TRUE(choice_updates().empty());
    // The same position now stands for another value: before the new list, position 0 would have
    // written 1, and now it writes 5.
    post(node, PieceEvent::ItemSelected{0});
    EXPECT_EQ(selection.get_untracked(), Selection(5));
    forget_updates();

    set(list, options({{9, "z"}, {5, "a"}}));
    // The selected value 5 has moved from position 0 to 1. The options have to go first, because
    // the position refers to the new list.
    EXPECT_EQ(choice_updates(), (std::vector<std::string>{"options 2", "selected 1"}));
    forget_updates();
    set(list, options({{8, "q"}}));
    EXPECT_EQ(choice_updates(), std::vector<std::string>{"options 1"}) << "the selection is not among them";
}

TEST_F(InputPiecesTest, APickerWithoutOptionsIsDisabledUntilItsFlagIsReadAgainWithOptions) {
    const auto list = signal(std::vector<PickerOption>{});
    const auto enabled = signal(true);
    const NodeId node = mount(PickerPiece{{},
                                          SharedFn<std::vector<PickerOption>()>([list] { return list.get(); }),
                                          signal(Selection()),
                                          FlagFn([enabled] { return enabled.get(); }),
                                          0});
    // The flag itself is true here; the node starts disabled because the list is empty.
    EXPECT_EQ(pickers[node].enabled, 0);
    set(list, options({{1, "a"}}));
    EXPECT_EQ(choice_updates(), std::vector<std::string>{"options 1"}) << "options alone do not enable";
    forget_updates();
    set(enabled, false);
    set(enabled, true);
    // The step to false sends nothing, since the node was created disabled. Only the return to
    // true, now read with one option in the list, is a change.
    EXPECT_EQ(choice_updates(), std::vector<std::string>{"enabled 1"});
}

TEST_F(InputPiecesTest, ComputedOptionLabelsAreFollowed) {
    const auto name = signal(std::string("one"));
    // The label reads the signal when it is evaluated, so a new name changes the list of labels
    // although the vector of options itself is fixed.
    std::vector<PickerOption> list{{1, PieceText::computed([name] { return name.get(); })}, {2, "two"}};
    mount(PickerPiece{{}, std::move(list), signal(Selection(2)), true, 0});
    set(name, std::string("uno"));
    // One changed label sends the full list again, and the position follows it even though the
    // value 2 is still at position 1.
    EXPECT_EQ(choice_updates(), (std::vector<std::string>{"options 2", "selected 1"}));
}

// Text field

TEST(TextCutTest, CutsCountCharactersByTheirLeadByteAndNeverRunPastTheEnd) {
    // The limit max counts characters, while bytes is the expected length of the part that is
    // kept.
    struct Case {
        std::string text;
        std::uint32_t max;
        std::size_t bytes;
    };
    // For the limit 2, the lead byte c3 covers two bytes and e2 three, so the cut falls after 5
    // bytes, before the x. In "ab" plus e2 82, the lead byte asks for three bytes where two are
    // left, so the length stops at 4, the end of the text.
    const std::vector<Case> cases{
        {"abcd", 3, 3},
        {"abc", 3, 3},
        {"", 0, 0},
        {"a", 0, 0},
        {"\xc3\xa9\xe2\x82\xac", 2, 5},  // two and three bytes: two characters
        {"\xc3\xa9\xe2\x82\xacx", 2, 5},
        {"\xf0\x9f\x98\x80z", 1, 4},  // four bytes
        {"ab\xe2\x82", 5, 4},         // a lead byte promising more than is left
        {"\xf0", 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(text_cut_length(c.text, c.max), c.bytes) << c.text << " / " << c.max;
}

class TextFieldTest : public InputPiecesTest {
protected:
    NodeId field(std::optional<std::uint32_t> max_length = std::nullopt) {
        // The piece takes the signal that text holds at this moment. A test that needs another
        // starting value has to replace text before it calls field().
        TextFieldPiece piece{text};
        piece.max_length = max_length;
        piece.on_submit = SharedFn<void()>([this] { ++submits; });
        return mount(std::move(piece));
    }
    // Every value the text signal takes.
    void watch_writes() {
        // Has to be called before the events a test wants recorded. The effect is created under
        // the fixture's owner, not under the field's, so it does not depend on how long a field
        // lives.
        with_owner(owner, [&] {
            reactive_effect_new(
                [this, first = std::make_shared<bool>(true)] {
                    // The signal is read before first is tested, so that the skipped first run
                    // subscribes to it as well.
                    std::string now = text.get();
                    // The first run only sees the starting value, which nobody wrote, so it is not
                    // recorded. The flag sits behind a pointer because a lambda that is not
                    // mutable cannot change its own copies.
                    if (!std::exchange(*first, false)) writes.push_back(std::move(now));
                },
                0);
        });
    }

    Signal<std::string> text = signal(std::string());
    // A write of an equal text is recorded too, which lets a test count commits that do not change
    // the value.
    std::vector<std::string> writes;
    int submits = 0;
};

TEST_F(TextFieldTest, EditsAreCutToTheLimitInCharactersAndTheCutTextPutBack) {
    struct Case {
        std::optional<std::uint32_t> max;
        std::string typed, accepted;
        bool put_back;
    };
    const std::vector<Case> cases{
        {std::nullopt, "anything at all", "anything at all", false},
        {3, "abcd", "abc", true},
        {3, "abc", "abc", false},
        {3, "\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9\xc3\xa9", false},  // three two-byte characters
        {2, "\xc3\xa9\xe2\x82\xacx", "\xc3\xa9\xe2\x82\xac", true},
        {1, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", true},
        {0, "a", "", true},
        {0, "", "", false},
    };
    for (const Case& c : cases) {
        // Each case gets its own signal and field. Fields of earlier cases stay mounted but follow
        // their own signals, so they send nothing for this one.
        text = signal(std::string());
        const NodeId node = field(c.max);
        forget_updates();
        post(node, PieceEvent::TextChanged{c.typed});
        EXPECT_EQ(text.get_untracked(), c.accepted) << c.typed;
        std::vector<std::string> expected;
        // The field still shows what was typed, so the shortened text is sent without the flag to
        // replace it: "abcd" becomes "abc" with a limit of 3.
        if (c.put_back) expected.push_back(c.accepted);
        // The signal starts empty, so accepting an empty text changes nothing and has no echo.
        // Typing "a" with a limit of 0 therefore sends just the empty text that is put back.
        if (!c.accepted.empty()) expected.push_back(c.accepted + " (echo)");
        EXPECT_EQ(field_texts(), expected) << c.typed << " / " << c.max.value_or(99);
    }
}

TEST_F(TextFieldTest, TypingIsEchoedFlaggedAndCommittedAgainOnSubmitAndFocusLoss) {
    const NodeId node = field();
    watch_writes();
    post(node, PieceEvent::TextChanged{"ab"});
    EXPECT_EQ(field_texts(), std::vector<std::string>{"ab (echo)"}) << "the native text is left alone";
    post(node, PieceEvent::FocusChanged{true});
    // The edit is still pending after the first write, so this submit writes "ab" a second time.
    post(node, PieceEvent::Submitted{});
    EXPECT_EQ(submits, 1);
    // The submit above used up the pending edit, so neither this loss of focus nor the next submit
    // writes a third time.
    post(node, PieceEvent::FocusChanged{false});
    post(node, PieceEvent::Submitted{});
    EXPECT_EQ(submits, 2) << "submit runs with nothing typed";
    EXPECT_EQ(text.get_untracked(), "ab");
    EXPECT_EQ(field_texts(), std::vector<std::string>{"ab (echo)"}) << "an equal text is not sent again";
    EXPECT_EQ(writes, (std::vector<std::string>{"ab", "ab"})) << "at the edit and at the first submit";
}

// Shift+Enter runs the field's own action for it when it has one, else
// submits as Enter does.
TEST_F(TextFieldTest, ShiftEnterRunsItsOwnActionOrSubmits) {
    const NodeId plain = field();
    // The true marks a submit made with Shift held. This field has no action of its own for it, so
    // on_submit runs.
    post(plain, PieceEvent::Submitted{true});
    EXPECT_EQ(submits, 1);

    int backwards = 0;
    TextFieldPiece piece{text};
    piece.on_submit = SharedFn<void()>([this] { ++submits; });
    piece.on_submit_shift = SharedFn<void()>([&backwards] { ++backwards; });
    const NodeId both = mount(std::move(piece));
    post(both, PieceEvent::TextChanged{"tide"});
    post(both, PieceEvent::Submitted{true});
    EXPECT_EQ(backwards, 1);
    // The 1 is left from the plain field above; the shifted submit on this field has not added to
    // it.
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(text.get_untracked(), "tide") << "the typed text is committed first";
    post(both, PieceEvent::Submitted{});
    EXPECT_EQ(submits, 2);
}

TEST_F(TextFieldTest, AProgrammaticTextDropsThePendingEdit) {
    const NodeId node = field();
    post(node, PieceEvent::TextChanged{"typed"});
    set(text, std::string("program"));
    EXPECT_EQ(field_texts(), (std::vector<std::string>{"typed (echo)", "program"}));
    // Losing focus and submitting would each commit a pending edit, so both are tried after the
    // program's write.
    post(node, PieceEvent::FocusChanged{false});
    post(node, PieceEvent::Submitted{});
    EXPECT_EQ(text.get_untracked(), "program") << "the typed text is not written again";
}

// A write names the text the program had from the field when it wrote, so
// that the field can keep a key typed since: the seed, the last edit heard,
// or the program's own last write.
TEST_F(TextFieldTest, AProgramWriteNamesTheTextItLastHeardFromTheField) {
    text = signal(std::string("seed"));
    // The limit of 4 makes "typed" come back as "type", which adds a put-back write to the
    // sequence checked at the end.
    const NodeId node = field(4);
    // Lists only the writes without the flag, each with the text it expects to replace. An update
    // that names no such text reads "over anything".
    const auto heard = [&] {
        std::vector<std::string> seen;
        for (const auto& update : updates_of<PiecePropUpdate>())
            if (const auto* t = std::get_if<PiecePropUpdate::Text>(&update.value); t && !t->flag)
                seen.push_back(t->text + " over " + t->heard.value_or("anything"));
        return seen;
    };
    set(text, std::string("one"));
    post(node, PieceEvent::TextChanged{"typed"});
    set(text, std::string("two"));
    set(text, std::string("six"));
    // The cut names "typed", the text the field really holds at that time. The write after it
    // names "type", because the cut has replaced that text, and "six" names the program's own
    // "two".
    EXPECT_EQ(heard(), (std::vector<std::string>{"one over seed", "type over typed", "two over type", "six over two"}));
}

// A key typed over a completion, answered in the same round with that same
// completion (the address field's history read for one more letter): the
// text comes back to what the program wrote before the key, but the field
// holds the key's text, so the completion goes in again. Sending nothing
// left the field without it while the program took it as shown.
TEST_F(TextFieldTest, AnEditAnsweredWithTheTextWrittenBeforeItIsWrittenAgain) {
    const std::string completed = "127.0.0.1:8080";
    TextFieldPiece piece{text};
    piece.on_text = SharedFn<void(const std::string&)>([this, completed](const std::string& typed) {
        // Effects see only the last value of the batch, so "127.0" is not sent as an echo. The
        // signal ends on the text it had before the key, and comparing values of the signal alone
        // would show no change.
        reactive_batch([&] {
            text.set(typed);
            text.set(completed);
        });
    });
    const NodeId node = mount(std::move(piece));
    set(text, completed);
    post(node, PieceEvent::TextChanged{"127.0"});
    // The first entry comes from the program's set before the key and the second from the answer
    // to the key; neither is flagged as an echo.
    EXPECT_EQ(field_texts(), (std::vector<std::string>{completed, completed}));
}

TEST_F(TextFieldTest, EventsAfterTheOwnerIsGoneDoNothing) {
    // A child owner lets the test end the field's life while the fixture's owner, and with it the
    // text signal, stays alive to be read afterwards.
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    const NodeId node = with_owner(piece_owner, [&] {
        TextFieldPiece piece{text};
        piece.on_submit = SharedFn<void()>([this] { ++submits; });
        return render_piece(std::move(piece), root);
    });
    reactive_owner_dispose(piece_owner);
    post(node, PieceEvent::TextChanged{"late"});
    post(node, PieceEvent::Submitted{});
    EXPECT_EQ(text.get_untracked(), "");
    EXPECT_EQ(submits, 0);
}

TEST_F(TextFieldTest, AnActionBoundFieldHandsItsPendingEditOverWhenItsOwnerGoes) {
    std::vector<std::string> handed;
    const OwnerKey piece_owner = with_owner(owner, [] { return reactive_owner_new(); });
    const NodeId node = with_owner(piece_owner, [&] {
        TextFieldPiece piece{text};
        // With on_text set, an edit goes to this action instead of being written to the signal by
        // the field.
        piece.on_text = SharedFn<void(const std::string&)>([&](const std::string& t) { handed.push_back(t); });
        return render_piece(std::move(piece), root);
    });
    post(node, PieceEvent::TextChanged{"query"});
    EXPECT_EQ(text.get_untracked(), "") << "the action writes the signal, not the field";
    reactive_owner_dispose(piece_owner);
    // The first "query" comes from the edit and the second from disposing the owner, since no
    // submit or loss of focus had committed the edit before that.
    EXPECT_EQ(handed, (std::vector<std::string>{"query", "query"}));
}

TEST_F(TextFieldTest, InputOptionsAreSentOnlyWhenSetAndFollowedWhenComputed) {
    field();
    EXPECT_TRUE(updates_of<TextInputOptions>().empty());
    EXPECT_TRUE(fake->calls_of("tk_set_secure").empty());

    const auto secure = signal(true);
    TextFieldPiece piece{text};
    piece.secure = FlagFn([secure] { return secure.get(); });
    piece.keyboard = 4;
    mount(std::move(piece));
    // The plain field above added no update, so this one belongs to the second field. Its secure
    // flag and keyboard travel together in it, while the secure flag also has a native call of its
    // own.
    ASSERT_EQ(updates_of<TextInputOptions>().size(), 1u);
    EXPECT_EQ(updates_of<TextInputOptions>()[0].keyboard, 4);
    EXPECT_EQ(fake->calls_of("tk_set_secure").size(), 1u);
    set(secure, false);
    ASSERT_EQ(updates_of<TextInputOptions>().size(), 2u);
    EXPECT_EQ(updates_of<TextInputOptions>()[1].secure, 0);
    EXPECT_EQ(fake->calls_of("tk_set_secure").size(), 2u);
}

class TextFieldSelectionTest : public TextFieldTest {
protected:
    NodeId field_with_selection() { return field_with_selection_under(owner); }
    NodeId field_with_selection_under(OwnerKey field_owner) {
        TextFieldPiece piece{text};
        // The range is read through the function when a request fires, not when the field is
        // built. Fields made here share one trigger and one range, so they count as fields of the
        // same request.
        piece.selection = TextSelectionRequest{fire, [this] { return range; }};
        return with_owner(field_owner, [&] { return render_piece(std::move(piece), root); });
    }
    // The range has to be stored before the trigger fires, because the effect that the drain runs
    // reads it then.
    void request(std::pair<std::uint64_t, std::uint64_t> wanted) {
        range = wanted;
        reactive_trigger_notify(fire);
        reactive_drain();
    }
    std::vector<TextFieldSelection> selected() const { return updates_of<TextFieldSelection>(); }

    Trigger fire = with_owner(owner, [] { return reactive_trigger_new(); });
    std::pair<std::uint64_t, std::uint64_t> range;
};

// The field takes a selection only while it holds the text the selection
// names, so each carries the text its range was computed for.
TEST_F(TextFieldSelectionTest, ARequestSelectsTheOrderedRangeInsideTheTextAtOnceAndAgainWhenPosted) {
    // The numbers a and b are the range asked for, in either order; start and end are what the
    // field should get.
    struct Case {
        std::uint64_t a, b, start, end;
    };
    const std::string word("h\xc3\xa9llo");  // five characters, six bytes
    set(text, word);
    field_with_selection();
    // Runs whatever the build may have queued, so the check covers late selections as well as
    // immediate ones.
    run_posted();
    EXPECT_TRUE(selected().empty()) << "nothing is selected at build";
    // Positions count characters, so the upper bound is 5 and not the 6 bytes. The request 10, 2
    // is put in order as 2, 10 and its end is then brought back to 5.
    for (const Case& c : std::vector<Case>{{10, 2, 2, 5}, {7, 3, 3, 5}, {1, 4, 1, 4}}) {
        forget_updates();
        request({c.a, c.b});
        const TextFieldSelection wanted{c.start, c.end, word};
        EXPECT_EQ(selected(), std::vector<TextFieldSelection>{wanted}) << c.a << ", " << c.b;
        run_posted();
        EXPECT_EQ(selected(), (std::vector<TextFieldSelection>{wanted, wanted})) << c.a << ", " << c.b;
    }
}

// An inline completion: text and request in one batch; the selection names
// the completed text, which reached the field first.
TEST_F(TextFieldSelectionTest, ASelectionNamesTheTextTheProgramPutInBeforeIt) {
    const NodeId node = field_with_selection();
    post(node, PieceEvent::TextChanged{"127.0"});
    forget_updates();
    // The five typed characters stay unselected; the completed text has 15 characters, so 5 to 15
    // covers the part that was added.
    range = {5, 15};
    reactive_batch([&] {
        text.set(std::string("127.0.0.1:8080/"));
        reactive_trigger_notify(fire);
    });
    reactive_drain();
    // There is one selection and not two because the posted queue is not run here, so the repeat
    // has not happened.
    EXPECT_EQ(selected(), (std::vector<TextFieldSelection>{{5, 15, "127.0.0.1:8080/"}}));
    ASSERT_EQ(fake->updates.size(), 2u);
    const auto* first = fake->updates.front().get<PiecePropUpdate>();
    ASSERT_NE(first, nullptr) << "the text goes first";
    EXPECT_EQ(std::get<PiecePropUpdate::Text>(first->value).text, "127.0.0.1:8080/");
}

// The same completed text twice, completed from "127.0.0.1:808" and then
// from "127.0.0.1:8080": the first selection's posted repeat, still queued,
// must not select the older, longer rest, which the next key would replace.
TEST_F(TextFieldSelectionTest, OnlyTheLatestRequestIsRepeatedFromTheQueue) {
    set(text, std::string("127.0.0.1:8080/"));
    field_with_selection();
    request({13, 15});
    request({14, 15});
    // Drops the two selections made at once by the requests, so that only what comes from the
    // queue is compared.
    forget_updates();
    run_posted();
    EXPECT_EQ(selected(), (std::vector<TextFieldSelection>{{14, 15, "127.0.0.1:8080/"}}));
}

// A field swapped for another of the same request (the layout of another
// window width) while it has the keyboard: the new field starts with the
// selection the old one showed, be it the range last asked for or a caret
// the user's keys moved since, whichever of the two is built first. Nothing
// passes from a field without the keyboard, over a later request, or to a
// field built in a later round.
TEST_F(TextFieldSelectionTest, AFieldBuiltInPlaceOfOneWithTheKeyboardStartsWithItsSelection) {
    // The order in which the old field's owner is disposed and the new field is built. In the last
    // one the posted queue runs between the two, which ends the round.
    enum class Built { AfterTheOldWent, BeforeTheOldWent, InALaterRound };
    // The text shown is the selection the native control reports, as start and end; taken lists
    // the selections the new field should receive, in order.
    struct Case {
        const char* name;
        bool focused;
        Built built;
        bool request_between;
        const char* shown;
        std::vector<TextFieldSelection> taken;
    };
    // The text has 11 characters in 12 bytes, so "0 11" is the whole text and "11 11" a caret at
    // its end.
    const std::string word("h\xc3\xa9llo world");
    const std::vector<Case> cases{
        {"whole text", true, Built::AfterTheOldWent, false, "0 11", {{0, 11, word}}},
        {"caret moved by keys", true, Built::AfterTheOldWent, false, "11 11", {{11, 11, word}}},
        {"new field built first", true, Built::BeforeTheOldWent, false, "2 5", {{2, 5, word}}},
        {"no keyboard", false, Built::AfterTheOldWent, false, "0 11", {}},
        {"a request between", true, Built::BeforeTheOldWent, true, "0 11", {{1, 1, word}, {1, 1, word}}},
        {"a later round", true, Built::InALaterRound, false, "0 11", {}},
    };
    set(text, word);
    for (const Case& c : cases) {
        const OwnerKey old_owner = with_owner(owner, [] { return reactive_owner_new(); });
        const NodeId old_field = field_with_selection_under(old_owner);
        if (c.focused) post(old_field, PieceEvent::FocusChanged{true});
        const auto handle = host->node(old_field)->native_handle;
        // This is the native state of the old field, stored under its handle. No request was made
        // for these ranges, so a new field that gets 0 to 11 or 2 to 5 can have them only from
        // here.
        fake->native_props[reinterpret_cast<std::uintptr_t>(handle)] =
            NativeState{{{"text", word}, {"selection", c.shown}}};
        // Finishes what the old field's build queued and forgets it, so that the comparison sees
        // only what the swap causes.
        run_posted();
        forget_updates();
        const OwnerKey new_owner = with_owner(owner, [] { return reactive_owner_new(); });
        const auto build_new = [&] { field_with_selection_under(new_owner); };
        if (c.built == Built::BeforeTheOldWent) build_new();
        reactive_owner_dispose(old_owner);
        if (c.built == Built::InALaterRound) run_posted();
        if (c.built != Built::BeforeTheOldWent) build_new();
        // The old field's owner is gone by now, so the new field alone answers. It takes 1 to 1 at
        // once and again from the queue, and the old field's "0 11" must not appear.
        if (c.request_between) request({1, 1});
        run_posted();
        EXPECT_EQ(selected(), c.taken) << c.name;
        // Removes the new field and empties the queue, so that the next case starts with no field
        // left that could react to the shared trigger.
        reactive_owner_dispose(new_owner);
        run_posted();
    }
}

TEST_F(TextFieldTest, ASelectionStepOfAGoneOwnerSelectsNothing) {
    const OwnerKey gone = with_owner(owner, [] { return reactive_owner_new(); });
    reactive_owner_dispose(gone);
    // Calls the step directly with a disposed owner. A request normally selects at once and again
    // from the queue, so the checks below look at both the posted count and the updates sent.
    text_field_selection_step(
        gone, root,
        [] {
            return std::pair<std::uint64_t, std::uint64_t>{0, 1};
        },
        text, std::make_shared<std::uint64_t>(0));
    EXPECT_EQ(posted_count(), 0u);
    EXPECT_TRUE(updates_of<TextFieldSelection>().empty());
}

}  // namespace
}  // namespace input_pieces_test
}  // namespace vuro::pieces
