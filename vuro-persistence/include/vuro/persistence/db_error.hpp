// The one error of the persistence layer: a kind that callers test and a
// message that ends up in views. Nothing here throws; failures travel as
// `DbResult` values, and a caller that adds context builds a new error whose
// message embeds the inner error's display text.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/model/sql_value.hpp"

namespace vuro::persist {

// The numbers are the stored byte of each kind.
enum class DbErrorKind : std::uint8_t {
    Closed = 0,
    Busy = 1,
    Cancelled = 2,
    Panicked = 3,
    CommittedRefreshFailed = 4,
    Driver = 5,
    Schema = 6,
    BadKey = 7,  // reserved: no operation produces it
    Decode = 8,
    Unsupported = 9,
    Deny = 10,
};

// The kind's name, e.g. "CommittedRefreshFailed".
std::string_view db_error_kind_name(DbErrorKind kind);

struct DbError {
    DbErrorKind kind = DbErrorKind::Driver;
    std::string message;

    // "Kind: message"; what `error_text` shows and what wrappers embed.
    std::string display() const;
    // DbError { kind: Kind, message: "escaped message" }
    std::string debug() const;

    friend bool operator==(const DbError&, const DbError&) = default;
};

template <class T>
using DbResult = std::expected<T, DbError>;
using DbStatus = std::expected<void, DbError>;

inline std::unexpected<DbError> db_fail(DbErrorKind kind, std::string message) {
    return std::unexpected(DbError{kind, std::move(message)});
}

// The integer of an Int value; anything else is a Decode error naming the value.
DbResult<std::int64_t> persist_value_integer(SqlValue value);

// One row of "PRAGMA foreign_key_check".
struct FkViolation {
    std::string table;
    std::optional<std::int64_t> row_id;
    std::string parent;
    std::int64_t fk_id = 0;
};

// "foreign key: T row R references missing P" (or without R when absent).
std::string persist_fk_violation_display(const FkViolation& violation);

}  // namespace vuro::persist
