// Deciding a filter on one row in memory, with SQL's three-valued logic, for
// the rows a connection without `vuro_fold` cannot decide; and the total
// order and the equality of SQL values that `In`, `NotIn` and `IdIn` rely on.
// Related, Sql and Matches nodes are not decided here and read as True.
#pragma once

#include <compare>
#include <optional>
#include <span>
#include <string_view>

#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/query_filter.hpp"

namespace vuro::persist {

enum class TruthValue : std::uint8_t { False, True, Unknown };

// A column's value in the row, or none (read as Null).
using RowGetter = FnRef<std::optional<SqlValue>(std::string_view column)>;

TruthValue filter_eval_row(const FilterExpr& filter, RecordKey key, RowGetter row);

// Null < numbers (Int and Real compared as doubles, IEEE total order) < Text < Blob (bytewise).
std::strong_ordering sql_value_cmp(const SqlValue& a, const SqlValue& b);
// Same kind and same value; a NaN equals nothing, Int 1 never equals Real 1.0.
bool sql_value_equals(const SqlValue& a, const SqlValue& b);
bool sql_value_differs(const SqlValue& a, const SqlValue& b);
bool sql_values_sorted_contains(std::span<const SqlValue> sorted, const SqlValue& value);

}  // namespace vuro::persist
