/*
 * Answers which records refer to, or are linked with, a given record, and keeps those answers in
 * step with store changes. Loaded lists start from an SQL query and are then corrected with the
 * container's pending changes before they are cached on the relation. Changes enter through
 * persist_apply_relation_change, which offers them to the registered relations; these drop stale
 * lists, announce the affected slots and carry out the delete rules. The delete guard is a
 * separate query that reports whether a restricting relation still holds a row. Cached lists are
 * dropped before the matching announcement, so a listener that reads again gets a fresh list.
 */
#include "vuro/persistence/relations.hpp"

#include <algorithm>
#include <limits>

#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/pending_filters.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/persistence/sql_text.hpp"

namespace vuro::persist {

namespace {

using Keys = std::vector<RecordKey>;
using KeyLists = std::unordered_map<RecordKey, Keys>;

// The slot is addressed by three parts: store, record and the hash of the relation name. Both
// reference and membership relations notify through this one path shape.
void announce(std::uint64_t store_id, RecordKey key, std::string_view name) {
    const std::uint64_t path[] = {store_id, key, relation_name_hash(name)};
    store_notify_slots_changed(path, name);
}

// False both when the record has no pending change and when its pending change is an insert or
// update.
bool pending_deleted(const ModelContainer& container, std::uint64_t store_id, RecordKey key) {
    auto kind = persist_container_pending_change(container, store_id, key);
    return kind && kind->tag == ChangeKind::Tag::Deleted;
}

// Chooses who carries out delete rules. With tracking active or an observer present, the dependent
// rows are changed one by one through the relation's callbacks; otherwise the database file does
// that work and memory only catches up.
bool writes_in_memory(const ModelContainer& container) {
    return store_tls_tracking_active() || container.observer.borrow()->has_value();
}

// A table is listed at most once, so deleting many parents of one relation still queues a single
// reload.
void queue_table_reload(ModelContainer& container, std::string_view table) {
    auto updates = container.link_updates.borrow_mut();
    if (std::ranges::find(*updates, table) == updates->end()) updates->push_back(table);
}

// Copies the list of shared pointers so the borrow ends before the caller's loop starts. Callbacks
// run inside those loops may then register relations without clashing with a held borrow;
// relations added that way are not visited until the next call.
template <class T>
std::vector<Rc<T>> snapshot(const RefCell<std::vector<Rc<T>>>& list) {
    return *list.borrow();
}

// Returns a copy, so the result stays valid after the borrow ends and after the cache entry is
// erased. No value means the list was not loaded, while an empty list is a real answer.
std::optional<Keys> cached(const RefCell<KeyLists>& cache, RecordKey key) {
    auto lists = cache.borrow();
    auto found = lists->find(key);
    if (found == lists->end()) return std::nullopt;
    return found->second;
}

// Expects keys in ascending order: 5 put into {2, 7} gives {2, 5, 7}. It does not reject
// duplicates, so callers first check that the key is not listed.
void insert_by_key(Keys& keys, RecordKey key) { keys.insert(std::ranges::lower_bound(keys, key), key); }

// --- Reference relations ---------------------------------------------------------

void forget_parent(const ReferenceRelation& relation, RecordKey parent) {
    // The list is moved out and the first borrow closed before the reverse map is touched. Both
    // maps are filled together by query_relation_referrers_load, so the parent's own list names
    // the children whose reverse entries must go. Without a cached list nothing is changed.
    Keys children;
    {
        auto referrers = relation.referrers_cache.borrow_mut();
        auto found = referrers->find(parent);
        if (found == referrers->end()) return;
        children = std::move(found->second);
        referrers->erase(found);
    }
    auto parents = relation.parent_cache.borrow_mut();
    for (RecordKey child : children) parents->erase(child);
}

// Dropping comes first, since a listener reacting to the announcement may query the list straight
// away.
void forget_and_announce(const ReferenceRelation& relation, RecordKey parent) {
    forget_parent(relation, parent);
    announce(relation.parent_store, parent, relation.name);
}

std::optional<RecordKey> cached_parent(const ReferenceRelation& relation, RecordKey child) {
    auto parents = relation.parent_cache.borrow();
    auto found = parents->find(child);
    if (found == parents->end()) return std::nullopt;
    return found->second;
}

// The parent the file holds for the child.
std::optional<RecordKey> filed_parent(const ReferenceRelation& relation, ModelContainer& container, RecordKey child) {
    // Reads what is written in the file, which can differ from memory while a change is pending.
    // That difference is what lets reference_changed find the parent a child had before its
    // reference was altered.
    const std::string sql =
        fmt::format("SELECT {} FROM {} WHERE {} = ?", persist_quote_identifier(relation.reference_column),
                    relation.child_table_sql, persist_quote_identifier(relation.key_column));
    const SqlValue params[] = {persist_key_to_sql_value(child)};
    Keys found = persist_select_ids_or_report(container, sql, params);
    if (found.empty()) return std::nullopt;
    return found.front();
}

// Tries the cheapest source first: the reverse cache, then the child's value in memory, then the
// file. The cached answer reflects the list the child was last loaded into, which is the list that
// needs dropping.
std::optional<RecordKey> stored_parent(const ReferenceRelation& relation, RecordKey child) {
    if (auto parent = cached_parent(relation, child)) return parent;
    if (auto parent = relation.parent_of(child)) return parent;
    if (Rc<ModelContainer> container = relation.container.lock()) return filed_parent(relation, *container, child);
    return std::nullopt;
}

// The cached parent is preferred because the child is already gone when this runs. Without it, a
// lookup is made unless the container is applying changes, in which case the removal passes
// without an announcement.
void child_removed(const ReferenceRelation& relation, RecordKey child) {
    std::optional<RecordKey> old = cached_parent(relation, child);
    if (!old) {
        Rc<ModelContainer> container = relation.container.lock();
        if (container && container->applying) return;
        old = stored_parent(relation, child);
        if (!old) return;
    }
    forget_and_announce(relation, *old);
}

// Memory already holds the new reference here, so the old parent must come from the reverse cache
// or, when the container is not applying changes, from the file.
void reference_changed(const ReferenceRelation& relation, RecordKey child) {
    const std::optional<RecordKey> now = relation.parent_of(child);
    std::optional<RecordKey> old = cached_parent(relation, child);
    if (!old) {
        Rc<ModelContainer> container = relation.container.lock();
        if (container && !container->applying) old = filed_parent(relation, *container, child);
    }
    if (old) {
        // Both lists are dropped before either parent is announced. If child 7 moves from parent 1
        // to parent 2, a listener woken for parent 1 can then also read parent 2 without meeting
        // its old list. When the reference was cleared, or ends on the same parent, only the old
        // parent is announced.
        forget_parent(relation, *old);
        const bool moved = now && *now != *old;
        if (moved) forget_parent(relation, *now);
        announce(relation.parent_store, *old, relation.name);
        if (moved) announce(relation.parent_store, *now, relation.name);
        return;
    }
    // Reached when no earlier parent is known, so only the new parent's list can be stale.
    if (now) forget_and_announce(relation, *now);
}

void parent_deleted(const ReferenceRelation& relation, ModelContainer& container, RecordKey parent) {
    if (writes_in_memory(container) || relation.on_delete == OnDelete::Restrict) {
        // The load variant is needed because query_relation_referrers answers with an empty list
        // once the parent is pending as deleted. The cache is forgotten afterwards, as the load
        // itself fills it; the local copy of the children survives that.
        const Keys children = query_relation_referrers_load(relation, parent);
        forget_parent(relation, parent);
        if (children.empty()) return;
        switch (relation.on_delete) {
            case OnDelete::SetNull:
                // Children are loaded before their references are cleared, so the callbacks work
                // on records that the relation has been asked to bring in.
                relation.load_children(children);
                for (RecordKey child : children) relation.clear_reference(child);
                return;
            case OnDelete::Cascade:
                if (store_tls_tracking_active()) relation.load_children(children);
                for (RecordKey child : children) relation.delete_child(child);
                return;
            case OnDelete::Restrict:
                // Restrict takes this branch even when writes go to the file. It only records an
                // error text: the children stay as they are and the parent's deletion is not
                // undone here. The check that runs ahead of a deletion is
                // persist_relation_delete_guard.
                persist_set_error_text(container,
                                       fmt::format("deny: `{}` was deleted while `{}` rows still reference it "
                                                   "\u2014 use ModelContainer::delete for deny relations",
                                                   relation.name, relation.reference_field));
                return;
        }
        return;
    }
    // The file's foreign keys act; only children not written yet are left to memory.
    forget_parent(relation, parent);
    // The file may change child rows without a change record for each one, so the child table is
    // queued for reloading.
    queue_table_reload(container, relation.child_model);
    const auto inserted = query_pending_inserted_children(
        persist_container_pending_changes(container, relation.child_store),
        [&](RecordKey child) { return relation.parent_of(child); }, parent);
    // Restrict was handled above, so whatever is not Cascade here means clearing the reference.
    for (RecordKey child : inserted) {
        if (relation.on_delete == OnDelete::Cascade) {
            relation.delete_child(child);
        } else {
            relation.clear_reference(child);
        }
    }
}

// The path length tells the kinds of change apart: two parts name a whole record, and a longer
// path reaches into one of its fields. An update counts only with a longer path, an insert or
// removal only with exactly two parts.
void apply_reference_change(const ReferenceRelation& relation, ModelContainer& container, const ChangeRecord& change,
                            std::optional<RecordKey> key) {
    const std::size_t n = change.path.size();
    const std::uint64_t store_id = change.path[0];
    if (n != 1 && key && relation.child_store == store_id) {
        if (change.kind == vuro::ChangeKind::Update && n != 2) {
            if (change.label == relation.reference_field) {
                reference_changed(relation, *key);
            } else if (relation.order_field && change.label == *relation.order_field) {
                // The child keeps its parent but may change its place among the siblings, so the
                // parent's ordered list is rebuilt on the next read.
                if (auto parent = stored_parent(relation, *key)) forget_and_announce(relation, *parent);
            }
        } else if (change.kind == vuro::ChangeKind::Insert && n == 2) {
            if (auto parent = relation.parent_of(*key)) forget_and_announce(relation, *parent);
        } else if (change.kind == vuro::ChangeKind::Remove && n == 2) {
            child_removed(relation, *key);
        }
    }
    // Kept separate from the child branch because a relation may point from a store to itself.
    // Removing such a record first takes it out of its own parent's list and then handles the
    // records that refer to it.
    if (relation.parent_store == store_id && change.kind == vuro::ChangeKind::Remove && n == 2 && key) {
        parent_deleted(relation, container, *key);
    }
}

// --- Membership relations --------------------------------------------------------

const RefCell<KeyLists>& direction_cache(const MembershipRelation& relation, bool members) {
    // With `members` true the key is a side 0 record and the list holds side 1 partners; with
    // false it is the reverse. The other helpers use the flag in the same sense.
    return members ? relation.members_of : relation.owners_of;
}

// The store of a record on the asking side (`members`: side 0).
std::uint64_t own_store(const MembershipRelation& relation, bool members) {
    return members ? relation.side0_store : relation.side1_store;
}

std::uint64_t partner_store(const MembershipRelation& relation, bool members) {
    return members ? relation.side1_store : relation.side0_store;
}

// Side 1 is told only when the relation has an inverse name, since without one there is no slot
// name to announce on that side.
void announce_link(const MembershipRelation& relation, RecordKey side0, RecordKey side1) {
    announce(relation.side0_store, side0, relation.name);
    if (relation.inverse_name) announce(relation.side1_store, side1, *relation.inverse_name);
}

// One link appears in two lists, one for each end, so both are erased before any announcement goes
// out. Keys that do not yield a pair are ignored.
void link_changed(const MembershipRelation& relation, RecordKey link) {
    const auto pair = relation.pair_of(link);
    if (!pair) return;
    relation.members_of.borrow_mut()->erase(pair->first);
    relation.owners_of.borrow_mut()->erase(pair->second);
    announce_link(relation, pair->first, pair->second);
}

// The partners are collected and the links dealt with first; only Cascade goes on to delete
// partner records. `members` is true when the deleted record is on side 0.
void record_deleted(const MembershipRelation& relation, ModelContainer& container, RecordKey record, bool members) {
    const OnDelete action = members ? relation.side0_on_delete : relation.side1_on_delete;
    Keys partners;
    if (!writes_in_memory(container)) {
        direction_cache(relation, members).borrow_mut()->erase(record);
        // The record can also sit inside the cached lists of its partners, so the opposite cache
        // is scanned and each list that mentions it is dropped whole.
        std::erase_if(*direction_cache(relation, !members).borrow_mut(),
                      [&](const auto& entry) { return std::ranges::find(entry.second, record) != entry.second.end(); });
        queue_table_reload(container, relation.link_model);
        if (action != OnDelete::Cascade) return;
        partners = query_relation_related_ids_load(relation, record, members);
    } else {
        partners = query_relation_related_ids_load(relation, record, members);
        for (RecordKey partner : partners) {
            const RecordKey side0 = members ? record : partner;
            const RecordKey side1 = members ? partner : record;
            const RecordKey link = relation.pair_key(side0, side1);
            // When tracking is active and the link is not in memory, it is put there with its
            // position before being unlinked. The position has to be read first, while the link
            // can still be looked up.
            if (store_tls_tracking_active() && relation.link_absent(link)) {
                const LinkRecord restored[] = {{side0, side1, query_membership_position(relation, side0, side1)}};
                relation.link_preload(restored);
            }
            relation.link_unlink(link);
        }
    }
    if (action != OnDelete::Cascade) return;
    for (RecordKey partner : partners) {
        // A partner goes only if nothing but the deleted record still holds it. With others {1}
        // and record 1 it is deleted; with {1, 2} it stays because of 2. Comparing keys, rather
        // than testing for an empty list, matters because the list may still name the deleted
        // record; an empty list passes too.
        const Keys others = query_relation_related_ids(relation, partner, !members);
        if (!std::ranges::all_of(others, [&](RecordKey other) { return other == record; })) continue;
        if (members) {
            relation.delete_side1(partner);
        } else {
            relation.delete_side0(partner);
        }
    }
}

void apply_membership_change(const MembershipRelation& relation, ModelContainer& container, const ChangeRecord& change,
                             RecordKey key) {
    const std::size_t n = change.path.size();
    const std::uint64_t store_id = change.path[0];
    // Changes to the link store stop here whether or not they matter. Only a whole link added or
    // removed, or an update of its position, makes the two lists stale.
    if (relation.link_store == store_id) {
        const bool moved = change.kind == vuro::ChangeKind::Update && n != 2 && change.label == "position";
        const bool linked =
            (change.kind == vuro::ChangeKind::Insert || change.kind == vuro::ChangeKind::Remove) && n == 2;
        if (moved || linked) link_changed(relation, key);
        return;
    }
    if (change.kind != vuro::ChangeKind::Remove || n != 2) return;
    if (relation.side0_store == store_id) {
        record_deleted(relation, container, key, true);
    } else if (relation.side1_store == store_id) {
        record_deleted(relation, container, key, false);
    }
}

}  // namespace

// The order of the sides is part of the value: side 0 fills the high half and side 1 the low half,
// so the pairs (1, 2) and (2, 1) are different entries. membership_pair_of depends on this layout.
RecordKey membership_pair_key(RecordKey side0, RecordKey side1) { return store_key_intern_entry(Id128{side0, side1}); }

// Undoes membership_pair_key. A key without the interned bit, one that cannot be resolved, or one
// that stands for something other than an Id128 gives no value instead of a wrong pair.
std::optional<std::pair<RecordKey, RecordKey>> membership_pair_of(RecordKey key) {
    if ((key & kRecordKeyInternedBit) == 0) return std::nullopt;
    auto value = store_key_resolve(key);
    if (!value) return std::nullopt;
    const auto* id = std::get_if<Id128>(&*value);
    if (id == nullptr) return std::nullopt;
    return std::pair{id->high, id->low};
}

// Relations are visited in the order they were registered. Registering does not load anything;
// lists are filled on first query.
void persist_relation_register(ModelContainer& container, Rc<ReferenceRelation> relation) {
    container.relation_patterns.borrow_mut()->push_back(std::move(relation));
}

void persist_relation_register(ModelContainer& container, Rc<MembershipRelation> relation) {
    container.relation_links.borrow_mut()->push_back(std::move(relation));
}

// A failed read leaves its message on the container and returns an empty list, dropping keys
// already collected. The return value alone therefore does not tell a failure from a query without
// rows.
std::vector<RecordKey> persist_select_ids_or_report(ModelContainer& container, std::string_view sql,
                                                    std::span<const SqlValue> params) {
    Keys keys;
    auto read = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(sql, params, [&](const SqlRow& row) { collect_keys(row, keys); });
    });
    if (read) return keys;
    persist_set_error_text(container, read.error().display());
    return {};
}

