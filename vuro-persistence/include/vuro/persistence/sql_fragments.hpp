// Fragments the container's statement builders assemble, and the moves of
// values between rows and lists. Every name that goes into a fragment is quoted
// here; values never become text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

// "c = excluded.c" for each column outside the conflict columns, or
// "c = COALESCE(excluded.c, c)" where the keep-flag (by column position) is
// set, so that a new NULL keeps the stored value. Missing flags count as unset.
std::vector<std::string> query_upsert_assignments(std::span<const std::string> columns,
                                                  std::span<const std::string> conflict_columns,
                                                  const std::vector<bool>& keep_flags);

// The quoted column, or "NULL" where the flag (by position) is set.
std::vector<std::string> query_select_list_items(std::span<const std::string> columns,
                                                 const std::vector<bool>& null_flags);

// The columns behind the changed fields, in the order of the changes. A name
// that is no field of the model is skipped: the columns after it still changed.
std::vector<std::string> query_changed_columns(std::span<const std::string_view> changed_fields,
                                               std::span<const std::string_view> field_names,
                                               std::span<const std::string> column_names);

// A copy of the value; Null past the end of the row.
SqlValue query_row_value_at(std::span<const SqlValue> row, std::size_t index);
// The reader's value for each index of [start, end), in order.
std::vector<SqlValue> query_collect_row_values(FnRef<SqlValue(std::size_t)> reader, std::size_t start, std::size_t end);
// The row's values of [start, end); Null at or past its column count.
std::vector<SqlValue> query_row_all_values(const SqlRow& row, std::size_t start, std::size_t end);
std::vector<SqlValue> query_keys_to_sql_values(std::span<const RecordKey> keys);
std::vector<SqlValue> query_sql_values_clone(std::span<const SqlValue> values);

}  // namespace vuro::persist
