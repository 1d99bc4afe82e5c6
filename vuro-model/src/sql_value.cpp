/*
 * Compares one column of two rows; a column beyond a row's end reads as a default-made value.
 */
#include "vuro/model/sql_value.hpp"

namespace vuro {

bool row_values_differ(std::span<const SqlValue> old_row, std::span<const SqlValue> new_row, std::size_t index) {
    static const SqlValue null_value;
    const SqlValue& a = index < old_row.size() ? old_row[index] : null_value;
    const SqlValue& b = index < new_row.size() ? new_row[index] : null_value;
    return !(a == b);
}

}  // namespace vuro