std::optional<double> persist_query_single_real(ModelContainer& container, std::string_view sql,
                                                std::span<const SqlValue> params) {
    std::optional<double> value;
    bool first = true;
    auto read = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(sql, params, [&](const SqlRow& row) {
            // The flag flips on the first row, so later rows cannot overwrite the value.
            if (std::exchange(first, false)) optional_real(row, value);
        });
    });
    if (read) return value;
    persist_set_error_text(container, read.error().display());
    return std::nullopt;
}

std::optional<ChangeKind> persist_container_pending_change(const ModelContainer& container, std::uint64_t store_id,
                                                           RecordKey key) {
    auto pending = container.pending.borrow();
    auto found = persist_pending_change_of(*pending, store_id, key);
    if (!found) return std::nullopt;
    return std::move(found->second);
}

// Builds a separate list under the borrow and hands it back, so callers can run callbacks over the
// changes with `pending` released. A key listed for the store but without a pending change is
// skipped.
std::vector<std::pair<RecordKey, ChangeKind>> persist_container_pending_changes(const ModelContainer& container,
                                                                                std::uint64_t store_id) {
    auto pending = container.pending.borrow();
    std::vector<std::pair<RecordKey, ChangeKind>> changes;
    auto keys = pending->model_keys.find(store_id);
    if (keys == pending->model_keys.end()) return changes;
    for (RecordKey key : keys->second) {
        if (auto change = persist_pending_change_of(*pending, store_id, key)) changes.push_back(std::move(*change));
    }
    return changes;
}

