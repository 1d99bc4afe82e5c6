// Writing JSON values as text. Compact text has no white space at all; the
// pretty form puts every element and member on its own line, indented by two
// spaces per level, with ": " after keys (empty arrays and objects stay "[]"
// and "{}"). Strings escape the quotation mark, the reverse solidus and the
// control characters (\b \f \n \r \t, else \u00xx) and are otherwise UTF-8,
// ill-formed bytes written as U+FFFD. Floats use the shortest digits that read
// back, always with a fraction or an exponent ("3.0", "0.1", "1e16", "1e-7").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vuro/base/json_value.hpp"

namespace vuro {

enum class JsonStyle : std::uint8_t {
    compact,  // members in stored order
    sorted,   // compact, object keys in ascending byte order (a repeated key keeps its last value)
    pretty,   // members in stored order, two-space indentation
};

std::string json_write(const JsonValue& value, JsonStyle style = JsonStyle::compact);
void json_append(std::string& out, const JsonValue& value, JsonStyle style = JsonStyle::compact);
// A text as a JSON string, quotes included.
void json_append_string(std::string& out, std::string_view text);

}  // namespace vuro
