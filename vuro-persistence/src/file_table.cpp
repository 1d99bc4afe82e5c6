#include "vuro/persistence/file_table.hpp"

#include "vuro/persistence/row_readers.hpp"

namespace vuro::persist {

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

void table_info_reader(const SqlRow& row, std::vector<FileColumn>& columns) {
    const auto not_null = row_integer(row, 3);
    // SQLite gives the column's place in the primary key, counted from 1, so any nonzero value
    // marks a key column.
    const auto primary_key = row_integer(row, 5);
    columns.push_back({row_text(row, 1), ascii_upper(row_text(row, 2)), std::nullopt, not_null && *not_null != 0,
                       primary_key && *primary_key != 0});
}

// Needs the columns from table_info_reader first: it only completes an existing entry and ignores
// a name it cannot find.
void foreign_key_list_reader(const SqlRow& row, std::vector<FileColumn>& columns) {
    const std::string from = row_text(row, 3);
    for (FileColumn& column : columns) {
        if (column.name != from) continue;
        column.foreign_key = FileForeignKey{row_text(row, 2), row_text(row, 4), ascii_upper(row_text(row, 6))};
        return;
    }
}

void index_list_reader(const SqlRow& row, std::vector<FileIndex>& indexes) {
    const auto unique = row_integer(row, 2);
    indexes.push_back({row_text(row, 1), row_text(row, 3), {}, unique && *unique != 0});
}

void index_info_reader(const SqlRow& row, std::vector<std::pair<std::int64_t, std::string>>& entries) {
    entries.emplace_back(row_integer(row, 0).value_or(0), row_text(row, 2));
}

}  // namespace vuro::persist