void persist_apply_relation_change(ModelContainer& container, const ChangeRecord& change) {
    // The handlers read the first path part without checking, so an empty path must stop here.
    if (change.path.empty()) return;
    if (container.relation_patterns.borrow()->empty() && container.relation_links.borrow()->empty()) return;
    std::optional<RecordKey> key;
    // The all-records key is not a record. Leaving `key` empty for it, and for a path that names
    // only a store, keeps the handlers from treating it as one.
    if (change.path.size() >= 2 && change.path[1] != store_all_records_key) key = change.path[1];
    for (const Rc<ReferenceRelation>& relation : snapshot(container.relation_patterns)) {
        apply_reference_change(*relation, container, change, key);
    }
    if (!key) return;
    for (const Rc<MembershipRelation>& relation : snapshot(container.relation_links)) {
        apply_membership_change(*relation, container, change, *key);
    }
}

// Drops the lists without announcing anything, so a caller that needs listeners to read again must
// notify them itself.
void persist_clear_relation_caches(ModelContainer& container) {
    for (const Rc<ReferenceRelation>& relation : snapshot(container.relation_patterns)) {
        relation->referrers_cache.borrow_mut()->clear();
        relation->parent_cache.borrow_mut()->clear();
    }
    for (const Rc<MembershipRelation>& relation : snapshot(container.relation_links)) {
        relation->members_of.borrow_mut()->clear();
        relation->owners_of.borrow_mut()->clear();
    }
}

