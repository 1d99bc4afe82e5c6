// Keeping a store in step with its table. The bulk upsert makes the store hold
// exactly a complete reading of the table and reports every difference, record
// by record, as it applies it: new records appended (Insert pairs), changed
// records rewritten in place (one Update per changed field), missing records
// removed (Remove pairs). The silent batch operations (put all, remove keys,
// clear) change the records without change records or wake-ups.
//
// The upsert holds the lock only inside single steps, never across records,
// and compares column values under a shared read before it writes, so an
// unchanged table costs one read and one comparison per record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vuro/model/store_mutation.hpp"

namespace vuro {

inline constexpr std::string_view kExternalLabel = "external";

template <class M>
struct BulkUpsert {
    std::vector<M> batch;             // the complete reading, in read order (consumed)
    std::vector<RecordKey> snapshot;  // the store's keys when the caller took them (consumed)
    RecordStore<M> store;
    bool changed = false;  // set when anything was inserted, rewritten or removed
    std::unordered_set<RecordKey> batch_keys;
};

namespace detail {

// The changed columns' names, in field order, or none when the key is gone.
template <ModelRecord M>
std::optional<std::vector<std::string_view>> changed_columns(const RecordStore<M>& store, const M& incoming,
                                                             RecordKey key) {
    std::vector<SqlValue> stored;
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        auto position = store_lookup(*contents, key);
        if (!position) return std::nullopt;
        stored = model_row_values(contents->records[*position]);
    }
    const std::vector<SqlValue> fresh = model_row_values(incoming);
    std::vector<std::string_view> changed;
    const auto& fields = ModelTraits<M>::fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (row_values_differ(stored, fresh, i)) changed.push_back(fields[i].column);
    }
    return changed;
}

template <ModelRecord M>
void rewrite_record(const RecordStore<M>& store, M incoming, RecordKey key, std::span<const std::string_view> columns) {
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        auto position = store_lookup(*contents, key);
        if (!position) return;  // removed since the comparison
        contents->records[*position] = std::move(incoming);
    }
    store.shared->revision.fetch_add(1);
    const RecordSlot record_slot = store_record_signal_slot({store.store_slot, key});
    for (std::string_view column : columns) {
        const std::uint64_t field_id = store_field_id(column);
        const std::uint64_t path[] = {store.store_id, key, field_id};
        store_emit_change({record_slot, field_id}, path, column, ChangeKind::Update, {}, {});
    }
}

}  // namespace detail

// Reconciles `args.store` with `args.batch` under `origin` (static text; the
// persistence layer passes "database"). Records already stored keep their
// positions; new ones are appended in batch order; snapshot keys missing from
// the batch are removed in snapshot order.
template <ModelRecord M>
void store_bulk_upsert(std::string_view origin, BulkUpsert<M>& args) {
    store_with_origin(origin, [&] {
        std::vector<M> batch = std::move(args.batch);
        std::vector<RecordKey> snapshot = std::move(args.snapshot);
        const RecordStore<M>& store = args.store;
        for (M& record : batch) {
            const RecordKey key = model_record_key(record);
            auto columns = detail::changed_columns(store, record, key);
            if (!columns) {
                args.changed = true;
                store_insert(store, kExternalLabel, ChangeKind::Insert, key, std::move(record));
                continue;
            }
            if (columns->empty()) continue;
            args.changed = true;
            detail::rewrite_record(store, std::move(record), key, *columns);
        }
        for (RecordKey key : snapshot) {
            if (args.batch_keys.contains(key)) continue;
            args.changed = true;
            store_remove(store, kExternalLabel, ChangeKind::Remove, key);
        }
    });
}

// Writes a batch as loaded state: a present key is replaced in place, any
// other record appended. Silent; the revision rises by one, also for nothing.
template <ModelRecord M>
void store_put_all(const RecordStore<M>& store, std::vector<M> batch) {
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        for (M& record : batch) {
            const RecordKey key = model_record_key(record);
            if (auto position = store_lookup(*contents, key)) {
                contents->records[*position] = std::move(record);
                continue;
            }
            contents->id_index.insert_or_assign(key, contents->records.size());
            contents->records.push_back(std::move(record));
        }
    }
    store.shared->revision.fetch_add(1);
}

// Removes every record whose key is listed, in one pass; answers how many.
// Silent; the revision rises only when something was removed.
template <ModelRecord M>
std::uint64_t store_remove_keys(const RecordStore<M>& store, std::span<const RecordKey> keys) {
    if (keys.empty()) return 0;
    const std::unordered_set<RecordKey> doomed(keys.begin(), keys.end());
    std::uint64_t removed;
    {
        auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
        const std::uint64_t before = contents->records.size();
        contents->index_stale = true;
        std::erase_if(contents->records, [&](const M& r) { return doomed.contains(model_record_key(r)); });
        store_rebuild_index(*contents);
        removed = before - contents->records.size();
    }
    if (removed > 0) store.shared->revision.fetch_add(1);
    return removed;
}

// Empties the store, also a poisoned one (which stays poisoned). Silent; the
// revision does not move.
template <ModelRecord M>
void store_clear(const RecordStore<M>& store) {
    StoreContents<M> old = store_contents_new<M>({});
    {
        auto contents = store.shared->lock.lock_ignoring_poison();
        std::swap(*contents, old);
    }
    // `old` releases the former records here, after the lock.
}

}  // namespace vuro
