/*
 * Turns database errors, unexpected values and foreign key violations into text for messages and
 * logs, and reads an integer out of an SQL value.
 */
#include "vuro/persistence/db_error.hpp"

#include <array>

#include <fmt/format.h>

#include "vuro/base/format.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

// The kind's number is the index into the table, so the names must keep the order of the
// enumerators: 3 gives "Panicked". A number of 11 or more answers "Unknown" instead of reading
// past the end.
std::string_view db_error_kind_name(DbErrorKind kind) {
    static constexpr std::array<std::string_view, 11> names{
        "Closed", "Busy",   "Cancelled",   "Panicked", "CommittedRefreshFailed", "Driver", "Schema",
        "BadKey", "Decode", "Unsupported", "Deny",
    };
    const auto index = static_cast<std::size_t>(kind);
    return index < names.size() ? names[index] : std::string_view("Unknown");
}

std::string DbError::display() const { return fmt::format("{}: {}", db_error_kind_name(kind), message); }

std::string DbError::debug() const {
    const std::string quoted = debug_string(message);
    return debug_struct("DbError", {{"kind", db_error_kind_name(kind)}, {"message", quoted}});
}

// Converts nothing: a real 3.0 or the text "3" is a Decode error like a null.
DbResult<std::int64_t> persist_value_integer(SqlValue value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value.value)) return *integer;
    return db_fail(DbErrorKind::Decode, "expected INTEGER, found " + sql_value_debug(value));
}

std::string persist_fk_violation_display(const FkViolation& violation) {
    // SQLite reports no row id for tables declared WITHOUT ROWID.
    if (violation.row_id) {
        return fmt::format("foreign key: {} row {} references missing {}", violation.table, *violation.row_id,
                           violation.parent);
    }
    return fmt::format("foreign key: {} row references missing {}", violation.table, violation.parent);
}

}  // namespace vuro::persist