// A relation is cleared when any table it draws on is named. For memberships that includes both
// sides as well as the link table, because the loaded lists also leave out partners pending as
// deleted.
void persist_clear_relation_caches_for_tables(ModelContainer& container, std::span<const std::string_view> tables) {
    const auto named = [&](std::string_view table) { return std::ranges::find(tables, table) != tables.end(); };
    for (const Rc<ReferenceRelation>& relation : snapshot(container.relation_patterns)) {
        if (!named(relation->parent_model) && !named(relation->child_model)) continue;
        relation->referrers_cache.borrow_mut()->clear();
        relation->parent_cache.borrow_mut()->clear();
    }
    for (const Rc<MembershipRelation>& relation : snapshot(container.relation_links)) {
        if (!named(relation->link_model) && !named(relation->side0_model) && !named(relation->side1_model)) continue;
        relation->members_of.borrow_mut()->clear();
        relation->owners_of.borrow_mut()->clear();
    }
}

// Meant to be asked before the parent is marked deleted: query_relation_referrers returns nothing
// for a parent already pending as deleted, and the reference check would then pass. The first
// relation that still holds the row decides the error; a default status means nothing objected.
DbStatus persist_relation_delete_guard(ModelContainer& container, std::string_view table, std::uint64_t store_id,
                                       RecordKey key) {
    for (const Rc<ReferenceRelation>& relation : snapshot(container.relation_patterns)) {
        if (relation->parent_store != store_id || relation->on_delete != OnDelete::Restrict) continue;
        const std::size_t count = query_relation_referrers(*relation, key).size();
        if (count == 0) continue;
        return db_fail(DbErrorKind::Deny,
                       fmt::format("`{}` row still referenced by {} `{}` row(s) through `{}` \u2014 delete or reparent "
                                   "them first",
                                   table, count, relation->reference_field, relation->name));
    }
    for (const Rc<MembershipRelation>& relation : snapshot(container.relation_links)) {
        // Picks the side the row is on, which sets both the direction of the count and the name in
        // the message. A side 1 row is reported under the inverse name, or under the plain name if
        // there is none.
        const bool side0 = relation->side0_store == store_id;
        if (!side0 && relation->side1_store != store_id) continue;
        const bool restricted = (side0 && relation->side0_on_delete == OnDelete::Restrict) ||
                                (relation->side1_store == store_id && relation->side1_on_delete == OnDelete::Restrict);
        if (!restricted) continue;
        const std::size_t count = query_relation_related_ids(*relation, key, side0).size();
        if (count == 0) continue;
        const std::string_view name = side0 ? relation->name : relation->inverse_name.value_or(relation->name);
        return db_fail(DbErrorKind::Deny,
                       fmt::format("`{}` row still holds {} membership(s) through `{}` \u2014 unlink them first", table,
                                   count, name));
    }
    return {};
}

