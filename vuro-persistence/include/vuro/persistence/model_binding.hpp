// A model's binding: how the container reaches one model's table and record
// store without knowing its record type. The container keeps one per model,
// keyed by the store id; every record-store operation holds its own handle to
// the store. Also here: the row codec of a record type and the key conditions
// that select rows by record key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vuro/base/callables.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/model/record_store.hpp"
#include "vuro/model/store_bulk.hpp"
#include "vuro/model/store_undo.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/link_cache.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/sql_text.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

using Row = std::vector<SqlValue>;
using KeyedRows = std::vector<std::pair<RecordKey, Row>>;

// A WHERE condition and its parameters, in placeholder order.
struct KeyCondition {
    std::string text;
    std::vector<SqlValue> params;
};

// A model's full-text side table, "<table>_fts", and the column through
// which it names a row ("rowid" when none is declared).
struct TextSearchDescription {
    std::optional<std::string> key_column;
};

// A model's geometry side table, "<table>_geo", over two columns.
struct GeoIndexDescription {
    std::string latitude_column;
    std::string longitude_column;
};

using CachedLink = std::pair<LinkCacheKey, std::shared_ptr<const LinkCacheEntry>>;

// The label of rows applied from the file: never recorded as pending writes.
inline constexpr std::string_view kDatabaseLabel = "database";

struct ModelBinding {
    std::vector<std::string> key_columns;
    std::vector<std::string> columns;           // table order
    std::vector<std::string_view> field_names;  // one per column
    std::vector<std::string> change_names;      // names change lists use, one per column
    std::vector<bool> keep_on_null;             // one per column
    std::optional<TextSearchDescription> text_search;
    std::optional<GeoIndexDescription> geo_index;
    std::string_view model_name;
    std::string_view table_name;
    std::optional<std::string_view> schema_name;  // none: the main database
    std::string_view row_identity_column = "rowid";

    SharedFn<KeyCondition(RecordKey)> key_condition;
    // Link-cache entries to keep after a write of these keys; only bindings
    // with keep-on-null columns are asked.
    SharedFn<std::vector<CachedLink>(std::span<const RecordKey>)> cached_links;
    SharedFn<std::optional<Row>(RecordKey)> row_of;
    SharedFn<KeyedRows()> all_rows;
    SharedFn<std::vector<RecordKey>()> all_keys;
    SharedFn<std::uint64_t()> count;
    SharedFn<std::optional<std::uint64_t>(RecordKey)> position_of;
    // Decodes and merges rows as loaded state; answers their keys.
    SharedFn<DbResult<std::vector<RecordKey>>(std::span<const Row>)> cache_rows;
    // Makes the store hold exactly these rows; answers whether it changed.
    SharedFn<DbResult<bool>(std::span<const Row>)> replace_from_rows;
    // Drops up to `most` of the records, in order, passing over those a
    // reader tracks or the keep set holds; answers how many went.
    SharedFn<std::uint64_t(std::span<const RecordKey>, std::uint64_t most)> evict;
    SharedFn<void()> clear_store;
    SharedFn<void(UndoHistory&)> attach_undo;
};

using ModelBindings = std::unordered_map<std::uint64_t, ModelBinding>;

// The table as statements name it: quoted, qualified by the schema when set.
std::string persist_binding_table(const ModelBinding& binding);
// "<first key column> = ?" with the key as its one parameter.
KeyCondition persist_key_condition(std::string_view key_column, RecordKey key);
// "<key column> IN (?, ?, ...)" over the binding's first key column.
KeyCondition key_in_list_condition(const ModelBinding& binding, std::span<const RecordKey> keys);
// "(<condition>) OR (<condition>) ..." from the binding's key condition.
KeyCondition key_or_condition(const ModelBinding& binding, std::span<const RecordKey> keys);
// The IN form for a single key column, the OR form otherwise.
KeyCondition persist_key_predicate(const ModelBinding& binding, std::span<const RecordKey> keys);
// The select list that loads rows: quoted columns, NULL for keep-on-null ones.
std::string persist_select_list(const ModelBinding& binding);

// --- Row codec ---------------------------------------------------------------

