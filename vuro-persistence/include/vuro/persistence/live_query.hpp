// A live query: a registered, self-refreshing list of record ids over one
// model, described by a query (filter, orderings, limit) or by caller SQL with
// the tables it watches. The container holds it weakly; record changes mark
// it stale, a stale query re-runs when its ids are next read, and flushes
// re-run the queries they touched at once. A re-run that changes the list
// bumps `version` and logs the steps for views; a failed run keeps the old
// ids and puts the error in `error` and in the container's `error_text`.
//
// Its two signals live under a detached owner of their own, which the live
// query disposes when it goes: a reader still holding a handle then reads a
// disposed signal (`try_get` answers none) rather than the runtime keeping
// two nodes per query ever made. Single thread: the container's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/expected.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/model/store_undo.hpp"
#include "vuro/persistence/id_list_changes.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/query_filter.hpp"
#include "vuro/persistence/row_cache.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::persist {

struct SqlSource {
    std::string sql;  // rows' first column is the record id
    std::vector<SqlValue> params;
    std::vector<std::string> watched_tables;
};

// What a Related filter of the query depends on in another model: its
// changes (of `key_fields` or `columns`, or any insert or remove) and, through
// a link table, any change of the links mark the query stale.
struct LiveQueryDependency {
    bool through_link = false;
    std::uint64_t link_store_id = 0;
    std::vector<std::string_view> key_fields;
    std::vector<std::string_view> columns;
    std::uint64_t store_id = 0;
};

class LiveQuery {
public:
    LiveQuery(std::optional<SqlSource> sql_source, std::string_view model, std::uint64_t store_id, QuerySpec spec);
    LiveQuery(const LiveQuery&) = delete;
    LiveQuery& operator=(const LiveQuery&) = delete;
    ~LiveQuery();

    const std::optional<SqlSource> sql_source;
    const std::string_view model;
    const std::uint64_t store_id;
    Signal<std::uint64_t> version;
    Signal<std::optional<DbError>> error;
    RefCell<std::vector<LiveQueryDependency>> relation_deps;
    RefCell<std::vector<std::string_view>> relation_columns;  // own columns that Related filters join on
    RefCell<LiveQueryPlan> state;
    // Steps since the view last took them; a reset replaces them all.
    RefCell<std::variant<std::vector<IdChange>, IdListReset>> pending_changes;
    bool stale = false;
    bool refresh_after_flush = false;

private:
    OwnerKey owner_;
};

// Creates, registers and runs a live query over model M.
template <ModelRecord M>
Rc<LiveQuery> live_query(ModelContainer& container, QuerySpec spec);
Rc<LiveQuery> live_query_for(ModelContainer& container, std::string_view model, std::uint64_t store_id, QuerySpec spec,
                             std::optional<SqlSource> sql_source);
template <ModelRecord M>
Rc<LiveQuery> sql_live_query(ModelContainer& container, std::string sql, std::vector<SqlValue> params,
                             std::vector<std::string> watched_tables);

// The current ids, re-run first when stale; reading registers the caller
// with `version` and `error`. A failed last run answers its error.
DbResult<std::vector<RecordKey>> live_query_ids(ModelContainer& container, LiveQuery& query);
// Re-runs the query and bumps `version` when the ids changed.
void live_query_refresh(ModelContainer& container, LiveQuery& query);
// Runs the query; never fails (the old ids come back on a failure).
std::vector<RecordKey> run_live_query(ModelContainer& container, LiveQuery& query);
DbResult<std::vector<RecordKey>> select_ids(ModelContainer& container, std::string_view sql,
                                            std::span<const SqlValue> params);

inline constexpr std::size_t kRecordChunk = 64;

// The records of the current ids, in id order, loading the rows the store lacks.
template <ModelRecord M>
DbResult<std::vector<M>> live_query_records(ModelContainer& container, LiveQuery& query) {
    auto ids = live_query_ids(container, query);
    if (!ids) return propagate_error(ids);
    const RecordStore<M> store = persist_container_model_store<M>(container);
    std::vector<M> records;
    for (std::size_t start = 0; start < ids->size(); start += kRecordChunk) {
        const auto chunk = std::span(*ids).subspan(start, std::min(kRecordChunk, ids->size() - start));
        if (auto loaded = load_rows(container, store.store_id, chunk); !loaded) return std::unexpected(loaded.error());
        for (RecordKey id : chunk) {
            if (!store_position_of(store, id)) {
                const RecordKey one[] = {id};
                if (auto loaded = load_rows(container, store.store_id, one); !loaded) {
                    return std::unexpected(loaded.error());
                }
                if (!store_position_of(store, id)) continue;
            }
            if (auto record = store_get(store_record_ref(store, id))) records.push_back(std::move(*record));
        }
    }
    return records;
}

// The store reference of one record, loading its row when the store lacks
// it; none when no row has that id.
template <ModelRecord M>
DbResult<std::optional<RecordRef<M>>> record_ref(ModelContainer& container, RecordKey id) {
    const RecordStore<M> store = persist_container_model_store<M>(container);
    if (!store_position_of(store, id)) {
        const RecordKey one[] = {id};
        if (auto loaded = load_rows(container, store.store_id, one); !loaded) return std::unexpected(loaded.error());
        if (!store_position_of(store, id)) return std::optional<RecordRef<M>>();
    }
    return std::optional<RecordRef<M>>(store_record_ref(store, id));
}

template <ModelRecord M>
Rc<LiveQuery> live_query(ModelContainer& container, QuerySpec spec) {
    const RecordStore<M> store = persist_container_model_store<M>(container);
    return live_query_for(container, ModelTraits<M>::table, store.store_id, std::move(spec), std::nullopt);
}

template <ModelRecord M>
Rc<LiveQuery> sql_live_query(ModelContainer& container, std::string sql, std::vector<SqlValue> params,
                             std::vector<std::string> watched_tables) {
    const RecordStore<M> store = persist_container_model_store<M>(container);
    QuerySpec spec = query_spec_add_filter({}, FilterExpr{filter::Sql{}});
    return live_query_for(container, ModelTraits<M>::table, store.store_id, std::move(spec),
                          SqlSource{std::move(sql), std::move(params), std::move(watched_tables)});
}

}  // namespace vuro::persist
