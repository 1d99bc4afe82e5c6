// Strict reading of JSON text: exactly one value, only white space (space,
// tab, line feed, carriage return) around it, no byte-order mark, no
// comments, arrays and objects nested at most 127 deep. Members keep their
// order and repeated keys; numbers keep their kind. Syntax errors read
// "EOF while parsing a value", "expected `,` or `]`", "key must be a string",
// "trailing characters", "recursion limit exceeded" and so on, with the line
// and column of the offending character.
//
// Typed reading follows the order in which a streaming reader meets
// problems: `json_read_text` hands the typed reader the tree as far as it
// could be read, so that a bad value before a syntax error is reported in
// preference to it, as is any problem in a complete value before trailing
// characters.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "vuro/base/json_error.hpp"
#include "vuro/base/json_value.hpp"

namespace vuro {

struct JsonParse {
    // The value as far as it was read: absent when the text failed before a
    // value began; containers that the error cut short are not finished().
    std::optional<JsonValue> root;
    std::optional<JsonError> syntax_error;
};

JsonParse json_parse_partial(std::string_view text);

// The whole value, or the first syntax error.
JsonResult<JsonValue> json_parse(std::string_view text);

// Parses `text` and reads it with `read` (a callable taking const JsonValue&
// and answering a JsonResult). An error that `read` reports as cut short is
// replaced by the syntax error that cut it; trailing characters after a
// value that `read` accepted are reported last.
template <class Read>
auto json_read_text(std::string_view text, Read&& read) -> decltype(read(std::declval<const JsonValue&>())) {
    JsonParse parsed = json_parse_partial(text);
    if (!parsed.root) return std::unexpected(std::move(*parsed.syntax_error));
    auto result = std::forward<Read>(read)(std::as_const(*parsed.root));
    if (!result && !result.error().cut_short) return result;
    if (parsed.syntax_error) return std::unexpected(std::move(*parsed.syntax_error));
    return result;
}

}  // namespace vuro
