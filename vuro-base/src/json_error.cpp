/*
 * Words the errors raised when a JSON value does not fit what a reader expects, pairing each
 * message with a position. json_unexpected describes the found value, and the type and value
 * errors add the expectation and take the position from that value; the remaining builders are
 * given theirs, except json_cut_short, which has none.
 */
#include "vuro/base/json_error.hpp"

#include <fmt/format.h>

#include "vuro/base/format.hpp"

namespace vuro {

namespace {

// The display form of a float in a value description: shortest digits, no
// exponent, always a fraction ("3.0", "-0.0", "100000000000000000000.0").
std::string float_description(double number) {
    std::string text = format_f64(number);
    // format_f64 drops the fraction of a whole number, so 3.0 arrives as 3.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

// The accepted names: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
    if (names.size() == 1) return fmt::format("`{}`", names[0]);
    if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        fmt::format_to(std::back_inserter(out), "`{}`", names[i]);
    }
    return out;
}

}  // namespace

std::string JsonError::to_string() const {
    if (!position.known()) return message;
    return fmt::format("{} at line {} column {}", message, position.line, position.column);
}

std::string json_unexpected(const JsonValue& found) {
    switch (found.kind()) {
        case JsonKind::null: return "null";
        case JsonKind::boolean: return found.as_bool() ? "boolean `true`" : "boolean `false`";
        case JsonKind::unsigned_int: return fmt::format("integer `{}`", found.as_unsigned());
        case JsonKind::signed_int: return fmt::format("integer `{}`", found.as_signed());
        case JsonKind::floating: return fmt::format("floating point `{}`", float_description(found.as_float()));
        // Quoted and escaped, so line breaks or quotes in the input cannot break up the message.
        case JsonKind::string: return "string " + debug_string(found.as_string());
        case JsonKind::array: return "sequence";
        case JsonKind::object: return "map";
    }
    // Reached only if the kind is none of the enumerators above.
    return "null";
}

// An array or object gets its end only when its closing bracket is read, so an unfinished one can
// be named only by its begin. A scalar is named by its last byte.
JsonPosition json_value_position(const JsonValue& value) {
    return value.is_array() || value.is_object() ? value.begin() : value.end();
}

JsonError json_invalid_type(const JsonValue& found, std::string_view expected) {
    return {fmt::format("invalid type: {}, expected {}", json_unexpected(found), expected), json_value_position(found)};
}

JsonError json_invalid_value(const JsonValue& found, std::string_view expected) {
    return {fmt::format("invalid value: {}, expected {}", json_unexpected(found), expected),
            json_value_position(found)};
}

JsonError json_invalid_length(std::size_t length, std::string_view expected, JsonPosition at) {
    return {fmt::format("invalid length {}, expected {}", length, expected), at};
}

JsonError json_missing_field(std::string_view field, JsonPosition at) {
    return {fmt::format("missing field `{}`", field), at};
}

JsonError json_duplicate_field(std::string_view field, JsonPosition at) {
    return {fmt::format("duplicate field `{}`", field), at};
}

JsonError json_unknown_variant(std::string_view variant, std::span<const std::string_view> expected, JsonPosition at) {
    // An empty list would make one_of return its opening words with no names after them.
    if (expected.empty()) return {fmt::format("unknown variant `{}`, there are no variants", variant), at};
    return {fmt::format("unknown variant `{}`, expected {}", variant, one_of(expected)), at};
}

JsonError json_custom(std::string message, JsonPosition at) { return {std::move(message), at}; }

// The message is empty, so this error is told apart by its third member, which the other builders
// here leave at its default.
JsonError json_cut_short() { return {"", {}, true}; }

std::string json_elements_in_sequence(std::size_t count) {
    return count == 1 ? "1 element in sequence" : fmt::format("{} elements in sequence", count);
}

}  // namespace vuro
