// The field descriptors of the step operations: for each operation, its
// fields in declared order as (wire name, value kind, member). One generic
// reader and one generic writer are driven by these tables; a value kind
// knows how its JSON value is read and written and whether an absent field is
// refused (otherwise it keeps the member's initial value: none, false, 0, the
// empty list, or the default the record declares).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "step_names.hpp"
#include "vuro/base/json_read.hpp"
#include "vuro/script_protocol/memory_size.hpp"
#include "vuro/script_protocol/step.hpp"

namespace vuro::step_fields {

// Names the result type so that each reader can return a bare error. The argument is taken by
// value: callers that pass n.error() hand over a copy, and that copy is moved into the result.
template <class T>
JsonResult<T> unexpected(JsonError error) {
    return std::unexpected(std::move(error));
}

// Value kinds.

struct Text {
    using Type = std::string;
    // Applies to the bare kind only. Opt<Text> declares its own required as false, so the same
    // text can be mandatory in one table row and optional in another.
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_string(v); }
    static JsonValue write(const Type& t) { return JsonValue(t); }
};

struct Bool {
    using Type = bool;
    // An absent flag is accepted and leaves the record's member as it was initialised. Where
    // absent must differ from false, the tables use Opt<Bool> instead.
    static constexpr bool required = false;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_bool(v); }
    static JsonValue write(Type b) { return JsonValue(b); }
};

// A boolean written only when true ("if_present" of "select", "native" of
// "nav_back").
struct BoolWhenTrue : Bool {
    // Found by is_omitted through its name and signature, so renaming it would bring the member
    // back into the output without a compile error. Reading is inherited from Bool and still
    // accepts an explicit false.
    static bool omitted(Type b) { return !b; }
};

struct F64 {
    using Type = double;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_f64(v); }
    // A value that is not finite is written as null.
    static JsonValue write(Type d) { return JsonValue(d); }
};

// Shared part of the unsigned kinds: storage type, required flag and writer. It has no read, so it
// can't serve as a kind by itself; each derived kind adds one with its own upper limit and the
// type name for its error texts.
template <class T>
struct Unsigned {
    using Type = T;
    static constexpr bool required = true;
    static JsonValue write(Type n) { return JsonValue(n); }
};

struct U8 : Unsigned<std::uint8_t> {
    static JsonResult<Type> read(const JsonValue& v) {
        // The limit is checked on the wide number before the cast, so the cast can't drop bits:
        // 255 is kept, while 256 is an error instead of turning into 0.
        auto n = json_read_unsigned(v, 255, "u8");
        if (!n) return unexpected<Type>(n.error());
        return static_cast<Type>(*n);
    }
};

struct U32 : Unsigned<std::uint32_t> {
    static JsonResult<Type> read(const JsonValue& v) {
        // Same order as in U8: 4294967295 is the largest number that passes, so the narrowing cast
        // below keeps the value.
        auto n = json_read_unsigned(v, 4294967295u, "u32");
        if (!n) return unexpected<Type>(n.error());
        return static_cast<Type>(*n);
    }
};

// Positions and counts; their texts say "usize".
struct Usize : Unsigned<std::uint64_t> {
    static JsonResult<Type> read(const JsonValue& v) { return json_read_unsigned(v, UINT64_MAX, "usize"); }
};

// "action" of "swipe_row": a position that defaults to 0.
struct UsizeOrZero : Usize {
    // Hides the constant inherited from Usize. The field shape looks up required on the kind named
    // in the table, so this value counts there and reading and writing stay those of Usize.
    static constexpr bool required = false;
};

// Milliseconds of "memory_watch"; its texts say "u64".
struct U64 : Unsigned<std::uint64_t> {
    static JsonResult<Type> read(const JsonValue& v) { return json_read_unsigned(v, UINT64_MAX, "u64"); }
};

// The signed counterpart of the kinds above, for members where a negative number has to be
// representable.
struct I64 {
    using Type = std::int64_t;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_i64(v); }
    static JsonValue write(Type n) { return JsonValue(n); }
};

