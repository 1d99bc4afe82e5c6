/*
 * Filters record ids against changes that are still pending for a store. The functions keep the
 * input order and differ in which pending changes rule an id out.
 */
#include "vuro/persistence/pending_filters.hpp"

namespace vuro::persist {

namespace {

const ChangeKind* pending_kind(const ChangeSet& pending, std::uint64_t store_id, RecordKey key) {
    auto op = pending.ops.find({store_id, key});
    // The pointer refers into the change set, so it is good only while that entry stays there.
    return op == pending.ops.end() ? nullptr : &op->second;
}

}  // namespace

std::vector<RecordKey> persist_ids_to_load(std::span<const RecordKey> ids, FnRef<bool(RecordKey)> held,
                                           const ChangeSet& pending, std::uint64_t store_id) {
    std::vector<RecordKey> out;
    for (RecordKey id : ids) {
        if (held(id)) continue;
        const ChangeKind* kind = pending_kind(pending, store_id, id);
        // Only a pending delete blocks loading; an id with a pending upsert that is not held is
        // still loaded.
        if (kind != nullptr && kind->tag == ChangeKind::Tag::Deleted) continue;
        out.push_back(id);
    }
    return out;
}

std::vector<RecordKey> query_pending_inserted_children(std::vector<std::pair<RecordKey, ChangeKind>> pending,
                                                       FnRef<std::optional<RecordKey>(RecordKey)> parent_of,
                                                       RecordKey parent) {
    std::vector<RecordKey> out;
    out.reserve(pending.size());
    for (auto& [id, kind] : pending) {
        // An empty result from parent_of never equals parent, so a record without a parent is left
        // out.
        if (kind.tag == ChangeKind::Tag::Upserted && parent_of(id) == parent) out.push_back(id);
    }
    return out;
}

std::vector<RecordKey> persist_ids_new_and_clean(std::span<const RecordKey> ids,
                                                 const std::unordered_set<RecordKey>& known, const ChangeSet& pending,
                                                 std::uint64_t store_id) {
    std::vector<RecordKey> out;
    for (RecordKey id : ids) {
        // Stricter than persist_ids_to_load: a pending change of whatever kind excludes the id.
        if (!known.contains(id) && pending_kind(pending, store_id, id) == nullptr) out.push_back(id);
    }
    return out;
}

}  // namespace vuro::persist
