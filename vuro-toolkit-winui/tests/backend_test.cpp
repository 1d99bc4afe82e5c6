// The backend over the recording native layer: which native calls each
// props update makes, how the factory builds kinds and stands in for
// unknown ones, the renderer registry, measuring, gestures, releasing,
// capabilities, and the order of start-up.
#include <array>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "toolkit_fixture.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/launcher.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/text_field_selection.hpp"
#include "vuro/spec/label_run.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/toolkit/command_bar_items.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/list_binding.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/props_updates.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/toolkit/testing/state_reset.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/toolkit/xaml_backend.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/fake_services.hpp"
#include "vuro/xaml/fake_windows.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro::testing {
namespace backend_test {
namespace {

// Drives the backend's create, update, measure and release functions against a fake native layer
// that records its calls, then compares the recorded text or the fake's element state. A typical
// test creates an element, clears the log, acts, reads the log through calls_since and releases
// the element. Events raised towards the framework gather in the fixture's list, which tests clear
// before the step they watch. Window and renderer tables outlive a single test, so the fixtures
// reset them on both sides. The start-up tests have their own fixture, because tk_run has to make
// the window itself.
constexpr PackedNode kNode = 7;
const Color kRed{1, 0, 0, 1};

// The calls since the last clear, element ids written as "#".
std::vector<std::string> calls_since() {
    // Ids depend on how many elements were made before, so "#12" and "#40" both become "#" and an
    // expected call can be written as a constant. The pattern is static so that it is compiled
    // once.
    static const std::regex element_id("#[0-9]+");
    std::vector<std::string> out;
    // The log is copied and not cleared, so reading it twice gives the same calls; a test that
    // wants a fresh start clears the log itself.
    for (const std::string& call : xaml::fake::calls()) out.push_back(std::regex_replace(call, element_id, "#"));
    return out;
}

// A maker of the boxed value, so a table of cases can be copied.
using Boxed = SharedFn<AnyBox()>;
// The box keeps the exact type of the argument, and readers open it by type. box(std::uint8_t{1})
// and box(DividerProps{1}) are therefore two different inputs, although both make the same divider
// below.
template <class T>
Boxed box(T value) {
    // The closure owns a copy of the value and makes a new box at each call, so one row can be
    // opened repeatedly without using up its props.
    return [value] { return AnyBox(value); };
}

// Adds to the toolkit fixture a clean window registry and an empty renderer registry, so that a
// kind the factory does not know has no renderer unless the test installs one.
class Backend : public ToolkitTest {
protected:
    Backend() {
        tk_windows_reset();
        tk_renderers_install({});
    }
    // Cleared again on the way out, because a renderer installed by a test would otherwise still
    // be there for a later test whose fixture does not touch the registry, such as StartUp.
    ~Backend() override {
        tk_windows_reset();
        tk_renderers_install({});
    }
};

// One row of the update table: an element of this kind is made from the props, the update is
// applied to it, and the calls that follow must equal the expected list.
struct UpdateCase {
    std::string name;
    std::string_view kind;
    Boxed props;
    Boxed update;
    // Left empty, the change is applied at once; the container rows show this as a duration and
    // curve of 0 in the native call.
    std::optional<AnimationSpec> animation;
    // The whole list in order, so an empty list states that the update must reach no native
    // function.
    std::vector<std::string> expected;
};

TEST_F(Backend, EachUpdateMakesItsNativeCall) {
    LabelStyle custom_size;
    // The explicit size has to win over the size of the text style: style 11 with size 15 arrives
    // as a 15 pixel font of weight 400.
    custom_size.text_style = 11;
    custom_size.size = 15;
    // The rows also fix the conversions. Colours go out as alpha, red, green, blue, so kRed
    // becomes 0xFFFF0000. Progress is limited to 0..1 and sent in thousandths: 1.7 gives 1000 and
    // -0.2 gives 0. Button style 3 with a yellow tint is paired with opaque black, while style 5
    // goes out as kind 4 with no fill. An update of another piece's type, and a text marked as an
    // echo of the field's own edit, make no call.
    const std::vector<UpdateCase> cases = {
        {"label text",
         "vuro.label",
         box(LabelProps{"a", {}}),
         box(LabelUpdate{LabelUpdate::Text{"Hi"}}),
         {},
         {"vuro_xaml_label_set_text(#, \"Hi\")"}},
        {"label colour",
         "vuro.label",
         box(LabelProps{"a", {}}),
         box(LabelUpdate{LabelUpdate::Tint{kRed}}),
         {},
         {"vuro_xaml_label_set_color(#, 0xFFFF0000)"}},
        {"label style",
         "vuro.label",
         box(LabelProps{"a", {}}),
         box(LabelUpdate{LabelUpdate::Style{custom_size}}),
         {},
         {"vuro_xaml_label_set_font(#, 15, 400, 0, 0)"}},
        {"label update sent to a button",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(LabelUpdate{LabelUpdate::Text{"Hi"}}),
         {},
         {}},
        {"button title",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Label{"Go"}}),
         {},
         {"vuro_xaml_button_set_label(#, \"Go\")"}},
        {"button enabled",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Enabled{0}}),
         {},
         {"vuro_xaml_set_enabled(#, 0)"}},
        {"button highlighted",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Checked{1}}),
         {},
         {"vuro_xaml_button_set_highlight(#, 1)"}},
        {"button tinted",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Style{3, Color{1, 1, 0, 1}}}),
         {},
         {"vuro_xaml_button_set_kind(#, 3, 0xFFFFFF00, 0xFF000000)"}},
        {"button link style",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Style{5, Color{1, 1, 0, 1}}}),
         {},
         {"vuro_xaml_button_set_kind(#, 4, 0x00000000, 0xFFFFFFFF)"}},
        {"toggle on",
         "vuro.toggle",
         box(ToggleProps{}),
         box(FlagUpdate{false, 1}),
         {},
         {"vuro_xaml_toggle_set_on(#, 1)"}},
        {"toggle enabled",
         "vuro.toggle",
         box(ToggleProps{}),
         box(FlagUpdate{true, 0}),
         {},
         {"vuro_xaml_set_enabled(#, 0)"}},
        {"slider value",
         "vuro.slider",
         box(SliderProps{}),
         box(SliderUpdate{false, 0, 0.5}),
         {},
         {"vuro_xaml_slider_set_value(#, 0.5)"}},
        {"field text from the program",
         "vuro.text_field",
         box(TextFieldProps{}),
         box(PiecePropUpdate{PiecePropUpdate::Text{"abc", 0}}),
         {},
         {"vuro_xaml_text_field_set_text(#, \"abc\")"}},
        {"field text echoed back",
         "vuro.text_field",
         box(TextFieldProps{}),
         box(PiecePropUpdate{PiecePropUpdate::Text{"abc", 1}}),
         {},
         {}},
        {"field input options",
         "vuro.text_field",
         box(TextFieldProps{}),
         box(TextInputOptions{.max_length = 3, .secure = 0, .input_flag = 1, .input_extra = 9, .keyboard = 4}),
         {},
         {"vuro_xaml_field_set_input_kind(#, 1, 4, 0)"}},
        {"progress above one",
         "vuro.progress",
         box(ProgressProps{0.1}),
         box(ProgressUpdate{ProgressUpdate::Value{1.7}}),
         {},
         {"vuro_xaml_progress_set_value(#, 1000)"}},
        {"progress below zero",
         "vuro.progress",
         box(ProgressProps{0.1}),
         box(ProgressUpdate{ProgressUpdate::Value{-0.2}}),
         {},
         {"vuro_xaml_progress_set_value(#, 0)"}},
        {"container background animated",
         "vuro.container",
         box(ContainerProps{}),
         box(ContainerBackground{1, kRed}),
         AnimationSpec{.kind = 2, .duration_ms = 200},
         {"vuro_xaml_container_animate_background(#, 0xFFFF0000, 200, 2)"}},
        {"container background at once",
         "vuro.container",
         box(ContainerProps{}),
         box(ContainerBackground{1, kRed}),
         {},
         {"vuro_xaml_container_animate_background(#, 0xFFFF0000, 0, 0)"}},
        {"list reload", "vuro.list", box(ListBindingProps{}), box(ListCommand{ListCommand::Reload{}}), {}, {}},
        {"button icon by symbol code",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Title{"Back", "15"}}),
         {},
         {"vuro_xaml_button_set_content(#, \"Back\", \"E72B\", \"\", \"\", 0)"}},
        {"button icon removed",
         "vuro.button",
         box(ButtonProps{"OK", 1, 0}),
         box(ButtonUpdate{ButtonUpdate::Title{"Back", std::nullopt}}),
         {},
         {"vuro_xaml_button_set_label(#, \"Back\")"}},
        {"image becomes a symbol glyph",
         "vuro.image",
         box(ImageProps{}),
         box(ImageUpdate{ImageUpdate::Source{{ImageSource::Named{"lock__bold"}}}}),
         {},
         {"vuro_xaml_image_set_glyph(#, \"E72E\")"}},
        {"image name found nowhere",
         "vuro.image",
         box(ImageProps{}),
         box(ImageUpdate{ImageUpdate::Source{{ImageSource::Named{"no-such-picture"}}}}),
         {},
         {"vuro_xaml_image_set_uri(#, \"\")"}},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        VuroXamlHandle element = tk_create_element(c.kind, c.props(), kNode);
        // Creation makes calls of its own, so the log is cleared between creating and updating;
        // what remains belongs to the update.
        xaml::fake::clear_calls();
        tk_update_props(element, c.kind, c.update(), c.animation);
        // List commands post their refresh rather than calling at once.
        std::vector<std::string> made = calls_since();
        // The parenthesis belongs to the prefix: it limits the filter to this one function and
        // leaves longer names that begin the same way in the list.
        std::erase_if(made, [](const std::string& call) { return call.starts_with("vuro_xaml_post("); });
        EXPECT_EQ(made, c.expected);
        tk_release_element(element);
    }
}

