// Typed reading of JSON values with the reader's error texts: one reader per
// value kind, and one reader of struct bodies given as an object (fields by
// key) or an array (fields by position). Each reader looks at exactly one
// value and never converts between kinds: no number is read from a string, no
// integer from a float.
//
// A value that a syntax error cut short gives `json_cut_short()` where a
// streaming reader would have met the syntax error; `json_read_text` turns it
// into that error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/json_error.hpp"
#include "vuro/base/json_value.hpp"

namespace vuro {

// A string; else expected "a string".
JsonResult<std::string> json_read_string(const JsonValue& value);
// true or false; else expected "a boolean".
JsonResult<bool> json_read_bool(const JsonValue& value);
// Any number, integers converted; else expected "f64".
JsonResult<double> json_read_f64(const JsonValue& value);
// An integer from 0 to `max`; a larger or negative integer is an invalid
// value, a float or any other kind an invalid type. `expected` names the
// width: "u8", "u32", "u64" or "usize".
JsonResult<std::uint64_t> json_read_unsigned(const JsonValue& value, std::uint64_t max, std::string_view expected);
// Any integer of the signed 64-bit range; a larger one is an invalid value;
// expected "i64".
JsonResult<std::int64_t> json_read_i64(const JsonValue& value);
// An array of strings; else expected "a sequence", an element "a string".
JsonResult<std::vector<std::string>> json_read_string_list(const JsonValue& value);
// An object as a key-ordered map (a repeated key keeps the later value);
// else expected "a map".
JsonResult<JsonMap> json_read_map(const JsonValue& value);
// Any value, in its key-ordered form.
JsonResult<JsonValue> json_read_any(const JsonValue& value);
// A variant name (a string among `names`); the index of the name. Another
// string is an unknown variant, another kind expected "variant identifier".
JsonResult<std::size_t> json_read_variant_name(const JsonValue& value, std::span<const std::string_view> names);
// A named choice: the name as a string, or an object with exactly one
// member whose key is the name and whose value is null or an empty object.
JsonResult<std::size_t> json_read_choice(const JsonValue& value, std::span<const std::string_view> names);

struct JsonField {
    std::string_view name;
    bool required = false;  // else absent means none or the field's default
};

struct JsonStructShape {
    // "struct Request", "struct variant Step::Tap": the expectation of a body
    // of another kind, and with " with N elements" of a short array.
    std::string_view description;
    std::span<const JsonField> fields;
    // Read straight from text: elements beyond the fields are the text's
    // trailing characters rather than an invalid length.
    bool streamed = false;
};

namespace detail {
std::optional<JsonError> struct_kind_error(const JsonValue& body, const JsonStructShape& shape);
std::optional<std::size_t> field_index(const JsonStructShape& shape, std::string_view key);
bool is_cut_off(const JsonValue& value);
JsonError too_short(std::size_t count, const JsonValue& body, const JsonStructShape& shape);
JsonError too_long(std::size_t count, const JsonValue& first_extra, const JsonValue& body,
                   const JsonStructShape& shape);
}  // namespace detail

// Reads the fields of a struct body. Object form: members in the order they
// came; a key that names no field is passed over unread; a field named twice
// is refused (duplicate field) before its value is read; after the last
// member the first absent required field is refused (missing field). Array
// form, from element `leading` on (elements before it belong to a tag): the
// fields in order; an array that ends before a required field is refused
// (invalid length), one with elements left over too. `read_field(index,
// value)` reads one present field and answers its error, if any; absent
// optional fields are left as they are.
template <class ReadField>
std::optional<JsonError> json_read_struct(const JsonValue& body, const JsonStructShape& shape, ReadField&& read_field,
                                          std::size_t leading = 0) {
    if (auto error = detail::struct_kind_error(body, shape)) return error;
    const std::size_t count = shape.fields.size();
    if (body.is_object()) {
        std::vector<bool> seen(count, false);
        for (const JsonMember& member : body.as_object()) {
            auto index = detail::field_index(shape, member.key);
            if (!index) {
                if (!member.value.finished()) return json_cut_short();
                continue;
            }
            if (seen[*index]) return json_duplicate_field(member.key, member.key_end);
            seen[*index] = true;
            if (detail::is_cut_off(member.value)) return json_cut_short();
            if (auto error = read_field(*index, member.value)) return error;
        }
        if (!body.finished()) return json_cut_short();
        for (std::size_t i = 0; i < count; ++i) {
            if (!seen[i] && shape.fields[i].required) return json_missing_field(shape.fields[i].name, body.end());
        }
        return std::nullopt;
    }
    const JsonArray& items = body.as_array();
    const std::size_t given = items.size() > leading ? items.size() - leading : 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < given) {
            if (auto error = read_field(i, items[leading + i])) return error;
            continue;
        }
        if (!body.finished()) return json_cut_short();
        if (shape.fields[i].required) return detail::too_short(given, body, shape);
    }
    if (given > count) return detail::too_long(given, items[leading + count], body, shape);
    if (!body.finished()) return json_cut_short();
    return std::nullopt;
}

}  // namespace vuro
