// Row readers: what a caller hands to a query, per row, to fill a slot it
// owns. Readers never fail: a value of another type than expected reads as
// the default (empty text, 0, false) or leaves the slot as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vuro/model/record_key.hpp"
#include "vuro/persistence/connection.hpp"

namespace vuro::persist {

// Every column of the row, appended as one list.
void collect_rows(const SqlRow& row, std::vector<std::vector<SqlValue>>& rows);
// Column 0 as a record key, appended when it is one.
void collect_keys(const SqlRow& row, std::vector<RecordKey>& keys);
// Whether a filter accepts a row: the key, the column names that came with
// the statement, and the row's values (the key first, column i at i + 1).
using RowFilter = FnRef<bool(RecordKey, std::span<const std::string>, std::span<const SqlValue>)>;
// Column 0 as a record key, appended when it is one and `accepts` takes the row.
void collect_matching_ids(const SqlRow& row, std::span<const std::string> columns, RowFilter accepts,
                          std::vector<RecordKey>& keys);
// Column 0 when it is Int; otherwise the slot stays.
void optional_integer(const SqlRow& row, std::optional<std::int64_t>& slot);
// The low 32 bits of column 0 when it is Int, else 0.
void integer_or_zero(const SqlRow& row, std::int32_t& slot);
// Column 0 as a double from Int or Real; absent otherwise.
void optional_real(const SqlRow& row, std::optional<double>& slot);
// Column 0 when it is Text; otherwise the slot stays.
void optional_text(const SqlRow& row, std::optional<std::string>& slot);
void row_exists(const SqlRow& row, bool& slot);
// Whether column 0 is a non-zero Int.
void flag_reader(const SqlRow& row, bool& slot);

// The text of a column when it is Text, the empty text otherwise.
std::string row_text(const SqlRow& row, std::size_t index);
// The integer of a column when it is Int.
std::optional<std::int64_t> row_integer(const SqlRow& row, std::size_t index);

}  // namespace vuro::persist
