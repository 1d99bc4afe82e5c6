// Relations between a container's models, and the checked delete of a record.
//
// A reference relation ties a child model to a parent: a field of the child
// holds a parent's key. A membership relation joins records of two sides
// through a link table whose rows carry (side-0 key, side-1 key, position);
// an ordered relation lists a side-0 record's members by position, then key.
// Both answer "which records are related to this one" from a cache, else from
// the file merged with the container's unflushed writes, and forget and
// announce (through the model registry, under the relation's name) whatever a
// record change makes stale. On a parent's or side's delete they apply their
// on-delete action; a Restrict relation refuses the delete up front.
//
// The relations hold their container weakly; with it gone, every SQL step
// answers nothing. All of it runs on the container's thread. SQL failures are
// not returned: they go to the container's `error_text` and read as no rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/model/change_record.hpp"
#include "vuro/model/model_registry.hpp"
#include "vuro/model/record_key.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/row_cache.hpp"

namespace vuro::persist {

inline constexpr std::string_view kDeleteLabel = "delete";
inline constexpr std::string_view kUnlinkLabel = "unlink";

struct ReferenceRelation {
    std::string child_table_sql;  // quoted; follows FROM
    Weak<ModelContainer> container;
    std::string_view parent_model;
    std::string_view parent_key_column;
    std::string_view name;         // the parent's name for its children; announced under it
    std::string_view child_model;  // also the child table's plain name
    std::string_view key_column;   // the child table's key column
    std::string_view reference_field;
    std::string_view reference_column;
    std::optional<std::string_view> order_field;
    std::optional<std::string_view> order_column;
    std::uint64_t parent_store = 0;
    std::uint64_t child_store = 0;
    OnDelete on_delete = OnDelete::SetNull;

    SharedFn<std::optional<RecordKey>(RecordKey)> parent_of;  // from the in-memory child
    SharedFn<void(RecordKey)> clear_reference;
    SharedFn<void(RecordKey)> delete_child;
    SharedFn<void(std::span<const RecordKey>)> load_children;
    SharedFn<std::optional<double>(RecordKey)> order_value;

    RefCell<std::unordered_map<RecordKey, std::vector<RecordKey>>> referrers_cache;
    RefCell<std::unordered_map<RecordKey, RecordKey>> parent_cache;
};

// One link row of a membership relation.
struct LinkRecord {
    RecordKey side0 = 0;
    RecordKey side1 = 0;
    double position = 0.0;
};

struct MembershipRelation {
    std::string link_table_sql;  // quoted; follows FROM
    Weak<ModelContainer> container;
    std::string_view link_model;  // also the link table's plain name
    std::string_view side0_column;
    std::string_view side1_column;
    std::string_view side0_model;
    std::string_view side0_key_column;
    std::string_view side1_model;
    std::string_view side1_key_column;
    std::string_view name;                         // side 0's name for its members
    std::optional<std::string_view> inverse_name;  // side 1's name for its owners
    std::uint64_t side0_store = 0;
    std::uint64_t side1_store = 0;
    std::uint64_t link_store = 0;
    bool ordered = false;
    OnDelete side0_on_delete = OnDelete::SetNull;
    OnDelete side1_on_delete = OnDelete::SetNull;

    // The link store: keys are pair keys of (side-0 key, side-1 key).
    SharedFn<RecordKey(RecordKey side0, RecordKey side1)> pair_key;
    SharedFn<std::optional<std::pair<RecordKey, RecordKey>>(RecordKey)> pair_of;
    SharedFn<std::optional<double>(RecordKey)> link_position;
    SharedFn<bool(RecordKey)> link_absent;
    SharedFn<void(std::span<const LinkRecord>)> link_preload;  // no change record
    SharedFn<void(RecordKey)> link_unlink;                     // the store change labelled "unlink"
    SharedFn<void(RecordKey)> delete_side0;
    SharedFn<void(RecordKey)> delete_side1;

    RefCell<std::unordered_map<RecordKey, std::vector<RecordKey>>> members_of;  // side 0 -> side 1
    RefCell<std::unordered_map<RecordKey, std::vector<RecordKey>>> owners_of;   // side 1 -> side 0
};

// The pair key most link stores use: the two keys interned as one 128-bit id.
RecordKey membership_pair_key(RecordKey side0, RecordKey side1);
std::optional<std::pair<RecordKey, RecordKey>> membership_pair_of(RecordKey key);

// The field hash relation lists are announced under (the field multiplier).
constexpr std::uint64_t relation_name_hash(std::string_view name) { return store_field_id(name); }

// --- The container's side ------------------------------------------------------

void persist_relation_register(ModelContainer& container, Rc<ReferenceRelation> relation);
void persist_relation_register(ModelContainer& container, Rc<MembershipRelation> relation);

// Keys from the first column of each row; a failure goes to `error_text`.
std::vector<RecordKey> persist_select_ids_or_report(ModelContainer& container, std::string_view sql,
                                                    std::span<const SqlValue> params);
// The first column of the first row as a number; a failure goes to `error_text`.
std::optional<double> persist_query_single_real(ModelContainer& container, std::string_view sql,
                                                std::span<const SqlValue> params);

std::optional<ChangeKind> persist_container_pending_change(const ModelContainer& container, std::uint64_t store_id,
                                                           RecordKey key);
std::vector<std::pair<RecordKey, ChangeKind>> persist_container_pending_changes(const ModelContainer& container,
                                                                                std::uint64_t store_id);

// The relation upkeep run for every record change (after the recorder).
void persist_apply_relation_change(ModelContainer& container, const ChangeRecord& change);
void persist_clear_relation_caches(ModelContainer& container);
void persist_clear_relation_caches_for_tables(ModelContainer& container, std::span<const std::string_view> tables);

// Refuses (Deny) to delete a record that a Restrict relation still protects.
DbStatus persist_relation_delete_guard(ModelContainer& container, std::string_view table, std::uint64_t store_id,
                                       RecordKey key);

// --- Relation queries ------------------------------------------------------------

std::vector<RecordKey> query_relation_referrers(const ReferenceRelation& relation, RecordKey parent);
std::vector<RecordKey> query_relation_referrers_load(const ReferenceRelation& relation, RecordKey parent);
// `members` true: the side-0 record's members; false: the side-1 record's owners.
std::vector<RecordKey> query_relation_related_ids(const MembershipRelation& relation, RecordKey record, bool members);
std::vector<RecordKey> query_relation_related_ids_load(const MembershipRelation& relation, RecordKey record,
                                                       bool members);
double query_membership_position(const MembershipRelation& relation, RecordKey side0, RecordKey side1);

// --- Checked delete --------------------------------------------------------------

// Deletes one record of model M after the relations allowed it; when changes
// are recorded (an undo history listens) the row is loaded first so the
// change carries the whole record. A key nobody holds deletes nothing.
template <ModelRecord M>
DbStatus persist_delete(ModelContainer& container, RecordKey key) {
    const RecordStore<M> store = persist_container_model_store<M>(container);
    if (auto refused = persist_relation_delete_guard(container, ModelTraits<M>::table, store.store_id, key); !refused) {
        return refused;
    }
    if (store_tls_tracking_active()) {
        const RecordKey one[] = {key};
        (void)load_rows(container, store.store_id, one);
    }
    store_remove(store, kDeleteLabel, vuro::ChangeKind::Remove, key);
    return {};
}

}  // namespace vuro::persist