// Two numbers, x then y.
struct PointKind {
    using Type = step::Point;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) {
        if (!v.is_array()) {
            // A value that was cut off is reported as such first; a type error would blame the
            // kind of a value whose text had not ended.
            if (!v.finished()) return unexpected<Type>(json_cut_short());
            return unexpected<Type>(json_invalid_type(v, "an array of length 2"));
        }
        const JsonArray& items = v.as_array();
        // Keeps items[0] below in range: an empty array ends here with length 0.
        if (items.empty()) return unexpected<Type>(json_invalid_length(0, "an array of length 2", v.end()));
        auto x = json_read_f64(items[0]);
        if (!x) return unexpected<Type>(x.error());
        // Checked only after x was read, so errors follow the order of the text: ["a"] is reported
        // for its element, [1] for its length of 1. It also keeps items[1] in range.
        if (items.size() == 1) return unexpected<Type>(json_invalid_length(1, "an array of length 2", v.end()));
        auto y = json_read_f64(items[1]);
        if (!y) return unexpected<Type>(y.error());
        // Surplus elements are counted but not read: [1, 2, "a"] fails with length 3, not with an
        // error about the text.
        if (items.size() > 2)
            return unexpected<Type>(json_invalid_length(items.size(), json_elements_in_sequence(2), v.end()));
        return Type{*x, *y};
    }
    // Emits x before y, the order in which read takes them; the two must change together.
    static JsonValue write(const Type& p) {
        JsonArray items;
        items.emplace_back(p.x);
        items.emplace_back(p.y);
        return JsonValue(std::move(items));
    }
};

// A list of texts that is empty when absent.
struct TextList {
    using Type = std::vector<std::string>;
    // Absent and empty can't be told apart through this kind. A table that needs the difference
    // wraps it as Opt<TextList>, as the menu paths do.
    static constexpr bool required = false;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_string_list(v); }
    static JsonValue write(const Type& texts) {
        JsonArray items;
        items.reserve(texts.size());
        for (const auto& t : texts) items.emplace_back(t);
        return JsonValue(std::move(items));
    }
};

// Named arguments: a JSON object, key-ordered.
struct Map {
    using Type = JsonMap;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_map(v); }
    static JsonValue write(const Type& m) { return JsonValue(m); }
};

struct Any {
    using Type = JsonValue;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) { return json_read_any(v); }
    // Keys inside the value are sorted as well, in line with write_operation, which sorts the
    // members of the step around it.
    static JsonValue write(const Type& value) { return json_sorted(value); }
};

// The forms read and written differ: a text such as "500MB" is accepted, but what is stored and
// written back is the byte count 500000000. The amount survives a round trip, its spelling does
// not.
struct MemorySize {
    using Type = std::uint64_t;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) { return read_memory_size(v); }
    static JsonValue write(Type bytes) { return JsonValue(bytes); }
};

// The position in kModalModes is the enum value: "scripted" is entry 1 and becomes ModalMode 1,
// and the writer looks the name up by the same number. Enum and table must keep the same order.
struct Mode {
    using Type = ModalMode;
    static constexpr bool required = true;
    static JsonResult<Type> read(const JsonValue& v) {
        auto index = json_read_choice(v, step_names::kModalModes);
        if (!index) return unexpected<Type>(index.error());
        return static_cast<Type>(*index);
    }
    static JsonValue write(Type mode) { return JsonValue(modal_mode_name(mode)); }
};

// The shot policy; absent, the record's default ("on-failure").
struct Shots {
    using Type = ShotPolicy;
    // Not wrapped in Opt, so only a missing field keeps the record's default. An explicit null is
    // passed to json_read_choice like any other value.
    static constexpr bool required = false;
    static JsonResult<Type> read(const JsonValue& v) {
        auto index = json_read_choice(v, step_names::kShotPolicies);
        if (!index) return unexpected<Type>(index.error());
        return static_cast<Type>(*index);
    }
    static JsonValue write(Type policy) { return JsonValue(shot_policy_name(policy)); }
};

// The optional form of a kind: absent or null is none.
template <class Inner>
struct Opt {
    using Type = std::optional<typename Inner::Type>;
    // Overrides whatever the inner kind demands, so Opt<Text> may be absent although Text may not.
    static constexpr bool required = false;
    static JsonResult<Type> read(const JsonValue& v) {
        // Only a finished null counts as none. Anything else, including a null that is not
        // finished, goes to the inner kind, whose errors are passed on unchanged.
        if (v.is_null() && v.finished()) return Type{};
        auto inner = Inner::read(v);
        if (!inner) return unexpected<Type>(inner.error());
        return Type(std::move(*inner));
    }
    // None still yields a value, so the member appears in the output and is not left out: a
    // WaitFor without a timeout keeps its "timeout_secs" key. Opt declares no omitted, not even
    // when its inner kind does.
    static JsonValue write(const Type& t) { return t ? Inner::write(*t) : JsonValue(); }
};

// Asks the kind at compile time whether it has an omitted test; kinds without one are always
// written. Kind has to be named by the caller, since it can't be deduced from Kind::Type.
template <class Kind>
bool is_omitted(const typename Kind::Type& value) {
    if constexpr (requires { Kind::omitted(value); }) {
        return Kind::omitted(value);
    } else {
        return false;
    }
}

