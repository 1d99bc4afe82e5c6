// What the persistence layer knows of a model: its static declaration (table,
// typed columns with their flags, index groups, default row, declaration
// constant), the relations between tables, and the working forms the table
// sync builds from them (declared columns with foreign keys, planned indexes).
//
// A record type's declaration is derived from its `ModelTraits` field
// descriptors. The declaration constant seeds the table fingerprint stored in
// each file, so it must change with any change of the declared shape and stay
// the same across runs: it is the shape hash, unless `PersistTraits<M>` pins a
// constant that stored files already carry, together with the shape hash it
// was issued for (a changed shape then fails to compile until re-pinned).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/hash.hpp"
#include "vuro/model/model_traits.hpp"
#include "vuro/model/sql_value.hpp"
#include "vuro/persistence/db_error.hpp"

namespace vuro::persist {

enum class ColumnType : std::uint8_t { Integer = 0, Real = 1, Text = 2, Blob = 3 };
std::string_view column_type_sql(ColumnType type);  // "INTEGER", "REAL", "TEXT", "BLOB"

enum class OnDelete : std::uint8_t { SetNull = 0, Cascade = 1, Restrict = 2 };
std::string_view on_delete_sql(OnDelete action);  // "SET NULL", "CASCADE", "RESTRICT"

struct ColumnDeclaration {
    std::string_view name;        // SQL column name (static)
    std::string_view field_name;  // model field (static)
    ColumnType column_type = ColumnType::Integer;
    std::uint8_t not_null = 0;
    std::uint8_t unique = 0;
    std::uint8_t indexed = 0;
};

// A declared foreign key between model tables.
struct RelationDescriptor {
    std::string parent_ref;  // referenced table as SQL text, written after REFERENCES unchanged
    std::string_view child_table;
    std::string_view child_field;
    std::string_view relation_name;
    std::string_view parent_table;
    std::string_view parent_column;
    OnDelete on_delete = OnDelete::SetNull;
};

struct ModelDeclaration {
    std::string_view model_name;
    std::string_view table;
    std::span<const ColumnDeclaration> columns;  // declaration order = row order
    // Multi-column index groups, each a list of column names.
    std::span<const std::span<const std::string_view>> index_groups;
    std::span<const std::span<const std::string_view>> unique_groups;
    std::uint64_t declaration_constant = 0;
    // The row of a record with every field at its default.
    std::vector<SqlValue> (*default_row)() = nullptr;
    // The table's side-table step, run at the end of every apply and on the
    // fingerprint match path; the library's models have none.
    DbStatus (*side_table_step)() = nullptr;
};

inline constexpr std::string_view kKeyColumn = "id";

struct ForeignKey {
    std::string parent_ref;  // inserted unchanged
    std::string_view parent_table;
    std::string_view parent_column;
    OnDelete on_delete = OnDelete::SetNull;
};

struct DeclaredColumn {
    ColumnDeclaration declaration;
    std::uint64_t row_index = 0;
    bool key = false;  // exactly the column named "id"
    std::optional<ForeignKey> foreign_key;

    bool required() const { return key || declaration.not_null != 0; }
};

struct PlannedIndex {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
    friend bool operator==(const PlannedIndex&, const PlannedIndex&) = default;
};

// One per column, in declaration order; a column's foreign key comes from the
// first relation whose child table is this table and whose child field names it.
std::vector<DeclaredColumn> persist_declared_columns(const ModelDeclaration& model,
                                                     std::span<const RelationDescriptor> relations);

// The model's default row value at `row_index`, Null past the end.
SqlValue persist_default_value(std::span<const SqlValue> default_row, std::uint64_t row_index);

// The container's own indexes for the table: declared single-column ones (and
// relation child columns), plain groups, `unique_columns`, unique groups.
std::vector<PlannedIndex> persist_index_plan(const ModelDeclaration& model,
                                             std::span<const RelationDescriptor> relations,
                                             std::span<const std::string> unique_columns);

// Whether the index name starts with "vuro_idx_<table>_" or "vuro_uidx_<table>_".
bool persist_is_own_index(std::string_view index_name, std::string_view table);

// "CREATE [UNIQUE ]INDEX IF NOT EXISTS "name" ON "table"("a", "b")"
std::string persist_create_index_sql(const PlannedIndex& index, std::string_view table);

// 16 lower-case hexadecimal digits, zero-padded.
std::string persist_hex16(std::uint64_t value);

// --- Declarations derived from record types --------------------------------

// Optional per-model settings; see the header comment.
template <class M>
struct PersistTraits {};

template <class M>
concept PinnedDeclaration = requires {
    { PersistTraits<M>::declaration_constant } -> std::convertible_to<std::uint64_t>;
    { PersistTraits<M>::declaration_shape } -> std::convertible_to<std::uint64_t>;
};

namespace detail {

constexpr std::uint64_t fold_text(std::uint64_t h, std::string_view text) {
    h = fnv1a64(text, h, kFnv64FieldMultiplier);
    return fnv1a64(std::string_view("\x1f", 1), h, kFnv64FieldMultiplier);
}

constexpr std::uint64_t fold_byte(std::uint64_t h, std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    return fnv1a64(std::string_view(&c, 1), h, kFnv64FieldMultiplier);
}

}  // namespace detail

template <ModelRecord M>
constexpr std::array<ColumnDeclaration, ModelTraits<M>::fields.size()> model_columns() {
    std::array<ColumnDeclaration, ModelTraits<M>::fields.size()> columns{};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const FieldDescriptor& field = ModelTraits<M>::fields[i];
        columns[i] = {field.column,   field.name,   static_cast<ColumnType>(field.value_type),
                      field.not_null, field.unique, field.indexed};
    }
    return columns;
}

// A stable hash of everything a declaration constant must follow: table,
// column names, field names, types and flags, in order.
template <ModelRecord M>
constexpr std::uint64_t model_declaration_shape() {
    std::uint64_t h = detail::fold_text(kFnv64OffsetBasis, ModelTraits<M>::table);
    for (const ColumnDeclaration& column : model_columns<M>()) {
        h = detail::fold_text(h, column.name);
        h = detail::fold_text(h, column.field_name);
        h = detail::fold_byte(h, static_cast<std::uint8_t>(column.column_type));
        h = detail::fold_byte(h, column.not_null);
        h = detail::fold_byte(h, column.unique);
        h = detail::fold_byte(h, column.indexed);
    }
    return h;
}

template <ModelRecord M>
constexpr std::uint64_t model_declaration_constant() {
    if constexpr (PinnedDeclaration<M>) {
        static_assert(PersistTraits<M>::declaration_shape == model_declaration_shape<M>(),
                      "the model's declared shape changed: its pinned declaration constant no longer describes it");
        return PersistTraits<M>::declaration_constant;
    } else {
        return model_declaration_shape<M>();
    }
}

template <ModelRecord M>
std::vector<SqlValue> model_default_row() {
    return model_row_values(M{});
}

inline DbStatus no_side_table_step() { return {}; }

// The static declaration of a record type's model.
template <ModelRecord M>
const ModelDeclaration& model_declaration() {
    static constexpr auto columns = model_columns<M>();
    static const ModelDeclaration declaration{
        ModelTraits<M>::table, ModelTraits<M>::table, columns, {}, {}, model_declaration_constant<M>(),
        &model_default_row<M>, &no_side_table_step,
    };
    return declaration;
}

}  // namespace vuro::persist
