/*
 * Folds model changes into a change set one at a time, so that repeated edits of a record end as a
 * single entry. The path's length picks the case: a store id alone marks the whole store for
 * rewriting, and a key after it marks one record. Paths outside the bound stores are ignored.
 */
#include "vuro/persistence/change_set.hpp"

#include <algorithm>

namespace vuro::persist {

namespace {

void add_label(ChangeLabels& labels, const std::optional<std::string_view>& label) {
    if (!label || std::ranges::find(labels, *label) != labels.end()) return;
    labels.push_back(*label);
}

}  // namespace

void persist_record_change(ChangeSet& changes, const ChangeRecord& change, const ModelBindings& bindings) {
    const auto& path = change.path;
    if (path.empty()) return;
    const std::uint64_t store_id = path[0];
    if (!bindings.contains(store_id)) return;
    if (path.size() == 1) {
        if (std::ranges::find(changes.rewrite_models, store_id) == changes.rewrite_models.end()) {
            changes.rewrite_models.push_back(store_id);
        }
        add_label(changes.model_labels[store_id], change.origin);
        return;
    }
    const RecordKey key = path[1];
    if (key == store_all_records_key) return;
    const StoreRecord record{store_id, key};
    // Has to be tested before try_emplace below adds the record, or its place in the first-change
    // order would never be noted.
    if (!changes.ops.contains(record)) {
        changes.order.push_back(record);
        changes.model_keys[store_id].push_back(key);
    }
    add_label(changes.record_labels[record], change.origin);
    // Later changes fold onto the earlier kind: insert then update stays an upsert, remove then
    // insert becomes an upsert, and insert then remove ends as a delete.
    ChangeKind& kind = changes.ops.try_emplace(record, ChangeKind::updated()).first->second;
    switch (change.kind) {
        case vuro::ChangeKind::Update:
            if (kind.tag == ChangeKind::Tag::Updated && path.size() >= 3 &&
                std::ranges::find(kind.fields, change.label) == kind.fields.end()) {
                kind.fields.push_back(change.label);
            }
            break;
        case vuro::ChangeKind::Insert: kind = ChangeKind::upserted(); break;
        case vuro::ChangeKind::Remove: kind = ChangeKind::deleted(); break;
        default: break;
    }
}

}  // namespace vuro::persist
