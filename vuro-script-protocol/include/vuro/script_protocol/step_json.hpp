// Reading and writing steps as JSON. A step is an object whose "op" member
// names the operation, the other members its fields by name, or an array
// whose first element is the op and the rest its fields by position. Reading
// refuses the step whole at the first problem, with the reader's text
// ("missing field `id`", "invalid length 1, expected struct variant
// Step::Activate with 2 elements", ...); a step read from text also names the
// line and column. Writing gives an object with every field under its key,
// keys in ascending byte order.
#pragma once

#include <string_view>

#include "vuro/base/json_error.hpp"
#include "vuro/base/json_value.hpp"
#include "vuro/script_protocol/step.hpp"

namespace vuro {

// The step dispatch: reads a step from a value as the reader met it in text
// (members in the order they came, repeated keys kept); a value cut short by
// a syntax error gives a cut-short error where the text reader would have
// met it.
JsonResult<Step> ser_step_dispatch(const JsonValue& step);

// A step from JSON text (only white space around it).
JsonResult<Step> read_step_from_text(std::string_view text);
// A step from a value built in memory: objects are read in their key-ordered
// form, and errors carry no position.
JsonResult<Step> read_step_from_value(const JsonValue& step);

// The step's JSON object: "op" and every field. Absent optional values and
// floats that are not finite are null; "if_present" of "select" and
// "native" of "nav_back" appear only when true. Never fails.
JsonValue ser_step_to_json(const Step& step);

}  // namespace vuro
