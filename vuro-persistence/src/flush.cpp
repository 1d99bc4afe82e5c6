/*
 * Writes a container's pending changes to the database, then brings caches and live queries in
 * line with what was written. persist_flush_statements takes the pending set out and hands it to
 * the writer. On success it trims rows, updates the link cache, reloads the tables queued in
 * link_updates and refreshes live queries, in that order. When the writer fails, the taken set
 * goes back into the container, merged with changes that arrived meanwhile, so neither part is
 * lost. persist_container_flush does the same work and keeps just the status.
 */
#include "vuro/persistence/flush.hpp"

#include <algorithm>
#include <unordered_map>

#include "vuro/base/expected.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/persistence/committed_refresh.hpp"
#include "vuro/persistence/live_query_refresh.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/row_cache.hpp"

namespace vuro::persist {

namespace {

void add_missing_labels(ChangeLabels& into, const ChangeLabels& from) {
    for (std::string_view label : from) {
        if (std::ranges::find(into, label) == into.end()) into.push_back(label);
    }
}

// A late kind joined with the one restored for the same record.
void merge_kind(std::optional<ChangeKind>& restored, const ChangeKind& late) {
    using Tag = ChangeKind::Tag;
    // With nothing restored, or a late kind other than Updated, the late kind wins outright: an
    // update followed by a late delete becomes a delete.
    if (!restored || late.tag != Tag::Updated) {
        restored = late;
        return;
    }
    // A late update adds nothing to a restored kind that is not itself an update, so that kind
    // stands. Two updates join their field lists: {a, b} with late {b, c} gives {a, b, c}.
    if (restored->tag != Tag::Updated) return;
    for (std::string_view field : late.fields) {
        if (std::ranges::find(restored->fields, field) == restored->fields.end()) restored->fields.push_back(field);
    }
}

// Puts the taken set back, merged with what arrived while the writer ran.
void restore_changes(ModelContainer& container, ChangeSet taken) {
    auto pending = container.pending.borrow_mut();
    // The older, taken set becomes the base and the newer one is merged over it, because
    // merge_kind depends on which change came first.
    ChangeSet late = std::exchange(*pending, std::move(taken));
    persist_changeset_merge_late(*pending, std::move(late));
}

// Collects the stores touched by single records and by whole-model rewrites, then trims each one
// once. Thresholds are cleared first, so none from before the write remains.
void trim_written_models(ModelContainer& container, const ChangeSet& written) {
    container.trim_thresholds.borrow_mut()->clear();
    std::vector<std::uint64_t> stores;
    for (const StoreRecord& record : written.order) stores.push_back(record.store_id);
    stores.insert(stores.end(), written.rewrite_models.begin(), written.rewrite_models.end());
    // std::unique drops only adjacent duplicates, so the ids have to be sorted first: 7, 3, 7
    // becomes 3, 7, 7 and then 3, 7.
    std::ranges::sort(stores);
    stores.erase(std::unique(stores.begin(), stores.end()), stores.end());
    for (std::uint64_t store_id : stores) trim_rows(container, store_id, {}, false);
}

// Sorts the written records into deleted ones, whose cached links are forgotten, and the others,
// whose links are loaded again store by store. A rewritten model counts as a change to all the
// keys its binding reports.
void update_link_cache(ModelContainer& container, const ChangeSet& written) {
    std::vector<StoreRecord> forget;
    std::unordered_map<std::uint64_t, std::vector<RecordKey>> reload;
    for (const StoreRecord& record : written.order) {
        auto op = written.ops.find(record);
        if (op == written.ops.end()) continue;
        if (op->second.tag == ChangeKind::Tag::Deleted) {
            forget.push_back(record);
        } else {
            reload[record.store_id].push_back(record.key);
        }
    }
    for (std::uint64_t store_id : written.rewrite_models) {
        auto bindings = container.bindings.borrow();
        auto binding = bindings->find(store_id);
        if (binding == bindings->end()) continue;
        std::vector<RecordKey>& keys = reload[store_id];
        for (RecordKey key : binding->second.all_keys()) keys.push_back(key);
    }
    for (const auto& [store_id, keys] : reload) {
        // The loader is copied out inside its own scope, so the borrow of bindings has ended by
        // the time the loader runs. Only stores with at least one true keep_on_null flag get this
        // far.
        std::optional<SharedFn<std::vector<CachedLink>(std::span<const RecordKey>)>> cached_links;
        {
            auto bindings = container.bindings.borrow();
            auto binding = bindings->find(store_id);
            if (binding != bindings->end() &&
                std::ranges::find(binding->second.keep_on_null, true) != binding->second.keep_on_null.end()) {
                cached_links = binding->second.cached_links;
            }
        }
        if (!cached_links) continue;
        for (CachedLink& link : (*cached_links)(keys)) {
            if (!link.second) break;
            query_link_cache_insert(*container.link_cache.borrow_mut(), std::move(link.first), std::move(link.second),
                                    container.link_cache_limit);
        }
    }
    if (forget.empty()) return;
    auto cache = container.link_cache.borrow_mut();
    // Forgetting comes after the inserts, so an entry just reloaded under a deleted record's store
    // and key goes as well.
    for (const StoreRecord& record : forget) query_link_cache_forget(*cache, record.store_id, record.key);
}

// Reads the tables relation upkeep queued; answers the first failed pass.
DbStatus run_refresh_passes(ModelContainer& container) {
    // Each pass empties the queue before it reloads, so tables queued during a pass are picked up
    // by the next one. An empty queue ends the loop early, and kMaxRefreshPasses bounds it if
    // upkeep keeps queueing more.
    for (std::size_t pass = 0; pass < kMaxRefreshPasses; ++pass) {
        std::vector<std::string_view> tables = std::exchange(*container.link_updates.borrow_mut(), {});
        if (tables.empty()) return {};
        container.applying = true;
        auto reloaded = persist_reload_tables(container, tables);
        container.applying = false;
        if (!reloaded) {
            persist_set_error_text(container, reloaded.error().display());
            return propagate_error(reloaded);
        }
        // Relation caches are cleared after the reload and before the queries rerun, so the
        // queries do not meet cached relations from before the reload.
        persist_clear_relation_caches_for_tables(container, tables);
        persist_refresh_tables(container, tables);
    }
    return {};
}

}  // namespace

// Looks up the pending change of one record without altering the set. The answer is a copy, so it
// stays valid when the set is later taken or merged.
std::optional<std::pair<RecordKey, ChangeKind>> persist_pending_change_of(const ChangeSet& changes,
                                                                          std::uint64_t store_id, RecordKey key) {
    auto found = changes.ops.find({store_id, key});
    if (found == changes.ops.end()) return std::nullopt;
    return std::pair{key, found->second};
}

// Joins two change sets where `restored` is the older. Store ids and labels are added without
// duplicates, and each late record is either merged into its existing entry or appended, which
// keeps the older records first in the write order.
void persist_changeset_merge_late(ChangeSet& restored, ChangeSet late) {
    for (std::uint64_t store_id : late.rewrite_models) {
        if (std::ranges::find(restored.rewrite_models, store_id) == restored.rewrite_models.end()) {
            restored.rewrite_models.push_back(store_id);
        }
    }
    for (const auto& [store_id, labels] : late.model_labels)
        add_missing_labels(restored.model_labels[store_id], labels);
    for (const auto& [record, labels] : late.record_labels) add_missing_labels(restored.record_labels[record], labels);
    for (const StoreRecord& record : late.order) {
        auto late_op = late.ops.find(record);
        // Each record listed in order must have an entry in ops; a set that breaks this rule
        // cannot be merged.
        if (late_op == late.ops.end()) panic("no entry found for key");
        std::optional<ChangeKind> kind;
        if (auto found = restored.ops.find(record); found != restored.ops.end()) {
            kind = std::move(found->second);
        } else {
            // A record new to the set must enter order and model_keys together with ops. One
            // already present is in them, and adding it again would list it twice.
            restored.order.push_back(record);
            restored.model_keys[record.store_id].push_back(record.key);
        }
        merge_kind(kind, late_op->second);
        // The old kind was moved out above, so the entry has to be assigned again even when the
        // merge changed nothing. merge_kind leaves `kind` filled in each case, which makes the
        // dereference valid.
        restored.ops.insert_or_assign(record, std::move(*kind));
    }
}

DbStatus persist_container_flush(ModelContainer& container) {
    auto statements = persist_flush_statements(container);
    if (!statements) return propagate_error(statements);
    return {};
}

DbResult<std::vector<WriteStatement>> persist_flush_statements(ModelContainer& container) {
    // A flush started while the writer is running returns an empty list. The changes it would have
    // taken stay pending for a later flush.
    if (container.flushing) return std::vector<WriteStatement>{};
    if (container.refresh_flag) {
        if (auto refreshed = persist_refresh_committed(container, std::nullopt); !refreshed) {
            return propagate_error(refreshed);
        }
    }
    ChangeSet taken;
    {
        auto pending = container.pending.borrow_mut();
        if (!pending->has_work()) {
            // The borrow must end before the queries refresh, since a refresh runs code that may
            // borrow pending itself. Queries flagged earlier are still rerun although nothing is
            // written.
            pending.release();
            persist_refresh_flushed(container, {});
            return std::vector<WriteStatement>{};
        }
        // An empty set takes the place of the taken one, so changes made while the writer runs
        // collect separately and can be told apart if the write fails.
        taken = std::exchange(*pending, ChangeSet{});
    }
    container.flushing = true;
    auto statements = persist_write_changes(container, taken);
    container.flushing = false;
    if (!statements) {
        restore_changes(container, std::move(taken));
        persist_set_error_text(container, statements.error().display());
        return propagate_error(statements);
    }
    trim_written_models(container, taken);
    update_link_cache(container, taken);
    // A failed pass does not return at once: the rows are already written, so live queries must
    // still be refreshed below before the failure is reported.
    const DbStatus passes = run_refresh_passes(container);
    if (passes) persist_clear_error_text(container);
    persist_refresh_flushed(container, *statements);
    if (!container.outer_transaction) {
        if (auto refreshed = persist_refresh_after_commit(container); !refreshed) {
            return propagate_error(refreshed);
        }
    }
    if (passes) return statements;
    // Inside a worker transaction nothing is committed yet and the failure
    // rolls it back; outside, the write stays committed and only the reload failed.
    if (container.outer_transaction) return std::unexpected(passes.error());
    return db_fail(DbErrorKind::CommittedRefreshFailed, passes.error().display());
}

}  // namespace vuro::persist
