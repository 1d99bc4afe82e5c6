// Storing what a typed JSON reader answered into a record's field: the value
// goes into the field (converted to the field's type where it is not the
// reader's), or the reader's error comes back and the field is untouched.
// Field readers of struct bodies return it straight from their switch.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "vuro/base/json_error.hpp"

namespace vuro {

template <class T, class Field>
std::optional<JsonError> json_store(JsonResult<T> read, Field& out) {
    if (!read) return std::move(read.error());
    if constexpr (std::is_assignable_v<Field&, T&&>) {
        out = std::move(*read);
    } else {
        out = static_cast<Field>(std::move(*read));
    }
    return std::nullopt;
}

}  // namespace vuro