// Column i by index for each field in column order: Null gives the field's
// default, Int an integer field (not negative for an unsigned one, such as the
// id), Text a text field; anything else fails.
template <ModelRecord M>
DbResult<M> model_row_decode(const SqlRow& row) {
    M record{};
    std::optional<DbError> failure;
    std::size_t index = 0;
    model_for_each_field<M>([&](const FieldDescriptor& field, auto member) {
        const SqlValue value = row.get(index++);
        if (failure || value.kind() == SqlValueKind::Null) return;
        using T = member_value_t<M, decltype(member)>;
        if constexpr (std::same_as<T, std::string>) {
            auto text = persist_value_text(value);
            if (!text) {
                failure = std::move(text.error());
                return;
            }
            record.*member = std::move(*text);
        } else {
            auto integer = persist_value_integer(value);
            if (!integer) {
                failure = std::move(integer.error());
                return;
            }
            // A negative stored id would wrap to a bogus record key (one
            // even names the whole store), so such a row is refused.
            if constexpr (std::is_unsigned_v<T>) {
                if (*integer < 0) {
                    failure = DbError{DbErrorKind::Decode,
                                      fmt::format("negative {}: {}", field.name, sql_value_debug(value))};
                    return;
                }
            }
            record.*member = static_cast<T>(*integer);
        }
    });
    if (failure) return std::unexpected(std::move(*failure));
    return record;
}

template <ModelRecord M>
DbResult<std::vector<M>> model_rows_decode(std::span<const Row> rows) {
    std::vector<M> records;
    records.reserve(rows.size());
    for (const Row& row : rows) {
        auto record = model_row_decode<M>(SqlRow(row));
        if (!record) return propagate_error(record);
        records.push_back(std::move(*record));
    }
    return records;
}

// --- Binding of a record type ------------------------------------------------

template <ModelRecord M>
ModelBinding persist_model_binding(const ModelDeclaration& model, RecordStore<M> store) {
    ModelBinding binding;
    binding.key_columns = {std::string(kKeyColumn)};
    for (const ColumnDeclaration& column : model.columns) {
        binding.columns.emplace_back(column.name);
        binding.field_names.push_back(column.field_name);
        binding.change_names.emplace_back(column.field_name);
    }
    binding.keep_on_null.assign(model.columns.size(), false);
    binding.model_name = model.model_name;
    binding.table_name = model.table;
    const std::string key_column = binding.key_columns.front();
    binding.key_condition = [key_column](RecordKey key) { return persist_key_condition(key_column, key); };
    binding.cached_links = [](std::span<const RecordKey>) { return std::vector<CachedLink>{}; };
    binding.row_of = [store](RecordKey key) { return store_row(store, key); };
    binding.all_rows = [store] { return store_rows(store); };
    binding.all_keys = [store] { return store_snapshot(store); };
    binding.count = [store] { return store_len(store); };
    binding.position_of = [store](RecordKey key) { return store_position_of(store, key); };
    binding.cache_rows = [store](std::span<const Row> rows) -> DbResult<std::vector<RecordKey>> {
        auto records = model_rows_decode<M>(rows);
        if (!records) return propagate_error(records);
        std::vector<RecordKey> keys;
        keys.reserve(records->size());
        for (const M& record : *records) keys.push_back(model_record_key(record));
        store_put_all(store, std::move(*records));
        return keys;
    };
    binding.replace_from_rows = [store](std::span<const Row> rows) -> DbResult<bool> {
        auto records = model_rows_decode<M>(rows);
        if (!records) return propagate_error(records);
        BulkUpsert<M> upsert{{}, store_snapshot(store), store, false, {}};
        for (const M& record : *records) upsert.batch_keys.insert(model_record_key(record));
        upsert.batch = std::move(*records);
        store_bulk_upsert(kDatabaseLabel, upsert);
        return upsert.changed;
    };
    binding.evict = [store](std::span<const RecordKey> keys, std::uint64_t most) -> std::uint64_t {
        std::vector<RecordKey> unheld;
        for (RecordKey key : keys) {
            if (unheld.size() >= most) break;
            const RecordSlotKey record{store.store_slot, key};
            if (!store_record_pinned(record) && !store_record_slot_in_use(record)) unheld.push_back(key);
        }
        return store_remove_keys(store, unheld);
    };
    binding.clear_store = [store] { store_clear(store); };
    binding.attach_undo = [store](UndoHistory& history) { store_register_undo(history, store); };
    return binding;
}

}  // namespace vuro::persist