// One field: its wire name, its kind and where the record keeps it.
template <class Kind, class Record>
struct Field {
    using kind = Kind;
    // A view, not a copy. The tables below pass string literals, which last for the whole program;
    // a name built at run time would have to outlive the table.
    std::string_view name;
    typename Kind::Type Record::*member;
};

// Callers name only the kind, and Record is deduced from the member pointer. As the pointer's type
// is built from Kind::Type, a row whose kind doesn't match its member, say U32 on a 64-bit one,
// fails to compile.
template <class Kind, class Record>
constexpr Field<Kind, Record> field(std::string_view name, typename Kind::Type Record::*member) {
    return {name, member};
}

// The field table of each operation; operations without fields keep the
// primary template.
template <class Record>
struct Fields {
    // An empty list means that nothing but the op is read or written, as for Undo or WaitIdle. A
    // record that has members but no entry below also lands here and compiles, with its members
    // ignored both ways.
    static constexpr std::tuple<> list{};
};

using namespace step;

// Specialises Fields for one record. Row order is part of the wire format: in the array form the
// elements after the op are matched to rows by position. Moving a row changes what such arrays
// mean, while the object form goes by name and is written in key order.
#define VURO_STEP_FIELDS(Record, ...)                         \
    template <>                                               \
    struct Fields<Record> {                                   \
        static constexpr auto list = std::tuple{__VA_ARGS__}; \
    }

VURO_STEP_FIELDS(WaitFor, field<Text>("id", &WaitFor::id), field<Opt<F64>>("timeout_secs", &WaitFor::timeout_secs));
VURO_STEP_FIELDS(MemoryUsage, field<Opt<MemorySize>>("fail_if_above", &MemoryUsage::fail_if_above));
// A bare kind, so the interval must be given, unlike the optional timeouts in other tables.
VURO_STEP_FIELDS(MemoryWatch, field<U64>("interval_ms", &MemoryWatch::interval_ms));
// x and y are independent here: a step with only one of them is read without an error, so code
// that uses the record has to expect that.
VURO_STEP_FIELDS(ScrollTo, field<Text>("id", &ScrollTo::id), field<Opt<Text>>("edge", &ScrollTo::edge),
                 field<Opt<F64>>("x", &ScrollTo::x), field<Opt<F64>>("y", &ScrollTo::y));
// As an array, ["tap", "ok", true, 2] puts "ok" in id, true in if_present and 2 in repeat. Each
// row's place fixes its element.
VURO_STEP_FIELDS(Tap, field<Text>("id", &Tap::id), field<Bool>("if_present", &Tap::if_present),
                 field<Opt<U32>>("repeat", &Tap::repeat), field<Opt<PointKind>>("at", &Tap::at),
                 field<TextList>("modifiers", &Tap::modifiers));
VURO_STEP_FIELDS(Key, field<Text>("key", &Key::key), field<Opt<Text>>("id", &Key::id),
                 field<TextList>("modifiers", &Key::modifiers));
// Both points are required, while Hover and Tap take theirs as optional.
VURO_STEP_FIELDS(Drag, field<Text>("id", &Drag::id), field<PointKind>("from", &Drag::from),
                 field<PointKind>("to", &Drag::to), field<Opt<U32>>("steps", &Drag::steps),
                 field<TextList>("modifiers", &Drag::modifiers));
VURO_STEP_FIELDS(Hover, field<Text>("id", &Hover::id), field<Opt<PointKind>>("at", &Hover::at),
                 field<Bool>("leave", &Hover::leave));
VURO_STEP_FIELDS(Pan, field<Text>("id", &Pan::id), field<PointKind>("by", &Pan::by),
                 field<Opt<U32>>("steps", &Pan::steps));
VURO_STEP_FIELDS(Pinch, field<Text>("id", &Pinch::id), field<F64>("scale", &Pinch::scale),
                 field<Opt<U32>>("steps", &Pinch::steps));
VURO_STEP_FIELDS(Rotate, field<Text>("id", &Rotate::id), field<F64>("rotation", &Rotate::rotation),
                 field<Opt<U32>>("steps", &Rotate::steps));
VURO_STEP_FIELDS(Submit, field<Text>("id", &Submit::id));
// text, key and args are each optional and nothing here ties them together; a step with several of
// them, or with none, is still read.
VURO_STEP_FIELDS(Input, field<Text>("id", &Input::id), field<Opt<Text>>("text", &Input::text),
                 field<Opt<Text>>("key", &Input::key), field<Opt<Map>>("args", &Input::args));