// An inline completion: the program puts the completed text in and selects
// the completed rest. A key that replaces the rest reaches the native field
// before the program hears of it; a selection still on its way, computed for
// the completed text, must not land on what the user has typed since.
TEST_F(Backend, AFieldTakesASelectionOnlyWhileItHoldsTheTextItWasComputedFor) {
    // The field starts with the five characters the user has typed, so the completed rest of the
    // 15 character address is the range 5 to 15.
    const VuroXamlHandle field = tk_create_element("vuro.text_field", AnyBox(TextFieldProps{"127.0", "", 1}), kNode);
    // This write names no heard text, so it goes in without being compared with what the field
    // holds.
    tk_update_props(field, "vuro.text_field", AnyBox(PiecePropUpdate{PiecePropUpdate::Text{"127.0.0.1:8080/", 0}}), {});
    // Clears the log, sends the range 5 to 15 together with the text it was computed for, and
    // returns the calls made. An empty result means the field refused the selection.
    const auto select = [&](std::string text) {
        xaml::fake::clear_calls();
        tk_update_props(field, "vuro.text_field", AnyBox(TextFieldSelection{5, 15, std::move(text)}), {});
        return calls_since();
    };
    EXPECT_EQ(select("127.0.0.1:8080/"), std::vector<std::string>{"vuro_xaml_text_field_select(#, 5, 15)"});
    // Calls the toolkit's text callback directly, as the native field does after a key. From here
    // the field's text is the user's and no longer the program's.
    tk_on_field_text(kNode, "127.0.");
    EXPECT_TRUE(select("127.0.0.1:8080/").empty()) << "computed for the completed text";
    // The text now matches what the field holds, yet the selection is still refused: the text came
    // from the user, and the range is not the whole of it.
    EXPECT_TRUE(select("127.0.").empty()) << "the caret is where the user left it";
    // The write names "127.0." as the text it was made from. That is what the field holds, so it
    // goes in and the text is the program's again.
    tk_update_props(field, "vuro.text_field", AnyBox(PiecePropUpdate{PiecePropUpdate::Text{"127.0.1", 0, "127.0."}}),
                    {});
    // Only the number of calls is checked, since the fixed range 5 to 15 runs past the seven
    // characters now in the field.
    EXPECT_EQ(select("127.0.1").size(), 1u);
    tk_release_element(field);
}

// A late inline completion: the program read "…:8", looked it up, and
// writes the completed text after the user has typed the next key. The
// field keeps the key; a write made from what the field holds, and one
// that names no heard text, still go in.
TEST_F(Backend, AFieldKeepsAnEditTheProgramHadNotHeardWhenItsWriteArrives) {
    const VuroXamlHandle field =
        tk_create_element("vuro.text_field", AnyBox(TextFieldProps{"127.0.0.1:8", "", 1}), kNode);
    // The second argument is the text the program had read when it computed its write. With
    // nullopt the write carries no such condition.
    const auto write = [&](std::string text, std::optional<std::string> heard) {
        xaml::fake::clear_calls();
        tk_update_props(field, "vuro.text_field",
                        AnyBox(PiecePropUpdate{PiecePropUpdate::Text{std::move(text), 0, std::move(heard)}}), {});
        return calls_since();
    };
    // The fake changes the control's text and reports it as an edit, so the field now holds one
    // character more than the program's lookup was based on.
    xaml::fake::user_text(field, "127.0.0.1:80");
    // The write names a text ending in ":8" while the field holds ":80". Letting it in would
    // overwrite the key just typed, so no call may be made.
    EXPECT_TRUE(write("127.0.0.1:8080/first.html", "127.0.0.1:8").empty()) << "computed before the last key";
    EXPECT_EQ(xaml::fake::control_prop(field, "text"), "127.0.0.1:80");
    // The typed key raised an event of its own; it is cleared so that the check below sees what
    // the write alone causes.
    events.clear();
    EXPECT_EQ(write("127.0.0.1:8080/first.html", "127.0.0.1:80"),
              std::vector<std::string>{"vuro_xaml_text_field_set_text(#, \"127.0.0.1:8080/first.html\")"});
    // If the program's write came back as an edit, the framework would answer its own change, so
    // the native text change has to be kept from the event list.
    EXPECT_TRUE(events.empty()) << "the program's own write is no edit";
    xaml::fake::user_text(field, "127.0.0.1:8080/f");
    // The field holds the user's text again, yet a write without a heard text still replaces it.
    // This is how a program clears a field whatever it contains.
    EXPECT_EQ(write("", std::nullopt).size(), 1u);
    tk_release_element(field);
}

