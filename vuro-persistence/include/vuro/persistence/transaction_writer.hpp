// Writing a change set: the changed records' current rows are read from the
// in-memory stores, like writes are merged (upserts of one store into
// multi-row statements, equal updates and all deletes of one store into
// IN-list statements, each at most 900 bound parameters), and everything runs
// in one transaction: rewrites first, then inserts and updates in the order
// of their first change, then deletes. A failure rolls the whole transaction
// back and answers the first error; the change set is only read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_binding.hpp"

namespace vuro::persist {

class ModelContainer;

struct WriteStatement {
    std::string sql;
    std::vector<SqlValue> params;  // in placeholder order
    friend bool operator==(const WriteStatement&, const WriteStatement&) = default;
};

inline constexpr std::size_t kMaxBoundParameters = 900;

// Writes the changes; answers the statements that ran, in order. With the
// container's outer-transaction flag set the caller's transaction is used
// and neither BEGIN, COMMIT nor ROLLBACK is issued.
DbResult<std::vector<WriteStatement>> persist_write_changes(ModelContainer& container, const ChangeSet& changes);

// INSERT INTO t (cols) VALUES (?, ...), ... ON CONFLICT(keys) DO UPDATE SET ...
std::string persist_upsert_sql(const ModelBinding& binding, std::size_t rows);

// The grouping fingerprint of a list of values: FNV-1a with the field
// multiplier over each value's tag byte and payload bytes.
std::uint64_t persist_values_fingerprint(std::span<const SqlValue> values);

}  // namespace vuro::persist
