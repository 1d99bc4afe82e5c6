// SQL values as the persistence layer shows, compares and copies them, and
// the two conversions between record keys and values. `SqlValue` itself is
// the record store's; equality is its value equality (a NaN equals nothing,
// 0.0 equals -0.0, Text never equals Blob).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vuro/model/record_key.hpp"
#include "vuro/model/sql_value.hpp"

namespace vuro::persist {

// Null, Int(5), Real(1.5), Text("escaped"), Blob([1, 2, 3]).
std::string sql_value_debug(const SqlValue& value);

// Element-wise value equality of two lists; lists of other lengths differ.
bool persist_sql_values_equal(std::span<const SqlValue> a, std::span<const SqlValue> b);
std::vector<SqlValue> persist_sql_values_clone(std::span<const SqlValue> values);

// A plain key as Int, an interned 128-bit id as a 16-byte big-endian Blob, a
// shared text as Text; a static text or an unknown interned key as Null.
SqlValue persist_key_to_sql_value(RecordKey key);
// Int of 0 or more, Text (interned as a shared text) or a 16-byte Blob
// (interned as an id); nothing for any other value.
std::optional<RecordKey> persist_sql_value_to_key(const SqlValue& value);

}  // namespace vuro::persist
