/*
 * Turns result rows into C++ values for query callbacks: the readers copy whole rows, gather keys
 * from column 0, or fill one slot owned by the caller. A value of an unexpected type is no error
 * here; each reader settles it in its own way, by an empty, zero, skipped or unchanged result.
 */
#include "vuro/persistence/row_readers.hpp"

#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

std::string row_text(const SqlRow& row, std::size_t index) {
    SqlValue value = row.get(index);
    if (auto* text = std::get_if<std::string>(&value.value)) return std::move(*text);
    return {};
}

std::optional<std::int64_t> row_integer(const SqlRow& row, std::size_t index) {
    const SqlValue value = row.get(index);
    if (const auto* integer = std::get_if<std::int64_t>(&value.value)) return *integer;
    return std::nullopt;
}

// Copies the values, because the connection reuses its row buffer for the next row.
void collect_rows(const SqlRow& row, std::vector<std::vector<SqlValue>>& rows) {
    rows.emplace_back(row.values().begin(), row.values().end());
}

// Skips a row whose first column cannot be a key, such as NULL, a real or a negative integer.
void collect_keys(const SqlRow& row, std::vector<RecordKey>& keys) {
    if (auto key = persist_sql_value_to_key(row.get(0))) keys.push_back(*key);
}

void collect_matching_ids(const SqlRow& row, std::span<const std::string> columns, RowFilter accepts,
                          std::vector<RecordKey>& keys) {
    auto key = persist_sql_value_to_key(row.get(0));
    if (key && accepts(*key, columns, row.values())) keys.push_back(*key);
}

// Leaves the slot as it was for a non-integer, unlike optional_real, which clears it.
void optional_integer(const SqlRow& row, std::optional<std::int64_t>& slot) {
    if (auto integer = row_integer(row, 0)) slot = *integer;
}

void integer_or_zero(const SqlRow& row, std::int32_t& slot) {
    const auto integer = row_integer(row, 0);
    // Keeps the low 32 bits: 3000000000 is stored as -1294967296, and a cast back to unsigned
    // restores it.
    slot = integer ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*integer)) : 0;
}

void optional_real(const SqlRow& row, std::optional<double>& slot) {
    const SqlValue value = row.get(0);
    if (const auto* integer = std::get_if<std::int64_t>(&value.value)) {
        slot = static_cast<double>(*integer);
    } else if (const auto* real = std::get_if<double>(&value.value)) {
        slot = *real;
    } else {
        slot.reset();
    }
}

void optional_text(const SqlRow& row, std::optional<std::string>& slot) {
    SqlValue value = row.get(0);
    if (auto* text = std::get_if<std::string>(&value.value)) slot = std::move(*text);
}

void row_exists(const SqlRow&, bool& slot) { slot = true; }

void flag_reader(const SqlRow& row, bool& slot) {
    const auto integer = row_integer(row, 0);
    slot = integer && *integer != 0;
}

}  // namespace vuro::persist