// Hides the children of a parent that is about to go. Code handling the deletion itself needs them
// and calls the load variant directly.
std::vector<RecordKey> query_relation_referrers(const ReferenceRelation& relation, RecordKey parent) {
    if (Rc<ModelContainer> container = relation.container.lock()) {
        if (pending_deleted(*container, relation.parent_store, parent)) return {};
    }
    return query_relation_referrers_load(relation, parent);
}

// Uses the cached list if there is one; otherwise reads the file and lays the pending changes over
// it. If the file gives {3, 8} while 8 has a pending move elsewhere and 5 a pending insert under
// this parent, an unordered relation returns {3, 5}. Without a container the result is empty and
// is not cached.
std::vector<RecordKey> query_relation_referrers_load(const ReferenceRelation& relation, RecordKey parent) {
    if (auto hit = cached(relation.referrers_cache, parent)) return std::move(*hit);
    Rc<ModelContainer> container = relation.container.lock();
    if (!container) return {};
    const std::string key = persist_quote_identifier(relation.key_column);
    const std::string order = relation.order_column ? persist_quote_identifier(*relation.order_column) : key;
    const std::string sql = fmt::format("SELECT {} FROM {} WHERE {} = ? ORDER BY {}, {}", key, relation.child_table_sql,
                                        persist_quote_identifier(relation.reference_column), order, key);
    const SqlValue params[] = {persist_key_to_sql_value(parent)};
    Keys children = persist_select_ids_or_report(*container, sql, params);
    for (const auto& [child, kind] : persist_container_pending_changes(*container, relation.child_store)) {
        // Deletion is tested first, so the reference of a deleted child is not looked up.
        const bool belongs = kind.tag != ChangeKind::Tag::Deleted && relation.parent_of(child) == parent;
        auto listed = std::ranges::find(children, child);
        if (listed != children.end()) {
            if (!belongs) children.erase(listed);
            continue;
        }
        if (!belongs) continue;
        if (!relation.order_field) {
            insert_by_key(children, child);
            continue;
        }
        // A new child without an order value counts as infinity and so goes to the end. The strict
        // comparison places a new child after siblings with an equal value.
        const double value = relation.order_value(child).value_or(std::numeric_limits<double>::infinity());
        auto after = std::ranges::find_if(
            children, [&](RecordKey other) { return relation.order_value(other).value_or(0.0) > value; });
        children.insert(after, child);
    }
    {
        // Recording the parent of each child is what later lets child_removed and
        // reference_changed find the list to drop, after memory has already lost the old
        // reference.
        auto parents = relation.parent_cache.borrow_mut();
        for (RecordKey child : children) (*parents)[child] = parent;
    }
    (*relation.referrers_cache.borrow_mut())[parent] = children;
    return children;
}

