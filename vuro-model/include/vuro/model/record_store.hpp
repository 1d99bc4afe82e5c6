// A record store keeps every record of one record type in memory, in
// insertion order, with an index from record key to position. `RecordStore<M>`
// is a small copyable handle; all copies share one `StoreShared<M>` block, so
// closures, worker jobs and other threads may keep copies and any thread may
// read. The block outlives every handle that names it.
//
// Invariant while `index_stale` is false: `id_index` maps the key of every
// record to its position, the last position winning for a repeated key, and
// no entry points outside `records`. Reads still treat such an entry as absent.
//
// Every read and write takes the block's lock. A holder that stopped while
// holding it poisons the store for good: every later read and write stops with
// "store poisoned" (clearing proceeds). Reads never touch the model registry.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vuro/base/poison_mutex.hpp"
#include "vuro/model/model_registry.hpp"
#include "vuro/model/model_traits.hpp"

namespace vuro {

inline constexpr const char* kStorePoisoned = "store poisoned";

// Randomly seeded per index, so ids read from outside cannot aim at collisions.
struct IdIndexHash {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
    std::size_t operator()(RecordKey key) const;
};
using IdIndex = std::unordered_map<RecordKey, std::uint64_t, IdIndexHash>;

// An empty index with a fresh seed.
IdIndex store_id_index_new();

// A process-wide counter: 1, 2, 3, ... in creation order; 0 is never a store id.
std::uint64_t store_next_store_id();

template <class M>
struct StoreContents {
    std::vector<M> records;
    IdIndex id_index;
    bool index_stale = false;
};

template <class M>
struct StoreShared {
    explicit StoreShared(StoreContents<M> contents) : lock(std::move(contents)) {}
    PoisonMutex<StoreContents<M>> lock;
    // Raised by one, outside the lock, after changes; read without the lock.
    std::atomic<std::uint64_t> revision{0};
};

template <class M>
struct RecordStore {
    std::shared_ptr<StoreShared<M>> shared;
    RecordSlot store_slot;       // in the registry of the thread that created the store
    std::uint64_t store_id = 0;  // first element of every change path of the store

    friend bool operator==(const RecordStore& a, const RecordStore& b) { return a.shared == b.shared; }
};

template <ModelRecord M>
void store_rebuild_index(StoreContents<M>& contents) {
    contents.id_index.clear();  // keeps its buckets
    for (std::uint64_t p = 0; p < contents.records.size(); ++p) {
        contents.id_index.insert_or_assign(model_record_key(contents.records[p]), p);
    }
    contents.index_stale = false;
}

// The key's position through the index; an entry past the end reads as absent.
template <ModelRecord M>
std::optional<std::uint64_t> store_lookup(const StoreContents<M>& contents, RecordKey key) {
    auto found = contents.id_index.find(key);
    if (found == contents.id_index.end() || found->second >= contents.records.size()) return std::nullopt;
    return found->second;
}

template <ModelRecord M>
StoreContents<M> store_contents_new(std::vector<M> records) {
    StoreContents<M> contents{std::move(records), store_id_index_new(), false};
    store_rebuild_index(contents);
    return contents;
}

// A new store with its id and its slot in the calling thread's registry.
template <ModelRecord M>
RecordStore<M> store_new(StoreContents<M> contents) {
    auto shared = std::make_shared<StoreShared<M>>(std::move(contents));
    const std::uint64_t id = store_next_store_id();
    const RecordSlot slot = store_record_signal_slot({RecordSlot::null(), id});
    store_mark_store_slot(slot.index);
    return {std::move(shared), slot, id};
}

template <ModelRecord M>
std::optional<std::vector<SqlValue>> store_row(const RecordStore<M>& store, RecordKey key) {
    auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
    auto position = store_lookup(*contents, key);
    if (!position) return std::nullopt;
    return model_row_values(contents->records[*position]);
}

template <ModelRecord M>
std::vector<std::pair<RecordKey, std::vector<SqlValue>>> store_rows(const RecordStore<M>& store) {
    auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
    std::vector<std::pair<RecordKey, std::vector<SqlValue>>> rows;
    rows.reserve(contents->records.size());
    for (const M& record : contents->records) rows.emplace_back(model_record_key(record), model_row_values(record));
    return rows;
}

// The keys of all records, in store order.
template <ModelRecord M>
std::vector<RecordKey> store_snapshot(const RecordStore<M>& store) {
    auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
    std::vector<RecordKey> keys;
    keys.reserve(contents->records.size());
    for (const M& record : contents->records) keys.push_back(model_record_key(record));
    return keys;
}

template <ModelRecord M>
std::optional<std::uint64_t> store_position_of(const RecordStore<M>& store, RecordKey key) {
    auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
    return store_lookup(*contents, key);
}

template <ModelRecord M>
std::uint64_t store_len(const RecordStore<M>& store) {
    auto contents = store.shared->lock.lock_or_panic(kStorePoisoned);
    return contents->records.size();
}

template <ModelRecord M>
std::uint64_t store_revision(const RecordStore<M>& store) {
    return store.shared->revision.load();
}

// Removes the record mapped to `key` from contents whose lock the caller
// holds exclusively; the others keep their order and the index is rebuilt.
template <ModelRecord M>
std::optional<M> store_remove_by_key(StoreContents<M>& contents, RecordKey key) {
    auto found = contents.id_index.find(key);
    // An entry past the end cannot occur while the index invariant holds; it reads as absent.
    if (found == contents.id_index.end() || found->second >= contents.records.size()) return std::nullopt;
    const std::uint64_t position = found->second;
    contents.id_index.erase(found);
    M removed = std::move(contents.records[position]);
    contents.records.erase(contents.records.begin() + static_cast<std::ptrdiff_t>(position));
    store_rebuild_index(contents);
    return removed;
}

// Runs `body` with the calling thread's origin set to `origin` (static text);
// the earlier origin is put back afterwards, also when the body stops.
template <class F>
decltype(auto) store_with_origin(std::string_view origin, F&& body) {
    struct Restore {
        explicit Restore(std::optional<std::string_view> previous) : saved(previous) {}
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
        ~Restore() { store_tls_set_origin(saved); }
        std::optional<std::string_view> saved;
    } restore(store_tls_set_origin(origin));
    return std::forward<F>(body)();
}

}  // namespace vuro