// Keys that end at the text a completion put in, before the completion's
// selection arrives: the one completed character typed over itself (the
// text never changes, and the program hears nothing), or the completed rest
// typed out key by key. The field holds the completed text, but as the user
// left it, caret past the typed keys; a range meant for the program's text
// would hand them to the next key. Only the program's next write makes the
// text its own again.
TEST_F(Backend, KeysThatEndAtTheCompletedTextVoidItsSelectionsUntilTheProgramWritesAgain) {
    // One way of typing up to the completed text: what was typed before the completion, the range
    // of the completed rest, the texts the field passes through, and whether the program is told.
    struct Case {
        std::string typed, completed;
        std::uint64_t low, high;
        std::vector<std::string> keys;
        // False where the key leaves the text as it already was: nothing changed, so no edit is
        // reported, but the caret has moved all the same.
        bool heard;
    };
    const std::vector<Case> cases{
        {"127.0.0.1:808", "127.0.0.1:8080", 13, 14, {"127.0.0.1:8080"}, false},
        {"127.0.0.1:33", "127.0.0.1:33275", 12, 15, {"127.0.0.1:332", "127.0.0.1:3327", "127.0.0.1:33275"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.completed);
        const VuroXamlHandle field =
            tk_create_element("vuro.text_field", AnyBox(TextFieldProps{c.typed, "", 1}), kNode);
        // Returns just the number of calls: 1 when the field takes the range, 0 when it refuses
        // it.
        const auto select = [&] {
            xaml::fake::clear_calls();
            tk_update_props(field, "vuro.text_field", AnyBox(TextFieldSelection{c.low, c.high, c.completed}), {});
            return calls_since().size();
        };
        const auto write = [&](const std::string& text, const std::string& heard) {
            tk_update_props(field, "vuro.text_field", AnyBox(PiecePropUpdate{PiecePropUpdate::Text{text, 0, heard}}),
                            {});
        };
        // The write names the typed text, which the new field holds, so the completion goes in and
        // its selection is accepted first. This proves that the later refusal comes from the keys.
        write(c.completed, c.typed);
        EXPECT_EQ(select(), 1u);
        events.clear();
        for (const std::string& key : c.keys) xaml::fake::user_text(field, key.c_str());
        // In the first row the list must stay empty, so the field has to notice the user's key by
        // some other way than a reported change of text.
        EXPECT_EQ(events.empty(), !c.heard);
        // The text equals the one the range was computed for in both rows, so comparing texts is
        // not enough; the field must also know that the user touched it last.
        EXPECT_EQ(select(), 0u);
        // The text is taken out and put back, so that both writes really change the field. Each
        // names what the field holds at that moment, the completed text and then nothing, or it
        // would be dropped as late.
        write("", c.completed);
        write(c.completed, "");
        EXPECT_EQ(select(), 1u) << "written again";
        tk_release_element(field);
    }
}

// A command asks for the whole text the user typed selected (Find on Page
// with its bar shown), so that the next word replaces it. Wherever the keys
// left the caret, the whole text is the same range; only a part is stale.
TEST_F(Backend, TheWholeTextTypedCanBeSelectedWithoutAWriteOfTheProgram) {
    const VuroXamlHandle field = tk_create_element("vuro.text_field", AnyBox(TextFieldProps{"", "", 1}), kNode);
    // Typed key by key with no write in between, so the text belongs to the user throughout the
    // test.
    for (const char* key : {"f", "fo", "fox"}) xaml::fake::user_text(field, key);
    const auto select = [&](std::uint64_t low, std::uint64_t high, std::string text) {
        xaml::fake::clear_calls();
        tk_update_props(field, "vuro.text_field", AnyBox(TextFieldSelection{low, high, std::move(text)}), {});
        return calls_since();
    };
    // The range 0 to 3 covers all of "fox", and it is accepted although the program never wrote
    // that text.
    EXPECT_EQ(select(0, 3, "fox"), std::vector<std::string>{"vuro_xaml_text_field_select(#, 0, 3)"});
    EXPECT_TRUE(select(1, 3, "fox").empty()) << "a part of it";
    // Here the range covers its own text "fo" completely, but the field holds "fox". The
    // comparison with the held text comes before the rule for whole texts.
    EXPECT_TRUE(select(0, 2, "fo").empty()) << "computed for another text";
    tk_release_element(field);
}

// A bottom-half cover is made hidden, shown and hidden again. Its frame and its events are
// checked, since the framework lays out the cover's content from the reported size.
TEST_F(Backend, SheetCoverTakesTheLowerHalfAndHidingReportsItClosed) {
    tk_main_window_set(window, nullptr);
    VuroXamlHandle cover = tk_create_element("vuro.cover", AnyBox(CoverProps{0, 1, 0}), kNode);
    // Creating a cover does not show it; the ShowPage update below does.
    EXPECT_FALSE(xaml::fake::element(cover).visible);
    // An odd height is raised so that halving leaves a fraction: for 801 the sheet is 400 high and
    // starts at 401, which keeps its lower edge on the window's.
    xaml::fake::raise_main_size(1000, 801);
    events.clear();

    tk_update_props(cover, "vuro.cover", AnyBox(CoverUpdate{CoverUpdate::ShowPage{}}), {});
    double width = 0;
    double height = 0;
    // The expected frame is worked out from the size the window reports, not from the number
    // raised above.
    vuro_xaml_window_metrics(window, &width, &height);
    const xaml::fake::Frame frame = xaml::fake::element(cover).frame;
    EXPECT_EQ(frame.height, static_cast<std::int32_t>(std::floor(height / 2)));
    // The top is the window's height less the sheet's already rounded-down height. Rounding both
    // halves on their own could leave a gap or an overlap of one pixel.
    EXPECT_EQ(frame.y, static_cast<std::int32_t>(std::round(height - std::floor(height / 2))));
    EXPECT_TRUE(xaml::fake::element(cover).visible);
    // Showing must report the cover's size once and raise nothing else; the list was cleared after
    // the window's own size change.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].event.get<PieceEvent::Resized>(), nullptr);

    tk_update_props(cover, "vuro.cover", AnyBox(CoverUpdate{CoverUpdate::Hide{}}), {});
    EXPECT_FALSE(xaml::fake::element(cover).visible);
    // Only the last event is looked at, so hiding may report other things before it, but the
    // closing has to come last and carry the cover's node.
    EXPECT_EQ(events.back().node, kNode);
    EXPECT_NE(events.back().event.get<PieceEvent::CoverClosed>(), nullptr);
    tk_release_element(cover);
}

// A cover in front of the whole window holds the keyboard and Escape
// dismisses it; a bottom-half sheet leaves the window behind it the
// keyboard and Escape. A sheet reads as a dialog.
TEST_F(Backend, CoversOverTheWholeWindowHoldTheKeyboard) {
    struct Case {
        const char* name;
        CoverProps props;
        bool holds;
        bool escape;
        bool dialog;
    };
    // The three numbers are flags for a sheet, the bottom half and the large form, in that order.
    // Only the bottom-half row gives up the keyboard, and only the first flag makes a cover read
    // as a dialog.
    const Case cases[] = {
        {"plain", CoverProps{0, 0, 0}, true, true, false},
        {"sheet", CoverProps{1, 0, 0}, true, true, true},
        {"large", CoverProps{0, 0, 1}, true, true, false},
        {"bottom-half sheet", CoverProps{0, 1, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VuroXamlHandle cover = tk_create_element("vuro.cover", AnyBox(c.props), kNode);
        // The cover is not shown first: how it treats the keyboard and how it is read out are
        // settled from its props when it is created.
        EXPECT_EQ(xaml::fake::element(cover).holds_keyboard, c.holds);
        EXPECT_EQ(xaml::fake::element(cover).reads_as_dialog, c.dialog);
        EXPECT_EQ(xaml::fake::press_escape(cover), c.escape);
        tk_release_element(cover);
    }
}

// For each kind, the first native call must be the right constructor with converted arguments, and
// the loaded hook must be set just where the row says so.
TEST_F(Backend, FactoryGivesEachKindItsControlAndTheLoadedHook) {
    struct Case {
        std::string_view kind;
        Boxed props;
        // The start of the first recorded call, written with its closing parenthesis for
        // readability; the comparison leaves that last character out.
        std::string constructor;
        bool loaded;
    };
    ListBindingProps list;
    list.row_height = ListRowHeight::Fixed;
    // A fixed row height of 0.5 reaches the native list as 1, so a row never gets a height of zero
    // by rounding.
    list.fixed_height = 0.5;
    // What the list piece sends for a sectioned, activatable list with measured rows.
    ListProps sectioned;
    sectioned.row_height = RowHeight{1, 44};
    sectioned.activatable = true;
    sectioned.selectable = true;
    sectioned.sectioned = true;
    ListProps reorderable;
    // The list piece's own record follows the same rule: 0.25 also becomes 1. The last constructor
    // argument is 1 for this list alone.
    reorderable.row_height = RowHeight{0, 0.25};
    reorderable.reorderable = true;
    ImageProps symbol;
    symbol.source = {ImageSource::Named{"search"}};
    // With the symbol flag set, "search" is looked up in the symbol table and becomes a glyph
    // code; the blue tint goes out as 0xFF0000FF.
    symbol.symbol = 1;
    symbol.tint = Color{0, 0, 1, 1};
    ImageProps unknown_symbol = symbol;
    // A name missing from the symbol table falls back to an icon made by name, and the removed
    // tint is sent as 0x00000000.
    unknown_symbol.source = {ImageSource::Named{"no-such-symbol"}};
    unknown_symbol.tint.reset();
    // A slider without a step gets a thousandth of its range, so 0 to 1 gives 0.001, while a given
    // step of 2.5 is passed on. The last row gives a label the props of a button: the factory
    // builds a bracketed placeholder with the kind's name and leaves out the loaded hook.
    const std::vector<Case> cases = {
        {"vuro.label", box(LabelProps{"a", {}}), "vuro_xaml_label_new(\"a\", 0)", true},
        {"vuro.button", box(ButtonProps{"OK", 1, 0}), "vuro_xaml_button_new(\"OK\", 7)", true},
        {"vuro.slider", box(SliderProps{0.25, 1}), "vuro_xaml_slider_new(0.25, 0, 1, 0.001, 7)", true},
        {"vuro.slider", box(SliderProps{5, 1, 2.5, 0, 10}), "vuro_xaml_slider_new(5, 0, 10, 2.5, 7)", true},
        {"vuro.divider", box(DividerProps{1}), "vuro_xaml_divider_new(1)", true},
        {"vuro.divider", box(std::uint8_t{1}), "vuro_xaml_divider_new(1)", true},  // the piece's axis
        {"vuro.divider", box(std::uint8_t{0}), "vuro_xaml_divider_new(0)", true},
        {"vuro.list", box(list), "vuro_winui_list_new(1, 0, 0, 0)", true},
        {"vuro.list", box(sectioned), "vuro_winui_list_new(44, 1, 1, 0)", true},
        {"vuro.list", box(reorderable), "vuro_winui_list_new(1, 0, 0, 1)", true},
        {"vuro.progress", box(ProgressProps{}), "vuro_xaml_progress_ring_new(0, 1)", false},
        {"vuro.progress", box(ProgressProps{std::nullopt, 0, 1}), "vuro_xaml_progress_ring_new(1, 0)", false},
        {"vuro.image", box(symbol), "vuro_xaml_glyph_image_new(\"E721\", 0, 0xFF0000FF, 3)", true},
        {"vuro.image", box(unknown_symbol), "vuro_xaml_icon_new(\"no-such-symbol\", 0, 0x00000000, 2)", true},
        {"vuro.label", box(ButtonProps{}), "vuro_xaml_label_new(\"\u27E8vuro.label\u27E9\", 1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constructor);
        xaml::fake::clear_calls();
        VuroXamlHandle element = tk_create_element(c.kind, c.props(), kNode);
        const std::vector<std::string> made = calls_since();
        // The next line takes the first call, which is undefined on an empty vector, so the test
        // has to stop here if nothing was recorded.
        ASSERT_FALSE(made.empty());
        // Comparing up to the closing parenthesis lets a constructor record further arguments, or
        // its returned handle, after the ones named in the row.
        EXPECT_EQ(made.front().substr(0, c.constructor.size() - 1), c.constructor.substr(0, c.constructor.size() - 1));
        const bool hooked = std::ranges::any_of(
            made, [](const std::string& call) { return call.starts_with("vuro_xaml_on_control_loaded"); });
        EXPECT_EQ(hooked, c.loaded);
        tk_release_element(element);
    }
}

// What a label's props set at creation: wrapping and its most lines,
// alignment, the secondary brush and then its own colour, which wins over
// that brush.
TEST_F(Backend, LabelsTakeWrappingAlignmentAndColourFromTheirProps) {
    // A label's settings and the exact label calls they lead to, in order.
    struct Case {
        const char* name;
        std::uint8_t wrap, alignment, secondary;
        std::optional<Color> color;
        std::uint8_t max_lines;
        std::vector<std::string> calls;
    };
    // Zero for secondary or max_lines makes no call at all, whereas the alignment is sent even
    // when it is 0. In the last row the theme brush has to come before the colour, since the later
    // call decides what is seen.
    const std::vector<Case> cases = {
        {"plain",
         0,
         0,
         0,
         std::nullopt,
         0,
         {"vuro_xaml_label_new(\"a\", 0) -> #", "vuro_xaml_label_set_alignment(#, 0)"}},
        {"wrapping centred",
         1,
         1,
         0,
         std::nullopt,
         0,
         {"vuro_xaml_label_new(\"a\", 1) -> #", "vuro_xaml_label_set_alignment(#, 1)"}},
        {"wrapping in two lines",
         1,
         0,
         0,
         std::nullopt,
         2,
         {"vuro_xaml_label_new(\"a\", 1) -> #", "vuro_xaml_label_set_alignment(#, 0)",
          "vuro_xaml_label_set_max_lines(#, 2)"}},
        {"trailing secondary with a colour",
         0,
         2,
         1,
         kRed,
         0,
         {"vuro_xaml_label_new(\"a\", 0) -> #", "vuro_xaml_label_set_alignment(#, 2)",
          "vuro_xaml_label_set_theme_style(#)", "vuro_xaml_label_set_color(#, 0xFFFF0000)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LabelProps props{"a", {}};
        props.wrap = c.wrap;
        props.alignment = c.alignment;
        props.secondary = c.secondary;
        props.color = c.color;
        props.max_lines = c.max_lines;
        xaml::fake::clear_calls();
        VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(props), kNode);
        std::vector<std::string> made = calls_since();
        // Drops calls that are not about labels, such as the loaded hook, and the font call, whose
        // arguments are checked by other tests.
        std::erase_if(made, [](const std::string& call) {
            return !call.starts_with("vuro_xaml_label_") || call.starts_with("vuro_xaml_label_set_font");
        });
        EXPECT_EQ(made, c.calls);
        tk_release_element(label);
    }
    // Leading and trailing swap sides when the interface reads right to left.
    EXPECT_EQ(tk_label_alignment(0, true), 2);
    EXPECT_EQ(tk_label_alignment(2, true), 0);
    // Centre is its own mirror image, so code 1 stays 1 while 0 and 2 change places.
    EXPECT_EQ(tk_label_alignment(1, true), 1);
}

// Checks how a label is cut into drawn pieces: a valid run gives a piece with its own style, the
// text between runs is drawn plain, and a run with a bad range is passed over without losing any
// text.
TEST_F(Backend, LabelRunsDrawTheWholeTextAndPassOverBrokenRanges) {
    // Builds a run from a start and an exclusive end. Both count UTF-8 bytes, which is why a range
    // can fall inside a character.
    auto run = [](std::uint64_t start, std::uint64_t end) {
        LabelRun r;
        r.start = start;
        r.end = end;
        return r;
    };
    LabelRun bold = run(0, 5);
    bold.weight = FontWeight::Bold;
    LabelRun styled = run(6, 11);
    styled.italic = true;
    styled.color = Color{1, 0, 0, 1};
    struct Case {
        std::string text;
        std::vector<LabelRun> runs;
        // The fake writes each piece as its text and a number for its style, 0 being plain. With
        // runs 0 to 5 and 6 to 11, the space at 5 is a piece of its own, and the empty rest after
        // 11 is still written as "[:0]".
        std::string drawn;
    };
    const std::vector<Case> cases = {
        {"Hello world", {bold}, "[Hello:1] [ world:0]"},
        {"Hello world", {bold, styled}, "[Hello:1] [ :0] [world:18] [:0]"},
        {"Ã©!", {run(1, 2)}, "[Ã©!:0]"},                  // cuts a character
        {"short", {run(2, 9)}, "[short:0]"},              // past the end
        {"abc", {run(2, 1), run(0, 1)}, "[a:0] [bc:0]"},  // reversed, then fine
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LabelProps props{c.text, {}};
        // The props hold the runs through a shared pointer to a constant vector, so copying the
        // props does not copy the runs.
        props.runs = std::make_shared<const std::vector<LabelRun>>(c.runs);
        VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(props), kNode);
        EXPECT_EQ(xaml::fake::control_prop(label, "runs"), c.drawn);
        // The label must still report its whole text as one string, however many pieces it is
        // drawn in and even when a run was dropped.
        EXPECT_EQ(xaml::fake::control_prop(label, "text"), c.text);
        tk_release_element(label);
    }

    // An update with runs redraws them.
    VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(LabelProps{"plain", {}}), kNode);
    tk_update_props(label, "vuro.label",
                    AnyBox(LabelUpdate{LabelUpdate::TextWithRuns{
                        "Hello", std::make_shared<const std::vector<LabelRun>>(std::vector<LabelRun>{bold})}}),
                    std::nullopt);
    // The run covers all five characters of the new text, which leaves an empty plain piece at the
    // end. The label was made without runs, so the update alone has to bring them in.
    EXPECT_EQ(xaml::fake::control_prop(label, "runs"), "[Hello:1] [:0]");
    tk_release_element(label);
}

// An icon is given as a string that may be a symbol code, a symbol name or an image name. The test
// shows which reading wins, and what happens to the title when only the icon is shown.
TEST_F(Backend, ButtonsShowTheirSymbolOrImageAndTheirKind) {
    ButtonProps symbol{"Close", 1, 0};
    symbol.icon = "44";
    // With the title hidden, the button must carry it as a tooltip, or nothing would tell the user
    // what the symbol means.
    symbol.icon_only = 1;
    VuroXamlHandle close = tk_create_element("vuro.button", AnyBox(symbol), kNode);
    EXPECT_EQ(xaml::fake::control_prop(close, "icon"), "glyph:" + std::string(tk_symbol_glyph(44)));
    EXPECT_EQ(xaml::fake::control_prop(close, "icon_only"), "1");
    EXPECT_EQ(xaml::fake::control_prop(close, "tooltip"), "Close");

    ButtonProps named{"Open", 1, 0, 2};
    named.icon = "folder-missing";  // a name, not a code: no file is needed for the image form
    VuroXamlHandle open = tk_create_element("vuro.button", AnyBox(named), kNode);
    // The name is neither a code nor a known symbol, so it is passed on as an image name although
    // no such file is there.
    EXPECT_EQ(xaml::fake::control_prop(open, "icon"), "image:folder-missing");
    EXPECT_EQ(xaml::fake::control_prop(open, "icon_only"), "0");
    EXPECT_EQ(xaml::fake::control_prop(open, "kind"), "2");

    ButtonProps code_like{"Big", 1, 0};
    code_like.icon = "256";  // past the symbol codes: an image name
    VuroXamlHandle big = tk_create_element("vuro.button", AnyBox(code_like), kNode);
    EXPECT_EQ(xaml::fake::control_prop(big, "icon"), "image:256");

    // The browser bar's library and all-tabs buttons and the find bar's
    // arrows name their symbols.
    for (const auto& [name, glyph] : {std::pair{"bookmarks", "E8F1"}, std::pair{"tabs", "E7C4"},
                                      std::pair{"arrow_up", "E74A"}, std::pair{"arrow_down", "E74B"}}) {
        ButtonProps named_symbol{"Named", 1, 0};
        named_symbol.icon = name;
        VuroXamlHandle button = tk_create_element("vuro.button", AnyBox(named_symbol), kNode);
        EXPECT_EQ(xaml::fake::control_prop(button, "icon"), std::string("glyph:") + glyph) << name;
        tk_release_element(button);
    }

    // A new title keeps an icon-only button icon-only.
    tk_update_props(close, "vuro.button", AnyBox(ButtonUpdate{ButtonUpdate::Title{"Shut", "44"}}), std::nullopt);
    // The title update says nothing about icon_only, so the toolkit has to remember it from
    // creation. Were it lost, the text would appear beside the icon.
    EXPECT_EQ(xaml::fake::control_prop(close, "icon_only"), "1");
    EXPECT_EQ(xaml::fake::control_prop(close, "tooltip"), "Shut");
    for (VuroXamlHandle h : {close, open, big}) tk_release_element(h);
}

// Shows which native calls a container's props lead to, beyond the constructor and the loaded
// hook.
TEST_F(Backend, ContainersReadThePiecesContainerRecord) {
    struct Case {
        std::string name;
        ContainerProps props;
        std::vector<std::string> expected;
    };
    // A card hands its corner of 10 to the card call and makes no separate corner call. In the
    // third row the leading 1 says that a background is set, so colour and corner are sent one
    // after the other. Default props must leave the native container untouched.
    const std::vector<Case> cases = {
        {"card", {0, {}, 10, 1, ContainerStyle::Card}, {"vuro_xaml_container_set_card(#, 10)"}},
        {"page", {0, {}, 0, 0, ContainerStyle::PageBackground}, {"vuro_xaml_set_page_background(#)"}},
        {"background and corner",
         {1, kRed, 6, 1, ContainerStyle::None},
         {"vuro_xaml_container_set_background(#, 0xFFFF0000)", "vuro_xaml_container_set_corner(#, 6)"}},
        {"plain", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xaml::fake::clear_calls();
        VuroXamlHandle element = tk_create_element("vuro.container", AnyBox(c.props), kNode);
        std::vector<std::string> made = calls_since();
        // The constructor and the loaded hook are the same for every row, so they are removed to
        // let the plain row expect an empty list.
        std::erase_if(made, [](const std::string& call) {
            return call.starts_with("vuro_xaml_container_new") || call.starts_with("vuro_xaml_on_control_loaded");
        });
        EXPECT_EQ(made, c.expected);
        tk_release_element(element);
    }
}

TEST_F(Backend, UnknownKindIsABracketedPlaceholderWarnedOnce) {
    // The capture has to exist before the first element is made, because the warning comes during
    // creation.
    LogCapture capture;
    VuroXamlHandle first = tk_create_element("vuro.unknown_demo_kind", AnyBox(), kNode);
    VuroXamlHandle second = tk_create_element("vuro.unknown_demo_kind", AnyBox(), kNode);
    EXPECT_EQ(xaml::fake::control_prop(first, "text"), "\u27E8vuro.unknown_demo_kind\u27E9");
    const auto warnings = std::ranges::count_if(capture.records(), [](const LogCapture::Record& record) {
        return record.message.find("vuro.unknown_demo_kind") != std::string::npos;
    });
    // Two elements of the kind are made but one warning is expected, so the toolkit must remember
    // which kinds it has already reported.
    EXPECT_EQ(warnings, 1);
    tk_release_element(first);
    tk_release_element(second);
}

// Makes a renderer whose counters show which registration was used. It accepts int props and
// double updates and measures 12 by 34 whatever it is asked. The pointers are kept inside the
// closures, so the counters must outlive the installed registry.
RendererEntry counting_renderer(std::string_view kind, int* created, int* updated) {
    RendererEntry entry;
    entry.kind = kind;
    entry.create = [created](const AnyBox& props, PackedNode) {
        // Props of another type stop the program with a message naming the wanted type; the
        // counter below is therefore reached with int props only.
        if (!props.get<int>()) tk_renderer_wrong_props("int");
        ++*created;
        return vuro_xaml_container_new();
    };
    entry.update = [updated](VuroXamlHandle, const AnyBox& update) {
        // Unlike props, an update of another type is passed over quietly and not counted.
        if (update.get<double>()) ++*updated;
    };
    entry.measure = [](VuroXamlHandle, std::optional<double>) { return std::pair{12.0, 34.0}; };
    return entry;
}

// These counters are at namespace scope because the registrations below capture nothing and so
// could not name local variables.
int g_first_created = 0;
int g_second_created = 0;
int g_updated = 0;

TEST_F(Backend, RenderersBuildTheKindsTheFactoryDoesNot) {
    // The first two share a kind, to show that the later one wins. The third claims a kind the
    // factory builds itself, to show that it is never asked.
    const RendererRegistration registrations[] = {
        [](RendererEntry& e) { e = counting_renderer("vuro.piece.demo", &g_first_created, &g_updated); },
        [](RendererEntry& e) { e = counting_renderer("vuro.piece.demo", &g_second_created, &g_updated); },
        [](RendererEntry& e) { e = counting_renderer("vuro.label", &g_first_created, &g_updated); },
    };
    // Set up before the build, since the duplicate is reported while the registrations are being
    // put together.
    LogCapture capture;
    tk_renderers_install(tk_renderers_build(registrations));
    // The message must come once. The renderer for vuro.label is no duplicate among the
    // registrations, so it adds no warning.
    EXPECT_EQ(std::ranges::count_if(capture.records(),
                                    [](const LogCapture::Record& r) {
                                        return r.message ==
                                               "duplicate renderer for piece kind vuro.piece.demo \u2014 later "
                                               "registration wins";
                                    }),
              1);

    xaml::fake::clear_calls();
    VuroXamlHandle element = tk_create_element("vuro.piece.demo", AnyBox(5), kNode);
    EXPECT_EQ(g_second_created, 1);
    EXPECT_EQ(g_first_created, 0);
    // The loaded hook belongs to the factory's controls; an element built by a renderer does not
    // get it.
    EXPECT_FALSE(std::ranges::any_of(
        calls_since(), [](const std::string& call) { return call.starts_with("vuro_xaml_on_control_loaded"); }));
    tk_update_props(element, "vuro.piece.demo", AnyBox(2.5), {});
    tk_update_props(element, "vuro.piece.demo", AnyBox(std::string("other")), {});
    // Two updates were sent, but the string is not a double, so the count stays at 1.
    EXPECT_EQ(g_updated, 1);
    EXPECT_EQ(tk_measure_element(element, "vuro.piece.demo", {}), (Size{12, 34}));
    // The box holds a double, and 1.0 is not turned into an int on the way: the type has to match
    // exactly. The helper returns the text the program stops with.
    EXPECT_EQ(stop_text([] { tk_create_element("vuro.piece.demo", AnyBox(1.0), kNode); }),
              "vuro renderer: props are not int");

    // The factory's own kinds never reach a renderer.
    VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(LabelProps{"a", {}}), kNode);
    // This counter belongs both to the overridden demo renderer and to the one for vuro.label, so
    // zero shows that neither has run.
    EXPECT_EQ(g_first_created, 0);
    tk_release_element(label);
    tk_release_element(element);
}

// Checks the size each kind asks for under a proposal in which either side may be missing.
TEST_F(Backend, MeasuresFollowTheKind) {
    struct Case {
        std::string_view kind;
        Boxed props;
        ProposedSize proposal;
        Size expected;
    };
    // A divider takes the proposed width, or 0 without one, and is 1 thick. A list without rows
    // takes the width of 300 but not the height of 200. A slider has its own width of 180 when
    // nothing is proposed.
    const std::vector<Case> cases = {
        {"vuro.divider", box(DividerProps{}), {}, {0, 1}},
        {"vuro.divider", box(DividerProps{}), {50, std::nullopt}, {50, 1}},
        {"vuro.list", box(ListBindingProps{}), {300, 200}, {300, 0}},  // as tall as its (no) rows
        {"vuro.list", box(ListBindingProps{}), {}, {0, 0}},
        {"vuro.slider", box(SliderProps{}), {}, {180, 24}},
        {"vuro.text_field", box(TextFieldProps{}), {240, std::nullopt}, {240, 28}},
        // A drawing laid over a card of a fractional size takes that size, not the next whole one.
        {"vuro.canvas", box(0), {300.4, 388.4}, {300.4, 388.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        VuroXamlHandle element = tk_create_element(c.kind, c.props(), kNode);
        const Size size = tk_measure_element(element, c.kind, c.proposal);
        // The width must match exactly, so the canvas row fails if 300.4 is rounded to 301.
        EXPECT_EQ(size.width, c.expected.width);
        // For the height the table gives a lower bound, as a control may be taller than its least
        // height.
        EXPECT_GE(size.height, c.expected.height);
        tk_release_element(element);
    }
}

// The toolkit has to remember which gestures an element already has, or a second request would
// register the native handler again and one movement would be reported twice.
TEST_F(Backend, EachGestureKindIsHookedOncePerElement) {
    VuroXamlHandle element = tk_create_element("vuro.container", AnyBox(), kNode);
    xaml::fake::clear_calls();
    tk_enable_gesture(element, kNode, GestureKind::Hover);
    tk_enable_gesture(element, kNode, GestureKind::Hover);
    tk_enable_gesture(element, kNode, GestureKind::Rotate);
    // Three requests give two calls. The 7 in the middle is the node in both; the number after it
    // is the gesture's code, 3 for hover and 7 for rotate.
    EXPECT_EQ(calls_since(),
              (std::vector<std::string>{"vuro_xaml_enable_gesture(#, 7, 3)", "vuro_xaml_enable_gesture(#, 7, 7)"}));
    tk_release_element(element);
}

// A row that scrolls sideways (a strip of tabs) reveals along its own axis;
// a column keeps revealing along its height.
TEST_F(Backend, RevealingARectScrollsAlongTheViewersAxis) {
    XamlBackend backend;
    VuroXamlHandle row = tk_create_element("vuro.scroll", AnyBox(std::uint8_t{1}), kNode);
    VuroXamlHandle column = tk_create_element("vuro.scroll", AnyBox(std::uint8_t{0}), kNode);
    xaml::fake::set_viewport(row, 300);
    xaml::fake::set_viewport(column, 300);
    // The far edge lies at 900 + 120 = 1020. In a viewport 300 wide, the smallest scroll that
    // shows it all is 1020 - 300 = 720.
    const Rect far_right{900, 4, 120, 28};
    backend.tk_scroll_to_rect(row, far_right, false);
    EXPECT_EQ(xaml::fake::element_extras(row).scroll_offset, 720);
    backend.tk_scroll_to_rect(row, Rect{40, 4, 120, 28}, false);
    // From offset 720 the rect at 40 lies before the visible part, so the row scrolls back until
    // the rect's near edge is at the start, at 40.
    EXPECT_EQ(xaml::fake::element_extras(row).scroll_offset, 40);
    backend.tk_scroll_to_rect(column, Rect{900, 500, 120, 28}, false);
    // The column looks at the height alone: 500 + 28 - 300 = 228. The x of 900 must have no
    // influence.
    EXPECT_EQ(xaml::fake::element_extras(column).scroll_offset, 228);
    tk_release_element(row);
    tk_release_element(column);
}

TEST_F(Backend, ReleasingASecondaryRootClosesItsWindow) {
    tk_main_window_set(window, nullptr);
    auto root = tk_window_open(11, WindowSpec{"Second", 300, 200, std::nullopt, {}, {}, false, 0}, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(xaml::fake::secondary_windows().size(), 1u);
    // The root's release is what destroys a secondary window; no separate closing call is made.
    tk_release_element(*root);
    EXPECT_TRUE(xaml::fake::secondary_windows().empty());
    // The released handle is used here merely as a key for the lookup: the registry must have
    // dropped its entry together with the window.
    EXPECT_FALSE(tk_secondary_window(*root));
}

// A description's size is in device-independent pixels; the constructor takes
// the screen's, at the primary screen's scale (not another screen's).
VuroXamlMonitor monitor_at_scale(double scale, bool primary) {
    // The braces set the remaining fields to zero, so a monitor differs from another in scale and
    // in being the primary one.
    VuroXamlMonitor monitor{};
    monitor.width = 1440;
    monitor.height = 900;
    monitor.scale = scale;
    monitor.primary = primary ? 1 : 0;
    return monitor;
}

TEST_F(Backend, ASecondaryWindowOpensAtItsSizeOnAScaledScreen) {
    tk_main_window_set(window, nullptr);
    // The description asks for 760 by 640. At scale 1.25 the constructor must get 760 * 1.25 = 950
    // and 640 * 1.25 = 800.
    for (const auto& [scale, expected] : std::vector<std::pair<double, std::string>>{
             {1.0, "760, 640"}, {1.25, "950, 800"}, {1.5, "1140, 960"}, {2.0, "1520, 1280"}}) {
        // The other screen comes first in the list and has a scale of 3. Taking the first monitor
        // instead of the primary one would give 2280 by 1920 and fail every row.
        xaml::fake::set_monitors({monitor_at_scale(3.0, false), monitor_at_scale(scale, true)});
        xaml::fake::clear_calls();
        auto root = tk_window_open(11, WindowSpec{"Second", 760, 640, std::nullopt, {}, {}, false, 0}, false);
        ASSERT_TRUE(root);
        const std::vector<std::string> calls = calls_since();
        // The 11 after the size is the node packed into the window, through which its events find
        // their way back to the framework.
        EXPECT_NE(std::ranges::find(calls, "vuro_xaml_window_new2(\"Second\", " + expected + ", 11, 0, chrome)"),
                  calls.end())
            << scale;
        tk_release_element(*root);
    }
}

TEST_F(Backend, ClosingASecondaryWindowIsARequestItReportsWhileTheReleaseDestroysIt) {
    tk_main_window_set(window, nullptr);
    // Registers the toolkit's handlers with the native layer. Without the close handler the
    // request below would never become an event.
    vuro_xaml_set_window_callbacks(&tk_on_window_size, &tk_on_window_close, &tk_on_window_activate);
    auto root = tk_window_open(11, WindowSpec{"Second", 300, 200, std::nullopt, {}, {}, false, 0}, false);
    ASSERT_TRUE(root);
    events.clear();
    XamlBackend backend;
    backend.tk_close_window(*root);
    ASSERT_EQ(xaml::fake::secondary_windows().size(), 1u) << "the request destroys nothing";
    EXPECT_TRUE(events.empty()) << "the request is posted";
    // The close request waits in the posted queue, so the event appears only once the queue has
    // been run.
    xaml::fake::run_posted();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].node, 11u);
    EXPECT_TRUE(events[0].event.is<PieceEvent::CloseRequested>()) << "the framework hears it and tears the window down";
    // After the request the window is hidden but still exists, which is why it can be looked up
    // here. The release below is what takes it away.
    EXPECT_FALSE(xaml::fake::window_info(xaml::fake::secondary_windows().at(0)).visible);
    tk_release_element(*root);
    EXPECT_TRUE(xaml::fake::secondary_windows().empty());
}

// What the Linux layer really does: a count, a progress bar and
// announcements reach the desktop, a dot, capture exclusion and the frame's
// theme do not.
TEST_F(Backend, CapabilityLevels) {
    // Pairs of a capability's code and the level expected for it, from 0 to 2.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> cases = {
        {0, 0},  {2, 1},  {7, 2},  {89, 1}, {90, 2}, {200, 2}, {82, 2}, {53, 0},
        {55, 2}, {63, 0}, {71, 2}, {77, 1}, {80, 0}, {85, 0},  {88, 0},
    };
    // The code is turned into an int for the message, because a stream would print an 8-bit number
    // as a character.
    for (auto [code, level] : cases) EXPECT_EQ(tk_capability_level(code), level) << int(code);
}

// Checks the single string handed to the native layer: one line for each task, its title and link
// separated by a tab.
TEST_F(Backend, TheJumpListCarriesTheGivenTasksThenTheLauncherShortcuts) {
    static constexpr std::array<LauncherShortcut, 1> shortcuts{{{"reading", "no-such-key-jl"}}};
    // As a static initialiser, the registration runs once in the process even if the test body
    // runs again. The shortcuts are static as well, so they outlive the test.
    static const bool registered = (app_register_launcher_shortcuts(shortcuts), true);
    ASSERT_TRUE(registered);
    ScopedEnv env;
    env.set("VURO_APP_ID", "dev.pellix.Jump");
    env.set("VURO_APP_SCHEME", "pellix");
    XamlBackend backend;
    xaml::fake::clear_calls();
    // The tab inside the title must become a space, since a tab separates title and link. The task
    // with one field has no link and is left out.
    backend.tk_set_jump_list({JumpListTask{{"Docs\tand more", "https://d.example/"}}, JumpListTask{{"alone"}}});
    const std::vector<std::string> calls = calls_since();
    ASSERT_EQ(calls.size(), 1u);
    // The given task keeps its place before the launcher shortcut, whose link is built from the
    // scheme set above and the shortcut's name. Its title is matched loosely, as any text without
    // a tab or line break.
    EXPECT_TRUE(std::regex_match(
        calls[0], std::regex("vuro_xaml_set_jump_list\\(\"dev\\.pellix\\.Jump\", "
                             "\"Docs and more\\thttps://d\\.example/\\n[^\\t\\n]+\\tpellix://reading\"\\)")))
        << calls[0];
}

// A font file holding only a name table with a Windows family and PostScript name.
std::string named_font(std::string_view family, std::string_view postscript) {
    std::string out;
    // Font files store their numbers with the high byte first, so 0x409 is written as 04 09 on any
    // machine.
    auto put16 = [](std::string& b, std::size_t v) {
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
        b.push_back(static_cast<char>(v & 0xFF));
    };
    auto utf16 = [](std::string_view ascii) {
        std::string units;
        // For ASCII text, UTF-16 with the high byte first is a zero byte before each character.
        // "Brand Sans" has 10 characters and takes 20 bytes.
        for (char c : ascii) units += {'\0', c};
        return units;
    };
    const std::string names[] = {utf16(family), utf16(postscript)};
    std::string table;
    put16(table, 0);
    put16(table, 2);
    // The strings start after the table's 6 byte head and two records of 12 bytes each, so at byte
    // 30.
    put16(table, 6 + 12 * 2);
    std::size_t offset = 0;
    for (int i = 0; i < 2; ++i) {
        // One record: platform 3 (Windows), encoding 1 (Unicode), language 0x409 (US English),
        // name id 1 for the family or 6 for the PostScript name, then the string's length and its
        // offset from the start of the strings.
        for (std::size_t v : {std::size_t{3}, std::size_t{1}, std::size_t{0x409}, std::size_t(i == 0 ? 1 : 6),
                              names[i].size(), offset}) {
            put16(table, v);
        }
        offset += names[i].size();
    }
    table += names[0] + names[1];
    // The length is given because the version number contains zero bytes, at which a plain literal
    // would end.
    out += std::string("\0\1\0\0", 4);
    put16(out, 1);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    out += "name";
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    // The table begins after the 12 byte file head and its single 16 byte directory entry, at byte
    // 28. Offset and length are 32-bit fields, hence the zero written before each.
    put16(out, 12 + 16);
    put16(out, 0);
    put16(out, table.size());
    return out + table;
}

// Each list is the whole set: icons are set by id in order, then every id
// left out goes. Names resolve to images inside the image root only.
TEST_F(Backend, StatusIconsFollowTheLastListByTheirIds) {
    TempDir dir;
    const auto images = dir.folder("images");
    const auto tray = dir.write("images/tray.png");
    // The file exists but lies outside the image root, so an empty image path below shows that the
    // location was refused, not that the file was missing.
    dir.write("secret.png");
    ScopedEnv env;
    env.set("VURO_IMAGE_ROOT", images.string());
    MenuItem::Command show;
    show.title = "Show";
    show.action = 5;

    StatusIcon main;
    main.icon = StatusSymbol{"gear"};
    // With no tooltip given, the title is shown in its place, as the expected "[Pellix]" states.
    main.title = "Pellix";
    main.action = 42;
    StatusIcon downloads;
    downloads.id = "downloads";
    // A plain string names an image file under the image root, whereas a StatusSymbol names a
    // glyph; the two end up in different fields of the native icon.
    downloads.icon = std::string("tray");
    downloads.tooltip = "2 downloads";
    downloads.menu = {MenuItem{show}};
    downloads.template_image = 1;
    StatusIcon busy = main;
    busy.tooltip = "Pellix, busy";
    // Copied from the downloads icon, so it has the same id and replaces that icon's picture
    // instead of adding a new icon.
    StatusIcon escaping = downloads;
    escaping.icon = std::string("../secret");

    // id, number, tooltip, glyph, image, template flag, activation, menu
    const auto shown = [] {
        std::vector<std::string> out;
        for (const auto& icon : xaml::fake::notification_icons())
            out.push_back(fmt::format("{} {} [{}] {} [{}] {} {} [{}]", icon.id, icon.number, icon.tooltip, icon.glyph,
                                      icon.image_path, icon.template_image, icon.activation, icon.menu));
        return out;
    };
    const std::string menu = "A\t5\t-1\t0\t0\t1\tShow\t\t-1\n";
    struct Step {
        std::string name;
        std::vector<StatusIcon> icons;
        std::vector<std::string> expected;
    };
    // The steps run on the same state, so their order matters. An id that stays keeps its native
    // number: the changed tooltip arrives at icon 1, and downloads is still number 2 after main
    // has gone.
    const std::vector<Step> steps = {
        {"two icons",
         {main, downloads},
         {"main 1 [Pellix] E713 [] 0 42 []",
          fmt::format("downloads 2 [2 downloads]  [{}] 1 0 [{}]", tray.string(), menu)}},
        {"one updated in place",
         {busy, downloads},
         {"main 1 [Pellix, busy] E713 [] 0 42 []",
          fmt::format("downloads 2 [2 downloads]  [{}] 1 0 [{}]", tray.string(), menu)}},
        {"one left out", {escaping}, {fmt::format("downloads 2 [2 downloads]  [] 1 0 [{}]", menu)}},
        {"none", {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The complete list is handed over each time; leaving an id out is the way to remove its
        // icon.
        tk_set_status_icons(step.icons);
        EXPECT_EQ(shown(), step.expected);
    }

    // The core's single icon is a list of one under "main".
    XamlBackend backend;
    backend.tk_set_status_icon(main);
    // The icon returns after having been removed and gets number 3, so the numbers 1 and 2 are not
    // given out again.
    EXPECT_EQ(shown(), (std::vector<std::string>{"main 3 [Pellix] E713 [] 0 42 []"}));
    // No icon becomes an empty list, which removes the one shown.
    backend.tk_set_status_icon(std::nullopt);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Backend, LabelFontFamiliesReachTheNativeLayerAsTheFontNamesItself) {
    TempDir fonts;
    // The file's name differs from both names stored inside it, so a match can come only from
    // reading the font's name table.
    fonts.write("brand.ttf", named_font("Brand Sans", "BrandSans-Regular"));
    ScopedEnv env;
    env.set("VURO_FONT_ROOT", fonts.path().string());
    for (auto [asked, given] :
         {std::pair{"brandsans-regular", "Brand Sans"}, std::pair{"Other Family", "Other Family"}}) {
        LabelStyle style;
        style.text_style = 12;
        // The first request is the PostScript name in lower case and has to arrive as the family
        // "Brand Sans". A name that no file answers to is passed on unchanged.
        style.font_family = asked;
        VuroXamlHandle label = tk_create_element("vuro.label", AnyBox(LabelProps{"a", style}), kNode);
        EXPECT_EQ(xaml::fake::control_prop(label, "family"), given) << asked;
    }
    // The application's font file reached the native font database, once.
    const std::string added = "vuro_xaml_font_file_add(\"" + (fonts.path() / "brand.ttf").string() + "\")";
    EXPECT_EQ(std::ranges::count(xaml::fake::calls(), added), 1);
}

TEST(Conversions, PackingRoundingAndFonts) {
    // The fraction is cut off: 0.5 * 255 = 127.5 becomes 127, or 7F. Alpha is the last field of a
    // Color but the highest byte of the packed value.
    EXPECT_EQ(tk_pack_color({1, 0.5, 0, 1}), 0xFFFF7F00u);
    // Channels outside 0..1 are limited, 2 to FF and -1 to 00, and one that is not a number
    // becomes 00.
    EXPECT_EQ(tk_pack_color({2, -1, std::nan(""), 0.5}), 0x7FFF0000u);
    // Halves are rounded away from zero; rounding to the nearest even number would give 2.
    EXPECT_EQ(tk_clamp_i32(2.5), 3);
    // A value beyond the 32-bit range stops at its end, because converting it directly would be
    // undefined. The value that is not a number gives 0 for the same reason.
    EXPECT_EQ(tk_clamp_i32(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(tk_clamp_i32(std::nan("")), 0);
    // A C string ends at its first zero byte, so that byte is taken out and the text after it is
    // kept.
    EXPECT_EQ(tk_c_text(std::string("a\0b", 3)), "ab");
    EXPECT_EQ(tk_label_font(LabelStyle{11, 15, "", 0, 0, 255}), (NativeLabelFont{15, 400}));
    // A size of 0 leaves the size to the text style, which is 28 for style 0. The last field gives
    // the weight: 1 means 100, while 255 above leaves 400.
    EXPECT_EQ(tk_label_font(LabelStyle{0, 0, "", 0, 0, 1}), (NativeLabelFont{28, 100}));
    EXPECT_EQ(tk_slider_step(std::nullopt, 0, 1), 0.001);
    // An empty range would give a step of 0, so a tiny positive step is used instead.
    EXPECT_EQ(tk_slider_step(std::nullopt, 3, 3), 1e-9);
}

TEST_F(Backend, ClipboardTakesTheTextWithoutNul) {
    // The length of 5 keeps the zero byte and the letters after it in the string; without it the
    // literal would end at "co".
    EXPECT_TRUE(tk_clipboard_set_text(std::string("co\0py", 5)));
    EXPECT_EQ(xaml::fake::clipboard_text(), "copy");
}

TEST_F(Backend, ChromeOfTheDescription) {
    AppDescription description = spec_app_default();
    // The backdrop value 3 leaves both fields at 0, while 1 below is passed on and switches the
    // backdrop on with the code 2.
    description.backdrop = 3;
    EXPECT_EQ(tk_window_chrome(description).backdrop_enabled, 0);
    EXPECT_EQ(tk_window_chrome(description).backdrop, 0);
    description.backdrop = 1;
    EXPECT_EQ(tk_window_chrome(description).backdrop_enabled, 2);
    EXPECT_EQ(tk_window_chrome(description).backdrop, 1);
}

// Start-up: a fresh fake with no window, so the run makes its own.
class StartUp : public ::testing::Test {
protected:
    // The fake starts first and the toolkit's tables after it, and no window is made, so tk_run
    // finds the state of a new process.
    StartUp() {
        xaml::fake::reset();
        tk_state_reset();
        tk_windows_reset();
    }
    // The toolkit's tables are emptied before the fake goes, so that they no longer hold handles
    // when the fake drops its elements.
    ~StartUp() override {
        tk_state_reset();
        tk_windows_reset();
        xaml::fake::reset();
    }

    // Finds the first call that starts with the name. A missing call fails the test without
    // stopping it and returns the length of the list, an index that calls.at refuses. Because it
    // compares prefixes, a name that begins another needs its opening parenthesis.
    static std::size_t first_call(const std::vector<std::string>& calls, std::string_view name) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].starts_with(name)) return i;
        }
        ADD_FAILURE() << name << " was not called";
        return calls.size();
    }
};

TEST_F(StartUp, RunsInOrderAndBuildsTheTreeBeforeTheLoop) {
    ScopedEnv env;
    env.set("VURO_APP_ID", "");
    std::size_t calls_at_ready = 0;
    VuroXamlHandle ready_root = nullptr;
    AppDescription description = spec_app_default();
    description.name = "Demo";
    const TkRunEnd end = tk_run(std::move(description), [&](VuroXamlHandle root, double width, double height) {
        // The length of the log when the tree is about to be built: calls at a lower index were
        // made before the callback, the others not before it.
        calls_at_ready = xaml::fake::calls().size();
        ready_root = root;
        EXPECT_EQ(width, 480);
        EXPECT_EQ(height, 640);
    });
    EXPECT_EQ(end, TkRunEnd::Quit);
    EXPECT_EQ(ready_root, tk_main_root());
    const std::vector<std::string> calls = calls_since();
    EXPECT_EQ(calls.at(first_call(calls, "vuro_xaml_claim_instance")),
              "vuro_xaml_claim_instance(\"" + std::string(kDefaultAppId) + "\")");
    const std::vector<std::string_view> order = {
        "vuro_xaml_claim_instance",     "vuro_xaml_window_new",  "vuro_xaml_set_jump_list",
        "vuro_xaml_label_link_handler", "vuro_xaml_window_root", "vuro_xaml_window_set_main",
        "vuro_xaml_window_show",        "vuro_xaml_run",
    };
    // Compares neighbours in the list, which is enough to prove the whole order. Other calls may
    // lie in between.
    for (std::size_t i = 1; i < order.size(); ++i) {
        EXPECT_LT(first_call(calls, order[i - 1]), first_call(calls, order[i])) << order[i];
    }
    // The root has to exist before the callback, which builds the tree into it, and the window
    // becomes the main one and is shown only afterwards, so it does not appear empty.
    EXPECT_LT(first_call(calls, "vuro_xaml_window_root"), calls_at_ready);
    EXPECT_GE(first_call(calls, "vuro_xaml_window_set_main"), calls_at_ready);
}

TEST_F(StartUp, TheMainWindowOpensAtItsSizeOnAScaledScreen) {
    xaml::fake::set_monitors({monitor_at_scale(1.5, true)});
    AppDescription description = spec_app_default();
    description.name = "Demo";
    description.min_size = WindowSize{320, 200};
    tk_run(std::move(description), [](VuroXamlHandle, double, double) {});
    const std::vector<std::string> calls = calls_since();
    // At scale 1.5 the default 480 by 640 becomes 720 by 960, and the least size of 320 by 200
    // becomes 480 by 300. The parenthesis in the search keeps the function for secondary windows
    // out.
    EXPECT_EQ(calls.at(first_call(calls, "vuro_xaml_window_new(")),
              "vuro_xaml_window_new(\"Demo\", 720, 960, 480, 300, chrome)");
}

TEST_F(StartUp, ClosuresTheLoopNeverRanAreFreedWhenTheRunReturns) {
    auto held = std::make_shared<int>(0);
    // Watches the value without keeping it alive, so it can tell when the last closure has been
    // destroyed.
    const std::weak_ptr<int> watch = held;
    bool ran = false;
    const TkRunEnd end = tk_run(spec_app_default(), [&](VuroXamlHandle, double, double) {
        tk_post([held, &ran] { ran = true; });
        tk_post_delayed(1000, [held, &ran] { ran = true; });
        // The test gives up its own share here. From now on only the two closures keep the value
        // alive, so its end proves that both were freed.
        held.reset();
    });
    EXPECT_EQ(end, TkRunEnd::Quit);
    EXPECT_TRUE(watch.expired());
    // The queue's entries, should it run them after all, find nothing to run.
    xaml::fake::run_posted();
    // Time is moved past the delay as well, so that the delayed entry also gets its chance to fire
    // with its closure already gone.
    xaml::fake::advance_ms(1000);
    xaml::fake::run_posted();
    EXPECT_FALSE(ran);
}

TEST_F(StartUp, ASecondInstanceOpensNoWindow) {
    xaml::fake::set_instance_running(true);
    bool ready = false;
    // The run ends at the instance check: the callback is never called, and the caller learns the
    // reason from the result.
    EXPECT_EQ(tk_run(spec_app_default(), [&](VuroXamlHandle, double, double) { ready = true; }),
              TkRunEnd::AnotherInstance);
    EXPECT_FALSE(ready);
    EXPECT_FALSE(xaml::fake::main_window().created);
}

TEST_F(StartUp, AWindowThatCannotBeMadeEndsTheRunWithoutTheTree) {
    // Makes the next window constructor fail in the fake, as if the native layer could not create
    // a window.
    xaml::fake::fail_next("vuro_xaml_window_new");
    bool ready = false;
    LogCapture capture;
    EXPECT_EQ(tk_run(spec_app_default(), [&](VuroXamlHandle, double, double) { ready = true; }), TkRunEnd::NoWindow);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(capture.contains("vuro-toolkit-winui: could not create the XAML window (see error above)"));
}

TEST_F(StartUp, LongDelaysAreServedInRelays) {
    // This fixture makes no window and tk_run is not used here, so the test creates one itself.
    vuro_xaml_window_new("Pellix", 800, 600, 0, 0, nullptr);
    bool ran = false;
    // The delay is longer than a signed 32-bit timer can count, which is 2'147'483'647 ms. It has
    // to be served in two parts, the second being 3'000'000'000 - 2'147'483'647 = 852'516'353 ms.
    tk_post_delayed(3'000'000'000u, [&] { ran = true; });
    xaml::fake::run_posted();
    xaml::fake::advance_ms(2'147'483'646);
    xaml::fake::advance_ms(1);
    // The first part has now passed to the millisecond. Posted work is run before time moves on,
    // so that the second part is counted from here.
    xaml::fake::run_posted();
    xaml::fake::advance_ms(852'516'352);
    // One millisecond is still missing, so a closure that has already run would show that the
    // remainder was worked out too short.
    EXPECT_FALSE(ran);
    xaml::fake::advance_ms(1);
    xaml::fake::run_posted();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace backend_test
}  // namespace vuro::testing
