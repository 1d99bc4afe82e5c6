// The record changes a container has collected but not yet written: which
// records changed, how, and under which change labels. The container's
// change listener records every store change that did not come from the file
// (`persist_record_change`); the transaction writer consumes the whole set.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vuro/model/change_record.hpp"
#include "vuro/model/record_key.hpp"
#include "vuro/persistence/model_binding.hpp"

namespace vuro::persist {

// One record of one store.
struct StoreRecord {
    std::uint64_t store_id = 0;
    RecordKey key = 0;
    friend bool operator==(StoreRecord, StoreRecord) = default;
};

struct StoreRecordHash {
    std::size_t operator()(StoreRecord r) const noexcept {
        std::uint64_t h = (r.store_id ^ 0x9e3779b97f4a7c15ull) * 0xbf58476d1ce4e5b9ull;
        h ^= r.key + 0x94d049bb133111ebull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// How one record is to be written.
struct ChangeKind {
    enum class Tag : std::uint8_t { Upserted, Updated, Deleted, Rewritten };
    Tag tag = Tag::Updated;
    std::vector<std::string_view> fields;  // Updated: changed field names, each once, first change first

    static ChangeKind upserted() { return {Tag::Upserted, {}}; }
    static ChangeKind updated(std::vector<std::string_view> fields = {}) { return {Tag::Updated, std::move(fields)}; }
    static ChangeKind deleted() { return {Tag::Deleted, {}}; }
    // Only the writer produces it, for observed changes.
    static ChangeKind rewritten() { return {Tag::Rewritten, {}}; }
    friend bool operator==(const ChangeKind&, const ChangeKind&) = default;
};

using ChangeLabels = std::vector<std::string_view>;  // static texts, each once, in arrival order

struct ChangeSet {
    std::vector<StoreRecord> order;             // each changed record once, first change first
    std::vector<std::uint64_t> rewrite_models;  // stores whose every row is written again
    std::unordered_map<StoreRecord, ChangeKind, StoreRecordHash> ops;
    std::unordered_map<std::uint64_t, std::vector<RecordKey>> model_keys;
    std::unordered_map<StoreRecord, ChangeLabels, StoreRecordHash> record_labels;
    std::unordered_map<std::uint64_t, ChangeLabels> model_labels;

    bool has_work() const { return !rewrite_models.empty() || !ops.empty(); }
};

// Records one store change (not one from the file) in the set; changes of
// stores without a binding, and paths without a record, are ignored.
void persist_record_change(ChangeSet& changes, const ChangeRecord& change, const ModelBindings& bindings);

}  // namespace vuro::persist
