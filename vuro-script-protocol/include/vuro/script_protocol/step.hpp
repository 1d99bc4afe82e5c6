// One automation step: exactly one of 62 operations, each a record of its
// fields in declared order. The alternative's index in `Step` is the
// operation's declared position (0 "id_catalog" to 61 "resize"), the order
// of the op-name table and of the "unknown variant" list. Member initialisers
// are the values an absent field takes; optional fields are std::optional.
// Steps are plain values, moved between threads, never shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/base/json_value.hpp"

namespace vuro {

// How modals are handled from a "dialog_mode" step on.
enum class ModalMode : std::uint8_t { native, scripted };
// Whose screenshots a conformance run keeps.
enum class ShotPolicy : std::uint8_t { never, on_failure, always };

// "native", "scripted"; "never", "on-failure", "always".
std::string_view modal_mode_name(ModalMode mode);
// The hyphen in "on-failure" does not match the enumerator's underscore, so the text has to come
// from this function and not from the enumerator's spelling.
std::string_view shot_policy_name(ShotPolicy policy);

namespace step {

// A point in an element's own coordinates.
struct Point {
    double x = 0;
    double y = 0;
    // Compares the doubles exactly: 0.0 equals -0.0, and a NaN coordinate makes a point unequal
    // even to itself. The fuzz target relies on this equality after a write and a read, so a
    // coordinate must survive the JSON form unchanged.
    bool operator==(const Point&) const = default;
};

// An operation without fields still needs a type of its own: the variant tells it from the other
// empty operations by its index. Two values of the same empty type compare equal.
struct IdCatalog {
    bool operator==(const IdCatalog&) const = default;
};
struct IdMounted {
    bool operator==(const IdMounted&) const = default;
};
struct WaitFor {
    std::string id;
    // Absent and 0 stay distinct: absent is written as null, 0 as a number. The round trip holds
    // only while null reads back as absent.
    std::optional<double> timeout_secs;
    bool operator==(const WaitFor&) const = default;
};
struct WaitIdle {
    bool operator==(const WaitIdle&) const = default;
};
struct MemoryUsage {
    // A size text and the byte count it names become the same value here: "1G" and 1000000000
    // compare equal, and the text's spelling is not kept.
    std::optional<std::uint64_t> fail_if_above;  // bytes
    bool operator==(const MemoryUsage&) const = default;
};
struct MemoryWatch {
    // Whole milliseconds in an integer, whereas the timeouts of other steps are seconds in a
    // double: one and a half seconds is 1500 here and 1.5 there.
    std::uint64_t interval_ms = 0;
    bool operator==(const MemoryWatch&) const = default;
};
struct ScrollTo {
    std::string id;
    std::optional<std::string> edge;
    // Two separate optionals and not one optional Point, so a step can carry a single axis. Tap's
    // `at` holds both coordinates or neither.
    std::optional<double> x;
    std::optional<double> y;
    bool operator==(const ScrollTo&) const = default;
};
struct Tap {
    std::string id;
    // Written even when false, unlike the field of the same name in Select.
    bool if_present = false;
    std::optional<std::uint32_t> repeat;
    std::optional<Point> at;
    // Order and repeats count in the comparison: a list of "a", "b" differs from "b", "a". The
    // list has no absent state apart from empty.
    std::vector<std::string> modifiers;
    bool operator==(const Tap&) const = default;
};
struct Key {
    std::string key;
    // The element is optional here and in Menu and A11yAudit, so code that takes an id from any
    // step cannot expect a plain string.
    std::optional<std::string> id;
    std::vector<std::string> modifiers;
    bool operator==(const Key&) const = default;
};
struct Drag {
    std::string id;
    Point from;
    Point to;
    std::optional<std::uint32_t> steps;
    std::vector<std::string> modifiers;
    bool operator==(const Drag&) const = default;
};
struct Hover {
    std::string id;
    std::optional<Point> at;
    // The type does not tie this flag to `at`: a step may carry both, one or neither, and code
    // that handles it meets all four combinations.
    bool leave = false;
    bool operator==(const Hover&) const = default;
};
struct Pan {
    std::string id;
    Point by;
    std::optional<std::uint32_t> steps;
    bool operator==(const Pan&) const = default;
};
struct Pinch {
    std::string id;
    double scale = 0;
    std::optional<std::uint32_t> steps;
    bool operator==(const Pinch&) const = default;
};
struct Rotate {
    std::string id;
    double rotation = 0;
    std::optional<std::uint32_t> steps;
    bool operator==(const Rotate&) const = default;
};
struct Submit {
    std::string id;
    bool operator==(const Submit&) const = default;
};
struct Input {
    std::string id;
    // The text, key and args trio recurs in Toolbar and AssertText. Each is optional by itself, so
    // the type admits none of them, all of them, or args without a key.
    std::optional<std::string> text;
    std::optional<std::string> key;
    std::optional<JsonMap> args;
    bool operator==(const Input&) const = default;
};
struct SetValue {
    std::string id;
    double value = 0;
    bool operator==(const SetValue&) const = default;
};
struct Toggle {
    std::string id;
    // Three states: absent, false and true. Using the optional as a condition asks whether a value
    // was given, so an explicit false passes such a test; read the value itself to learn the
    // wanted state.
    std::optional<bool> value;
    bool operator==(const Toggle&) const = default;
};
struct Activate {
    std::string id;
    std::uint64_t index = 0;
    bool operator==(const Activate&) const = default;
};
// Member order is part of the input format, because the array form is read by position: ["select",
// "list", 2, true] gives id "list", index 2 and if_present true. Swapping or inserting members
// changes what such arrays mean.
struct Select {
    std::string id;
    // Signed, while Activate's index is unsigned: -1 can be held here, and converting it to the
    // other type would give a huge position.
    std::int64_t index = 0;
    // Left out of the JSON when false, so the initialiser has to stay false for the shorter object
    // to read back as the same step.
    bool if_present = false;
    bool operator==(const Select&) const = default;
};
struct Reorder {
    std::string id;
    // Both positions are unsigned, so a difference wraps when `to` is smaller: from 5 to 2, to -
    // from is 18446744073709551613. Compare the two before subtracting.
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    bool operator==(const Reorder&) const = default;
};
struct Undo {
    bool operator==(const Undo&) const = default;
};
struct Redo {
    bool operator==(const Redo&) const = default;
};
struct Expand {
    std::string id;
    std::string row;  // a row key
    // An absent field means true here and in Screenshot's in_process; the other plain flags start
    // false. Changing the initialiser changes the meaning of steps that leave the field out.
    bool expanded = true;
    bool operator==(const Expand&) const = default;
};
struct TreeMove {
    std::string id;
    std::string row;  // a row key
    std::optional<std::string> parent;
    // Absent differs from 0, which is a position in its own right.
    std::optional<std::uint64_t> index;
    bool operator==(const TreeMove&) const = default;
};
struct DeleteRow {
    std::string id;
    // Shares its name with the row of Expand and TreeMove but not its type: text there, a number
    // here. Generic code over `row` has to know which alternative it holds.
    std::uint64_t row = 0;  // a row position
    bool operator==(const DeleteRow&) const = default;
};
struct SwipeRow {
    std::string id;
    std::uint64_t row = 0;  // a row position
    std::optional<std::string> edge;
    // Always has a value, unlike label and key below, so once the step is read an action left out
    // cannot be told from an explicit 0.
    std::uint64_t action = 0;
    std::optional<std::string> label;
    std::optional<std::string> key;
    bool operator==(const SwipeRow&) const = default;
};
struct WebEval {
    std::string id;
    std::string script;
    std::optional<std::string> contains;
    std::optional<std::string> text;
    std::optional<double> timeout_secs;
    bool operator==(const WebEval&) const = default;
};
struct ContextMenu {
    std::string id;
    bool if_present = false;
    std::optional<std::string> item_id;
    std::optional<std::string> item;
    std::optional<std::string> key;
    // An absent path and an empty one are different values: the first is written as null, the
    // second as an empty array, and they compare unequal.
    std::optional<std::vector<std::string>> path;
    bool operator==(const ContextMenu&) const = default;
};
struct Menu {
    std::optional<std::string> id;
    std::optional<std::string> item;
    std::optional<std::string> key;
    std::optional<std::vector<std::string>> path;
    bool operator==(const Menu&) const = default;
};
struct Toolbar {
    std::string item;
    std::optional<std::string> text;
    std::optional<std::string> key;
    std::optional<JsonMap> args;
    std::optional<bool> on;
    std::optional<std::uint64_t> index;
    bool submit = false;
    bool operator==(const Toolbar&) const = default;
};
struct AssertVisible {
    std::string id;
    bool operator==(const AssertVisible&) const = default;
};
// Has the same shape as AssertVisible and AssertHidden but is a separate type, so two steps with
// equal ids still compare unequal when their operations differ.
struct AssertMissing {
    std::string id;
    bool operator==(const AssertMissing&) const = default;
};
struct AssertHidden {
    std::string id;
    bool operator==(const AssertHidden&) const = default;
};
struct AssertText {
    std::string id;
    std::optional<std::string> text;
    std::optional<std::string> key;
    std::optional<JsonMap> args;
    std::optional<double> timeout_secs;
    bool operator==(const AssertText&) const = default;
};
struct AssertValue {
    std::string id;
    // Held directly and not as an optional, because an absent optional is written as null and
    // could not be told from an expected value of null.
    JsonValue value;  // any JSON value, null included
    bool operator==(const AssertValue&) const = default;
};
struct AssertFrame {
    std::string id;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::string> relative_to;
    std::optional<double> tolerance;
    bool operator==(const AssertFrame&) const = default;
};
struct SamplePixel {
    std::string id;
    double x = 0;
    double y = 0;
    std::string color;
    // Limited to 0 to 255, where AssertFrame's tolerance is a double. Sent to an output stream,
    // this type prints as a character, so convert it to a wider integer first.
    std::optional<std::uint8_t> tolerance;
    bool operator==(const SamplePixel&) const = default;
};
struct AssertOpenedUrl {
    std::string url;
    bool operator==(const AssertOpenedUrl&) const = default;
};
struct AssertAnnounced {
    std::string text;
    bool operator==(const AssertAnnounced&) const = default;
};
struct AssertNative {
    std::string id;
    std::optional<std::string> text;
    std::optional<double> number;
    std::optional<bool> checked;
    std::optional<bool> enabled;
    std::optional<bool> visible;
    bool operator==(const AssertNative&) const = default;
};
struct AssertNoPlaceholders {
    std::vector<std::string> allow;
    bool operator==(const AssertNoPlaceholders&) const = default;
};
struct CloseWindow {
    std::optional<std::string> window;
    bool operator==(const CloseWindow&) const = default;
};
struct Screenshot {
    std::string name;
    std::optional<std::string> window;
    bool in_process = true;
    bool operator==(const Screenshot&) const = default;
};
struct Pause {
    double secs = 0;
    bool operator==(const Pause&) const = default;
};
struct DeepLink {
    std::string url;
    bool operator==(const DeepLink&) const = default;
};
struct OpenUrl {
    std::string url;
    bool operator==(const OpenUrl&) const = default;
};
struct Navigate {
    std::string route;
    bool operator==(const Navigate&) const = default;
};
struct NavBack {
    // Written only when true, so false has to remain the value of an absent field, or the written
    // step would read back differently.
    bool native = false;
    bool operator==(const NavBack&) const = default;
};
struct AssertRoute {
    std::string route;
    bool operator==(const AssertRoute&) const = default;
};
struct DialogMode {
    ModalMode mode = ModalMode::native;
    bool operator==(const DialogMode&) const = default;
};
struct AssertNotPresented {
    bool operator==(const AssertNotPresented&) const = default;
};
struct AssertPresented {
    // A title of "" is still a given title and compares unequal to an absent one.
    std::optional<std::string> title;
    bool operator==(const AssertPresented&) const = default;
};
struct Respond {
    // Button 0 counts as given: the optional is true in a condition even when it holds 0. The type
    // is signed, so negative numbers can also arrive here.
    std::optional<std::int64_t> button;
    std::optional<std::string> text;
    std::optional<std::string> path;
    bool dismiss = false;
    bool operator==(const Respond&) const = default;
};
struct A11yAudit {
    std::optional<std::string> id;
    bool operator==(const A11yAudit&) const = default;
};
struct Tests {
    bool operator==(const Tests&) const = default;
};
struct RunTests {
    std::vector<std::string> filter;
    // Not the enum's first value: a value-initialised ShotPolicy{} would be `never`, so the
    // initialiser has to be spelled out.
    ShotPolicy shots = ShotPolicy::on_failure;
    std::optional<double> timeout_secs;
    std::optional<double> case_timeout_secs;
    bool operator==(const RunTests&) const = default;
};
struct Focus {
    std::string id;
    std::optional<bool> focused;
    bool operator==(const Focus&) const = default;
};
struct AssertFocused {
    std::string id;
    std::optional<bool> focused;
    bool operator==(const AssertFocused&) const = default;
};
struct ExpectExit {
    std::optional<double> within;
    bool operator==(const ExpectExit&) const = default;
};
// Holds the classes as text, with the height optional. The numeric SizeClassCodes used for reports
// is a different type, and nothing converts between the two implicitly.
struct SizeClass {
    std::string width;
    std::optional<std::string> height;
    bool operator==(const SizeClass&) const = default;
};
struct Resize {
    std::optional<double> width;
    std::optional<double> height;
    bool restore = false;
    bool operator==(const Resize&) const = default;
};

}  // namespace step

using Step =
    std::variant<step::IdCatalog, step::IdMounted, step::WaitFor, step::WaitIdle, step::MemoryUsage, step::MemoryWatch,
                 step::ScrollTo, step::Tap, step::Key, step::Drag, step::Hover, step::Pan, step::Pinch, step::Rotate,
                 step::Submit, step::Input, step::SetValue, step::Toggle, step::Activate, step::Select, step::Reorder,
                 step::Undo, step::Redo, step::Expand, step::TreeMove, step::DeleteRow, step::SwipeRow, step::WebEval,
                 step::ContextMenu, step::Menu, step::Toolbar, step::AssertVisible, step::AssertMissing,
                 step::AssertHidden, step::AssertText, step::AssertValue, step::AssertFrame, step::SamplePixel,
                 step::AssertOpenedUrl, step::AssertAnnounced, step::AssertNative, step::AssertNoPlaceholders,
                 step::CloseWindow, step::Screenshot, step::Pause, step::DeepLink, step::OpenUrl, step::Navigate,
                 step::NavBack, step::AssertRoute, step::DialogMode, step::AssertNotPresented, step::AssertPresented,
                 step::Respond, step::A11yAudit, step::Tests, step::RunTests, step::Focus, step::AssertFocused,
                 step::ExpectExit, step::SizeClass, step::Resize>;

// Taken from the variant, so it follows any change to the list. Valid positions run from 0 to 61,
// and 62 is already past the end. An alternative inserted in the middle shifts the position of
// those after it, so the name tables must change in the same place.
inline constexpr std::size_t kStepOperationCount = std::variant_size_v<Step>;

// The op names, indexed by declared position.
std::string_view step_op_name_at(std::size_t position);
// The op name of a step's operation ("a11y_audit" for position 54).
std::string_view ser_step_op_name(const Step& step);
// The variant name that error texts use after "Step::" ("A11yAudit").
std::string_view step_variant_name_at(std::size_t position);

}  // namespace vuro