VURO_STEP_FIELDS(SetValue, field<Text>("id", &SetValue::id), field<F64>("value", &SetValue::value));
// Three states reach the record: none, false and true. With plain Bool an absent value would look
// like false.
VURO_STEP_FIELDS(Toggle, field<Text>("id", &Toggle::id), field<Opt<Bool>>("value", &Toggle::value));
VURO_STEP_FIELDS(Activate, field<Text>("id", &Activate::id), field<Usize>("index", &Activate::index));
// The index is signed, unlike the one of Activate, so a negative number can be stored. if_present
// is written only when true, whereas Tap writes its flag in both states.
VURO_STEP_FIELDS(Select, field<Text>("id", &Select::id), field<I64>("index", &Select::index),
                 field<BoolWhenTrue>("if_present", &Select::if_present));
VURO_STEP_FIELDS(Reorder, field<Text>("id", &Reorder::id), field<Usize>("from", &Reorder::from),
                 field<Usize>("to", &Reorder::to));
// A missing expanded is not refused; the record keeps its initial value.
VURO_STEP_FIELDS(Expand, field<Text>("id", &Expand::id), field<Text>("row", &Expand::row),
                 field<Bool>("expanded", &Expand::expanded));
VURO_STEP_FIELDS(TreeMove, field<Text>("id", &TreeMove::id), field<Text>("row", &TreeMove::row),
                 field<Opt<Text>>("parent", &TreeMove::parent), field<Opt<Usize>>("index", &TreeMove::index));
VURO_STEP_FIELDS(DeleteRow, field<Text>("id", &DeleteRow::id), field<Usize>("row", &DeleteRow::row));
// edge, label and key are none when absent, but action is a plain number after reading, so the
// record can't show whether it was given.
VURO_STEP_FIELDS(SwipeRow, field<Text>("id", &SwipeRow::id), field<Usize>("row", &SwipeRow::row),
                 field<Opt<Text>>("edge", &SwipeRow::edge), field<UsizeOrZero>("action", &SwipeRow::action),
                 field<Opt<Text>>("label", &SwipeRow::label), field<Opt<Text>>("key", &SwipeRow::key));
VURO_STEP_FIELDS(WebEval, field<Text>("id", &WebEval::id), field<Text>("script", &WebEval::script),
                 field<Opt<Text>>("contains", &WebEval::contains), field<Opt<Text>>("text", &WebEval::text),
                 field<Opt<F64>>("timeout_secs", &WebEval::timeout_secs));
// The path is an optional list: absent or null gives none, while [] gives a list with no entries.
VURO_STEP_FIELDS(ContextMenu, field<Text>("id", &ContextMenu::id), field<Bool>("if_present", &ContextMenu::if_present),
                 field<Opt<Text>>("item_id", &ContextMenu::item_id), field<Opt<Text>>("item", &ContextMenu::item),
                 field<Opt<Text>>("key", &ContextMenu::key), field<Opt<TextList>>("path", &ContextMenu::path));
VURO_STEP_FIELDS(Menu, field<Opt<Text>>("id", &Menu::id), field<Opt<Text>>("item", &Menu::item),
                 field<Opt<Text>>("key", &Menu::key), field<Opt<TextList>>("path", &Menu::path));
VURO_STEP_FIELDS(Toolbar, field<Text>("item", &Toolbar::item), field<Opt<Text>>("text", &Toolbar::text),
                 field<Opt<Text>>("key", &Toolbar::key), field<Opt<Map>>("args", &Toolbar::args),
                 field<Opt<Bool>>("on", &Toolbar::on), field<Opt<Usize>>("index", &Toolbar::index),
                 field<Bool>("submit", &Toolbar::submit));
VURO_STEP_FIELDS(AssertVisible, field<Text>("id", &AssertVisible::id));
VURO_STEP_FIELDS(AssertMissing, field<Text>("id", &AssertMissing::id));
VURO_STEP_FIELDS(AssertHidden, field<Text>("id", &AssertHidden::id));
VURO_STEP_FIELDS(AssertText, field<Text>("id", &AssertText::id), field<Opt<Text>>("text", &AssertText::text),
                 field<Opt<Text>>("key", &AssertText::key), field<Opt<Map>>("args", &AssertText::args),
                 field<Opt<F64>>("timeout_secs", &AssertText::timeout_secs));
