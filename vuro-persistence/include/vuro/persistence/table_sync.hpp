// Bringing one model's table in line with its declaration when a container
// opens. A stored fingerprint equal to the declaration's (and a table that is
// really there) costs one query and an empty transaction; otherwise the
// table's shape is read from the file and compared column by column and
// index by index, and the sync creates the table, changes it in place,
// rebuilds it by copying its rows, or refuses to open rather than guess. The
// change and its new fingerprint commit together or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/model/store_bulk.hpp"
#include "vuro/persistence/file_table.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/sql_text.hpp"

namespace vuro::persist {

struct InPlaceChange {
    std::vector<std::uint64_t> add_columns;   // row indexes of declared columns the file lacks
    std::vector<std::string> drop_columns;    // file columns no declaration names
    std::vector<std::string> drop_indexes;    // own indexes the plan no longer wants
    std::vector<std::string> unique_columns;  // declared columns that need the own unique index
    friend bool operator==(const InPlaceChange&, const InPlaceChange&) = default;
};
struct RebuildChange {
    friend bool operator==(RebuildChange, RebuildChange) = default;
};

struct TableChange {
    std::variant<InPlaceChange, RebuildChange> plan;
    std::optional<FileTable> file_table;  // none: the table is not in the file
};

// The declaration constant with the table's relations folded in, as 16 hex digits.
std::string persist_table_fingerprint(const ModelDeclaration& model, std::span<const RelationDescriptor> relations);

DbResult<FileTable> persist_read_file_table(ModelContainer& container, const TableRef& table);
DbResult<bool> persist_table_exists(ModelContainer& container, std::string_view table);
DbResult<bool> persist_foreign_keys_enabled(ModelContainer& container);

// The decision procedure: what to do with a table that exists in the file,
// or the Schema refusal that names the column it cannot deal with.
DbResult<TableChange> persist_plan_table_change(const ModelDeclaration& model,
                                                std::span<const RelationDescriptor> relations, FileTable file);

// Syncs the model's table with the file (everything but registering the model).
DbStatus persist_sync_table_file(ModelContainer& container, const ModelDeclaration& model);

// Enters a new, empty store of M and its binding in the container.
template <ModelRecord M>
void persist_register_model(ModelContainer& container, const ModelDeclaration& model) {
    RecordStore<M> store = store_new(store_contents_new<M>({}));
    ModelBinding binding = persist_model_binding<M>(model, store);
    std::optional<ModelBinding> replaced_binding;
    {
        auto bindings = container.bindings.borrow_mut();
        auto [entry, inserted] = bindings->try_emplace(store.store_id, binding);
        if (!inserted) replaced_binding = std::exchange(entry->second, std::move(binding));
    }
    AnyBox replaced_store;
    {
        auto stores = container.stores.borrow_mut();
        AnyBox& slot = (*stores)[TypeKey::of<M>()];
        replaced_store = std::exchange(slot, AnyBox(std::move(store)));
    }
}

// The table sync of model M: a model already held only has its store emptied.
template <ModelRecord M>
DbStatus persist_sync_table(ModelContainer& container) {
    if (auto held = persist_find_store<M>(container)) {
        const std::vector<RecordKey> keys = store_snapshot(*held);
        store_remove_keys(*held, keys);
        return {};
    }
    const ModelDeclaration& model = model_declaration<M>();
    if (auto synced = persist_sync_table_file(container, model); !synced) return synced;
    persist_register_model<M>(container, model);
    return {};
}

// Appends model M to the schema: its table sync, and an after-sync step that does nothing.
template <ModelRecord M>
StoreSchema persist_schema_add_model(StoreSchema schema) {
    schema.table_syncs.emplace_back([](ModelContainer& container) { return persist_sync_table<M>(container); });
    schema.after_syncs.emplace_back([](ModelContainer&) { return DbStatus{}; });
    return schema;
}

}  // namespace vuro::persist
