// The value of one column of a record's row: what stores hand to the
// persistence layer and what the bulk upsert compares. Value equality: equal
// tags, then Null always, Int by value, Real by IEEE equality (a NaN equals
// nothing, 0.0 equals -0.0), Text and Blob by length and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vuro {

enum class SqlValueKind : std::uint8_t { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };

struct SqlValue {
    // Alternatives in tag order.
    std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>> value;

    static SqlValue null() { return {}; }
    static SqlValue integer(std::int64_t v) { return {v}; }
    static SqlValue real(double v) { return {v}; }
    static SqlValue text(std::string v) { return {std::move(v)}; }
    static SqlValue blob(std::vector<std::uint8_t> v) { return {std::move(v)}; }

    SqlValueKind kind() const { return static_cast<SqlValueKind>(value.index()); }
    friend bool operator==(const SqlValue&, const SqlValue&) = default;
};

// Whether the values at `index` of two rows differ; past a row's end reads as Null.
bool row_values_differ(std::span<const SqlValue> old_row, std::span<const SqlValue> new_row, std::size_t index);

}  // namespace vuro