// The cache is asked before the pending deletion is checked, so a list that is still cached is
// returned even for a record marked as deleted.
std::vector<RecordKey> query_relation_related_ids(const MembershipRelation& relation, RecordKey record, bool members) {
    if (auto hit = cached(direction_cache(relation, members), record)) return std::move(*hit);
    if (Rc<ModelContainer> container = relation.container.lock()) {
        if (pending_deleted(*container, own_store(relation, members), record)) return {};
    }
    return query_relation_related_ids_load(relation, record, members);
}

// Skips the cache lookup and builds the list anew, then stores it. Deletion handling relies on
// this, since it needs the partners of a record that may already be pending as deleted.
std::vector<RecordKey> query_relation_related_ids_load(const MembershipRelation& relation, RecordKey record,
                                                       bool members) {
    Rc<ModelContainer> container = relation.container.lock();
    if (!container) return {};
    const std::string answer = persist_quote_identifier(members ? relation.side1_column : relation.side0_column);
    const std::string asking = persist_quote_identifier(members ? relation.side0_column : relation.side1_column);
    // Only the side 0 view of an ordered relation follows positions; the answer column breaks
    // ties. The side 1 view is ordered by the answer column alone.
    const std::string ordering = members && relation.ordered ? "position, " + answer : answer;
    const std::string sql =
        fmt::format("SELECT {} FROM {} WHERE {} = ? ORDER BY {}", answer, relation.link_table_sql, asking, ordering);
    const SqlValue params[] = {persist_key_to_sql_value(record)};
    Keys related = persist_select_ids_or_report(*container, sql, params);
    const std::uint64_t partners = partner_store(relation, members);
    // A partner may be pending as deleted while its link row is still in the file, so partners are
    // filtered separately from the links.
    std::erase_if(related, [&](RecordKey key) { return pending_deleted(*container, partners, key); });
    for (const auto& [link, kind] : persist_container_pending_changes(*container, relation.link_store)) {
        const auto pair = relation.pair_of(link);
        if (!pair) continue;
        const auto [side0, side1] = *pair;
        // Pending links cover the whole link store; those whose asking side is another record are
        // passed over.
        if ((members ? side0 : side1) != record) continue;
        const RecordKey partner = members ? side1 : side0;
        const bool counts = kind.tag != ChangeKind::Tag::Deleted && !pending_deleted(*container, partners, partner);
        auto listed = std::ranges::find(related, partner);
        if (listed != related.end()) {
            if (!counts) related.erase(listed);
            continue;
        }
        if (!counts) continue;
        if (!(members && relation.ordered)) {
            insert_by_key(related, partner);
            continue;
        }
        // With partners at positions 1.0 and 3.0, a new link at 2.0 goes between them, and one at
        // 3.0 goes after the existing 3.0. Each comparison may query the file when the other link
        // is not held in memory.
        const double position = query_membership_position(relation, side0, side1);
        auto after = std::ranges::find_if(
            related, [&](RecordKey other) { return query_membership_position(relation, record, other) > position; });
        related.insert(after, partner);
    }
    (*direction_cache(relation, members).borrow_mut())[record] = related;
    return related;
}

// A position held in memory wins over the file, so an unwritten move is respected. An unordered
// relation stops before the query, and a missing container, row or value gives 0.0.
double query_membership_position(const MembershipRelation& relation, RecordKey side0, RecordKey side1) {
    if (auto held = relation.link_position(relation.pair_key(side0, side1))) return *held;
    if (!relation.ordered) return 0.0;
    Rc<ModelContainer> container = relation.container.lock();
    if (!container) return 0.0;
    const std::string sql =
        fmt::format("SELECT position FROM {} WHERE {} = ? AND {} = ?", relation.link_table_sql,
                    persist_quote_identifier(relation.side0_column), persist_quote_identifier(relation.side1_column));
    const SqlValue params[] = {persist_key_to_sql_value(side0), persist_key_to_sql_value(side1)};
    return persist_query_single_real(*container, sql, params).value_or(0.0);
}

}  // namespace vuro::persist