// Any is not wrapped in Opt, so the member must be there, and a null is handed to json_read_any
// and not turned into none.
VURO_STEP_FIELDS(AssertValue, field<Text>("id", &AssertValue::id), field<Any>("value", &AssertValue::value));
VURO_STEP_FIELDS(AssertFrame, field<Text>("id", &AssertFrame::id), field<Opt<F64>>("width", &AssertFrame::width),
                 field<Opt<F64>>("height", &AssertFrame::height), field<Opt<F64>>("x", &AssertFrame::x),
                 field<Opt<F64>>("y", &AssertFrame::y), field<Opt<Text>>("relative_to", &AssertFrame::relative_to),
                 field<Opt<F64>>("tolerance", &AssertFrame::tolerance));
// This tolerance is a whole number from 0 to 255, whereas the one of AssertFrame is a
// floating-point number.
VURO_STEP_FIELDS(SamplePixel, field<Text>("id", &SamplePixel::id), field<F64>("x", &SamplePixel::x),
                 field<F64>("y", &SamplePixel::y), field<Text>("color", &SamplePixel::color),
                 field<Opt<U8>>("tolerance", &SamplePixel::tolerance));
VURO_STEP_FIELDS(AssertOpenedUrl, field<Text>("url", &AssertOpenedUrl::url));
VURO_STEP_FIELDS(AssertAnnounced, field<Text>("text", &AssertAnnounced::text));
// Each expectation is optional, so checked, enabled and visible keep "not given" apart from an
// expected false.
VURO_STEP_FIELDS(AssertNative, field<Text>("id", &AssertNative::id), field<Opt<Text>>("text", &AssertNative::text),
                 field<Opt<F64>>("number", &AssertNative::number), field<Opt<Bool>>("checked", &AssertNative::checked),
                 field<Opt<Bool>>("enabled", &AssertNative::enabled),
                 field<Opt<Bool>>("visible", &AssertNative::visible));
VURO_STEP_FIELDS(AssertNoPlaceholders, field<TextList>("allow", &AssertNoPlaceholders::allow));
VURO_STEP_FIELDS(CloseWindow, field<Opt<Text>>("window", &CloseWindow::window));
VURO_STEP_FIELDS(Screenshot, field<Text>("name", &Screenshot::name), field<Opt<Text>>("window", &Screenshot::window),
                 field<Bool>("in_process", &Screenshot::in_process));
VURO_STEP_FIELDS(Pause, field<F64>("secs", &Pause::secs));
VURO_STEP_FIELDS(DeepLink, field<Text>("url", &DeepLink::url));
VURO_STEP_FIELDS(OpenUrl, field<Text>("url", &OpenUrl::url));
VURO_STEP_FIELDS(Navigate, field<Text>("route", &Navigate::route));
VURO_STEP_FIELDS(NavBack, field<BoolWhenTrue>("native", &NavBack::native));
VURO_STEP_FIELDS(AssertRoute, field<Text>("route", &AssertRoute::route));
VURO_STEP_FIELDS(DialogMode, field<Mode>("mode", &DialogMode::mode));
VURO_STEP_FIELDS(AssertPresented, field<Opt<Text>>("title", &AssertPresented::title));
// button is an optional signed number: absent and 0 stay distinct in the record.
VURO_STEP_FIELDS(Respond, field<Opt<I64>>("button", &Respond::button), field<Opt<Text>>("text", &Respond::text),
                 field<Opt<Text>>("path", &Respond::path), field<Bool>("dismiss", &Respond::dismiss));
VURO_STEP_FIELDS(A11yAudit, field<Opt<Text>>("id", &A11yAudit::id));
// Two ways to be optional meet here: shots falls back to the record's default, the timeouts to
// none.
VURO_STEP_FIELDS(RunTests, field<TextList>("filter", &RunTests::filter), field<Shots>("shots", &RunTests::shots),
                 field<Opt<F64>>("timeout_secs", &RunTests::timeout_secs),
                 field<Opt<F64>>("case_timeout_secs", &RunTests::case_timeout_secs));
VURO_STEP_FIELDS(Focus, field<Text>("id", &Focus::id), field<Opt<Bool>>("focused", &Focus::focused));
VURO_STEP_FIELDS(AssertFocused, field<Text>("id", &AssertFocused::id),
                 field<Opt<Bool>>("focused", &AssertFocused::focused));
VURO_STEP_FIELDS(ExpectExit, field<Opt<F64>>("within", &ExpectExit::within));
VURO_STEP_FIELDS(SizeClass, field<Text>("width", &SizeClass::width), field<Opt<Text>>("height", &SizeClass::height));
VURO_STEP_FIELDS(Resize, field<Opt<F64>>("width", &Resize::width), field<Opt<F64>>("height", &Resize::height),
                 field<Bool>("restore", &Resize::restore));

#undef VURO_STEP_FIELDS

}  // namespace vuro::step_fields
