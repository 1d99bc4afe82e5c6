// A table's shape as the file reports it through the table_info,
// foreign_key_list, index_list and index_info pragmas, and the row readers
// that build it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/persistence/connection.hpp"

namespace vuro::persist {

struct FileForeignKey {
    std::string parent_table;
    std::string parent_column;
    std::string on_delete;  // ASCII upper case
    friend bool operator==(const FileForeignKey&, const FileForeignKey&) = default;
};

struct FileColumn {
    std::string name;
    std::string declared_type;  // ASCII upper case
    std::optional<FileForeignKey> foreign_key;
    bool not_null = false;
    bool primary_key = false;
};

struct FileIndex {
    std::string name;
    std::string origin;  // "c" CREATE INDEX, "u" UNIQUE constraint, "pk" primary key
    std::vector<std::string> columns;
    bool unique = false;
};

struct FileTable {
    std::vector<FileColumn> columns;
    std::vector<FileIndex> indexes;
};

// Letters a to z upper-cased; every other byte unchanged.
std::string ascii_upper(std::string_view text);

void table_info_reader(const SqlRow& row, std::vector<FileColumn>& columns);
// Sets the foreign key of the column its "from" names; other rows are ignored.
void foreign_key_list_reader(const SqlRow& row, std::vector<FileColumn>& columns);
void index_list_reader(const SqlRow& row, std::vector<FileIndex>& indexes);
// (sequence number, column name)
void index_info_reader(const SqlRow& row, std::vector<std::pair<std::int64_t, std::string>>& entries);

}  // namespace vuro::persist
