// Errors of the strict JSON reader, in the wording its clients see:
// "invalid type: integer `5`, expected a string at line 1 column 12".
// The message is fixed when the error is made; the position is added when the
// error is shown, and only for values read from text.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "vuro/base/json_value.hpp"

namespace vuro {

struct JsonError {
    std::string message;
    JsonPosition position;  // unknown for values built in memory
    // The value was cut short by a syntax error further on; the reader of the
    // text replaces this error by that syntax error.
    bool cut_short = false;

    // The message, then " at line L column C" when the position is known.
    std::string to_string() const;
};

template <class T>
using JsonResult = std::expected<T, JsonError>;

// How a found value is described: "null", "boolean `true`", "integer `-1`",
// "floating point `2.0`", "string \"x\"", "sequence", "map".
std::string json_unexpected(const JsonValue& found);

// Where an error about a value points: a scalar's last character, an array's
// or object's opening bracket.
JsonPosition json_value_position(const JsonValue& value);

JsonError json_invalid_type(const JsonValue& found, std::string_view expected);
JsonError json_invalid_value(const JsonValue& found, std::string_view expected);
JsonError json_invalid_length(std::size_t length, std::string_view expected, JsonPosition at);
JsonError json_missing_field(std::string_view field, JsonPosition at);
JsonError json_duplicate_field(std::string_view field, JsonPosition at);
// "unknown variant `x`, expected `a`", "... `a` or `b`", "... one of `a`, `b`, `c`".
JsonError json_unknown_variant(std::string_view variant, std::span<const std::string_view> expected, JsonPosition at);
JsonError json_custom(std::string message, JsonPosition at);
JsonError json_cut_short();

// "N elements in sequence" ("1 element in sequence").
std::string json_elements_in_sequence(std::size_t count);

}  // namespace vuro
