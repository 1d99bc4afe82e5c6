/*
 * Turns parsed JsonValue trees into typed C++ values, or into a JsonError when a value does not
 * fit. The scalar readers test in a fixed order: whether the input ended inside the value, then
 * its kind, then its range, so the order decides which error the caller sees. Unfinished arrays
 * and objects pass the first test and have finished() checked separately, at a point that depends
 * on whether their elements can fail first. The detail helpers do the matching checks and length
 * errors for struct shapes.
 */
#include "vuro/base/json_read.hpp"

#include <fmt/format.h>

#include <limits>

#include "vuro/base/expected.hpp"

namespace vuro {

namespace detail {

// An unfinished array or object is deliberately not counted here, so a caller can still look at
// the elements that did arrive before it reports the cut.
bool is_cut_off(const JsonValue& value) { return !value.finished() && !value.is_array() && !value.is_object(); }

// No error means reading may go on, with fields given by key or by position. An unfinished
// container also passes, so the caller still has to check finished().
std::optional<JsonError> struct_kind_error(const JsonValue& body, const JsonStructShape& shape) {
    if (is_cut_off(body)) return json_cut_short();
    if (body.is_object() || body.is_array()) return std::nullopt;
    return json_invalid_type(body, shape.description);
}

std::optional<std::size_t> field_index(const JsonStructShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i].name == key) return i;
    }
    return std::nullopt;
}

// The noun follows the field count: one field gives "with 1 element", two give "with 2 elements",
// and none gives "with 0 elements".
JsonError too_short(std::size_t count, const JsonValue& body, const JsonStructShape& shape) {
    const std::size_t n = shape.fields.size();
    auto expected = fmt::format("{} with {} element{}", shape.description, n, n == 1 ? "" : "s");
    return json_invalid_length(count, expected, body.end());
}

JsonError too_long(std::size_t count, const JsonValue& first_extra, const JsonValue& body,
                   const JsonStructShape& shape) {
    // A streamed shape blames the first surplus element, at its start; otherwise the whole body
    // has the wrong length and the error sits at its end.
    if (shape.streamed) return json_custom("trailing characters", first_extra.begin());
    return json_invalid_length(count, json_elements_in_sequence(shape.fields.size()), body.end());
}

}  // namespace detail

using detail::is_cut_off;

JsonResult<std::string> json_read_string(const JsonValue& value) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (!value.is_string()) return std::unexpected(json_invalid_type(value, "a string"));
    return value.as_string();
}

JsonResult<bool> json_read_bool(const JsonValue& value) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (!value.is_bool()) return std::unexpected(json_invalid_type(value, "a boolean"));
    return value.as_bool();
}

JsonResult<double> json_read_f64(const JsonValue& value) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (!value.is_number()) return std::unexpected(json_invalid_type(value, "f64"));
    return value.as_f64();
}

JsonResult<std::uint64_t> json_read_unsigned(const JsonValue& value, std::uint64_t max, std::string_view expected) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    // set_signed stores only negative numbers as signed_int, so a minus sign is a bad value, not a
    // bad type. With max 255, both -1 and 256 give an invalid value, while 1.5 gives an invalid
    // type.
    if (value.kind() == JsonKind::signed_int) return std::unexpected(json_invalid_value(value, expected));
    if (value.kind() != JsonKind::unsigned_int) return std::unexpected(json_invalid_type(value, expected));
    if (value.as_unsigned() > max) return std::unexpected(json_invalid_value(value, expected));
    return value.as_unsigned();
}

JsonResult<std::int64_t> json_read_i64(const JsonValue& value) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (value.kind() == JsonKind::signed_int) return value.as_signed();
    if (value.kind() != JsonKind::unsigned_int) return std::unexpected(json_invalid_type(value, "i64"));
    // Compared as unsigned before the cast: 9223372036854775807 passes, and one more is refused
    // instead of turning negative.
    if (value.as_unsigned() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::unexpected(json_invalid_value(value, "i64"));
    }
    return static_cast<std::int64_t>(value.as_unsigned());
}

JsonResult<std::vector<std::string>> json_read_string_list(const JsonValue& value) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (!value.is_array()) return std::unexpected(json_invalid_type(value, "a sequence"));
    std::vector<std::string> texts;
    texts.reserve(value.as_array().size());
    for (const JsonValue& item : value.as_array()) {
        auto text = json_read_string(item);
        if (!text) return propagate_error(text);
        texts.push_back(std::move(*text));
    }
    // Checked after the loop, so a wrong element ahead of the cut is reported in preference to the
    // cut itself.
    if (!value.finished()) return std::unexpected(json_cut_short());
    return texts;
}

JsonResult<JsonMap> json_read_map(const JsonValue& value) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (!value.is_object()) return std::unexpected(json_invalid_type(value, "a map"));
    // Members are copied without a type check, so no earlier error could take precedence and the
    // cut is reported at once.
    if (!value.finished()) return std::unexpected(json_cut_short());
    JsonMap map;
    // A repeated key keeps its last value: {"a":1,"a":2} yields a = 2, in step with
    // JsonValue::find.
    for (const JsonMember& member : value.as_object()) map.insert_or_assign(member.key, json_sorted(member.value));
    return map;
}

JsonResult<JsonValue> json_read_any(const JsonValue& value) {
    // is_cut_off would let an unfinished container through, and nothing later would catch it, so
    // finished() is asked directly.
    if (!value.finished()) return std::unexpected(json_cut_short());
    return json_sorted(value);
}

JsonResult<std::size_t> json_read_variant_name(const JsonValue& value, std::span<const std::string_view> names) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (!value.is_string()) return std::unexpected(json_invalid_type(value, "variant identifier"));
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == value.as_string()) return i;
    }
    return std::unexpected(json_unknown_variant(value.as_string(), names, value.end()));
}

// Accepts a bare name, or an object with that name as its single key and an empty payload: "x",
// {"x":null} and {"x":{}} give the same index into names.
JsonResult<std::size_t> json_read_choice(const JsonValue& value, std::span<const std::string_view> names) {
    if (is_cut_off(value)) return std::unexpected(json_cut_short());
    if (value.is_string()) return json_read_variant_name(value, names);
    if (!value.is_object()) return std::unexpected(json_invalid_type(value, "string or map"));
    if (!value.finished()) return std::unexpected(json_cut_short());
    const JsonObject& members = value.as_object();
    if (members.size() != 1) return std::unexpected(json_invalid_value(value, "map with a single key"));
    const JsonMember& only = members.front();
    auto index = json_read_variant_name(JsonValue(only.key), names);
    // The lookup ran on a temporary value made from the key, so the error is built again with the
    // key's own end position.
    if (!index) return std::unexpected(json_unknown_variant(only.key, names, only.key_end));
    const JsonValue& unit = only.value;
    const bool is_unit = unit.is_null() || (unit.is_object() && unit.as_object().empty());
    if (!is_unit) return std::unexpected(json_invalid_type(unit, "unit"));
    return index;
}

}  // namespace vuro
