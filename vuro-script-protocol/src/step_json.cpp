/*
 * Converts steps between JSON and the Step variant. ser_step_dispatch accepts an object or an
 * array, finds the op, and uses its position in kOps to pick a reader from kReaders; that reader
 * fills the record through the Fields tables. Writing goes the other way: std::visit selects the
 * record, and its table drives write_operation. Both directions rely on one numbering shared by
 * the Step alternatives, kOps and kVariants. Errors are returned as values, and the first one
 * found ends the read.
 */
#include "vuro/script_protocol/step_json.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <utility>

#include "step_fields.hpp"
#include "step_names.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_read.hpp"

namespace vuro {

namespace {

using step_fields::Fields;

// Copies each row's name and its kind's required flag into the plain array that json_read_struct
// works with, all at compile time. An empty table gives an array of size 0.
template <class List, std::size_t... I>
constexpr auto field_shape(const List& list, std::index_sequence<I...>) {
    return std::array<JsonField, sizeof...(I)>{
        JsonField{std::get<I>(list).name, std::tuple_element_t<I, List>::kind::required}...};
}

template <class Record>
constexpr std::size_t kFieldCount = std::tuple_size_v<std::remove_cv_t<decltype(Fields<Record>::list)>>;

// The reader's view of an operation's fields: names and which are required.
template <class Record>
constexpr auto kShape = field_shape(Fields<Record>::list, std::make_index_sequence<kFieldCount<Record>>{});

// Assigns the member only after a successful read, so a failed value leaves the record's member
// untouched.
template <class F, class Record>
std::optional<JsonError> read_one(const F& field, const JsonValue& value, Record& out) {
    auto read = F::kind::read(value);
    if (!read) return std::move(read.error());
    out.*(field.member) = std::move(*read);
    return std::nullopt;
}

// Turns a run-time index into a compile-time row. The fold tries the rows in turn and stops at the
// match, because the comma expression ends in true whether or not the read failed. For index 2,
// rows 0 and 1 compare false and row 2 is read; the outcome travels in error.
template <class Record, std::size_t... I>
std::optional<JsonError> read_nth(std::size_t index, const JsonValue& value, Record& out, std::index_sequence<I...>) {
    std::optional<JsonError> error;
    (void)((I == index && (error = read_one(std::get<I>(Fields<Record>::list), value, out), true)) || ...);
    return error;
}

// The generic field reader: the body is `container` from element `leading`
// on (array form) or its members (object form; "op" names no field).
template <std::size_t Position>
JsonResult<Step> read_operation(const JsonValue& container, std::size_t leading) {
    using Record = std::variant_alternative_t<Position, Step>;
    // Names the operation in error texts: position 7 gives "struct variant Step::Tap".
    const std::string description = std::string("struct variant Step::") += step_names::kVariants[Position];
    const JsonStructShape shape{description, kShape<Record>, false};
    // Starts from the record's own initial values, which is what an absent optional field is left
    // with.
    Record out{};
    auto error = json_read_struct(
        container, shape,
        [&](std::size_t index, const JsonValue& value) {
            return read_nth(index, value, out, std::make_index_sequence<kFieldCount<Record>>{});
        },
        leading);
    if (error) return std::unexpected(std::move(*error));
    // Built by index, not by type, so the active alternative is exactly Position and
    // ser_step_op_name finds the same op again.
    return Step(std::in_place_index<Position>, std::move(out));
}

using OperationReader = JsonResult<Step> (*)(const JsonValue&, std::size_t);

template <std::size_t... P>
constexpr std::array<OperationReader, sizeof...(P)> make_readers(std::index_sequence<P...>) {
    return {&read_operation<P>...};
}

// Entry i reads the operation named kOps[i]: "tap" is entry 7 and calls read_operation<7>, which
// builds alternative 7.
constexpr auto kReaders = make_readers(std::make_index_sequence<kStepOperationCount>{});

JsonResult<std::size_t> read_op(const JsonValue& tag) { return json_read_variant_name(tag, step_names::kOps); }

JsonResult<Step> dispatch_object(const JsonValue& step) {
    std::optional<std::size_t> op;
    // The op may stand anywhere among the members, and the walk goes on after finding it so that a
    // second one is noticed.
    for (const JsonMember& member : step.as_object()) {
        if (member.key != "op") {
            // The other members are kept whole for the operation's reader.
            if (!member.value.finished()) return std::unexpected(json_cut_short());
            continue;
        }
        // Tested before the second value is read, so a repeated op is a duplicate even if its name
        // is unknown or the same as before.
        if (op) return std::unexpected(json_duplicate_field("op", member.key_end));
        auto read = read_op(member.value);
        if (!read) return propagate_error(read);
        op = *read;
    }
    // Must come before the missing-op test: in a text that breaks off, the op might still have
    // followed.
    if (!step.finished()) return std::unexpected(json_cut_short());
    if (!op) return std::unexpected(json_missing_field("op", step.end()));
    return kReaders[*op](step, 0);
}

// In the array form the op has to be the first element; the reader then starts at element 1.
JsonResult<Step> dispatch_array(const JsonValue& step) {
    const JsonArray& items = step.as_array();
    if (items.empty()) {
        if (!step.finished()) return std::unexpected(json_cut_short());
        return std::unexpected(json_missing_field("op", step.end()));
    }
    // The op is judged before the array's end is checked, so an unknown name is reported even when
    // the text breaks off later.
    auto op = read_op(items.front());
    if (!op) return propagate_error(op);
    if (!step.finished()) return std::unexpected(json_cut_short());
    return kReaders[*op](step, 1);
}

template <class F, class Record>
void write_one(const F& field, const Record& record, JsonObject& members) {
    const auto& value = record.*(field.member);
    if (step_fields::is_omitted<typename F::kind>(value)) return;
    members.push_back(JsonMember{std::string(field.name), F::kind::write(value), {}});
}

template <class Record>
JsonValue write_operation(const Record& record, std::string_view op) {
    JsonObject members;
    members.push_back(JsonMember{"op", JsonValue(op), {}});
    std::apply([&](const auto&... field) { (write_one(field, record, members), ...); }, Fields<Record>::list);
    // The op was added first but ends up in key order like the rest: a Tap is written as at, id,
    // if_present, modifiers, op, repeat.
    std::ranges::sort(members, {}, &JsonMember::key);
    return JsonValue(std::move(members));
}

}  // namespace

JsonResult<Step> ser_step_dispatch(const JsonValue& step) {
    if (step.is_object()) return dispatch_object(step);
    if (step.is_array()) return dispatch_array(step);
    // For a value that is neither object nor array, an unfinished text takes precedence over the
    // type error.
    if (!step.finished()) return std::unexpected(json_cut_short());
    return std::unexpected(json_invalid_type(step, "internally tagged enum Step"));
}

JsonResult<Step> read_step_from_text(std::string_view text) { return json_read_text(text, ser_step_dispatch); }

// dispatch_object walks members in their given order; sorting first makes that walk independent of
// how the caller's value was arranged.
JsonResult<Step> read_step_from_value(const JsonValue& step) { return ser_step_dispatch(json_sorted(step)); }

JsonValue ser_step_to_json(const Step& step) {
    return std::visit([&](const auto& record) { return write_operation(record, ser_step_op_name(step)); }, step);
}

}  // namespace vuro
