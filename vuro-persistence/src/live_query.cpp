/*
 * Runs live queries against the database and keeps their id lists, errors and change logs current.
 * A query is either given SQL or a spec that is translated to SQL, with a row-by-row fallback when
 * the connection cannot evaluate the filter. live_query_for registers a query and fills it the
 * first time; live_query_refresh reruns it later and records the difference. Readers go through
 * live_query_ids, which first brings a stale query up to date and then subscribes to its version
 * and error signals.
 */
#include "vuro/persistence/live_query.hpp"

#include <algorithm>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/filter_eval.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/query_context.hpp"
#include "vuro/persistence/query_sql.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/persistence/sql_text.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::persist {

namespace {

// Only a model bound to a named schema other than main or temp can be unavailable, namely while
// that schema is not in the attached list. A store without a binding counts as available.
bool model_available(const ModelContainer& container, std::uint64_t store_id) {
    auto bindings = container.bindings.borrow();
    auto found = bindings->find(store_id);
    if (found == bindings->end() || !found->second.schema_name) return true;
    const std::string_view schema = *found->second.schema_name;
    if (schema == "main" || schema == "temp") return true;
    return std::ranges::find(*container.attached_databases.borrow(), schema) !=
           container.attached_databases.borrow()->end();
}

// Rows the connection cannot decide, decided here; ids in statement order, cut to the limit.
DbResult<std::vector<RecordKey>> run_fallback(ModelContainer& container, const QuerySpec& spec,
                                              const QueryStatement& statement) {
    std::vector<std::string> names(statement.read_columns.begin(), statement.read_columns.end());
    std::vector<RecordKey> ids;
    const auto accepts = [&](RecordKey key, std::span<const std::string> columns, std::span<const SqlValue> values) {
        const NamedRow row{columns, values};
        const auto getter = [&](std::string_view column) { return persist_row_value_by_name(row, column); };
        // The filter has three-valued logic as in SQL, so a row whose result is unknown is left
        // out just like a false one.
        return filter_eval_row(spec.filter, key, getter) == TruthValue::True;
    };
    auto read = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(statement.sql, statement.params,
                                [&](const SqlRow& row) { collect_matching_ids(row, names, accepts, ids); });
    });
    if (!read) return propagate_error(read);
    // The limit must count accepted rows, so it is applied after filtering: with a limit of 2 and
    // rows rejected, accepted, accepted, accepted, the second and third are kept.
    if (spec.limit && ids.size() > *spec.limit) ids.resize(*spec.limit);
    return ids;
}

DbResult<std::vector<RecordKey>> run_spec(ModelContainer& container, std::string_view model, const QuerySpec& spec) {
    const QueryContext resolver = persist_query_context(container);
    auto built = query_select_ids_sql(model, spec, resolver);
    if (built) return select_ids(container, built->sql, built->params);
    // Only a missing fold leads to the fallback; other build errors are reported as unsupported
    // straight away.
    if (built.error().kind == QueryBuildError::Kind::FoldUnavailable) {
        auto fallback = query_fallback_sql(model, spec, resolver);
        if (fallback) return run_fallback(container, spec, *fallback);
        // The fallback's own build error replaces the first one, so the shared return below
        // reports the reason that finally stopped the query.
        built = std::unexpected(fallback.error());
    }
    return db_fail(DbErrorKind::Unsupported, query_build_error_text(built.error()));
}

std::optional<std::uint64_t> store_of_model(const ModelContainer& container, std::string_view model) {
    for (const auto& [store_id, binding] : *container.bindings.borrow()) {
        if (binding.model_name == model) return store_id;
    }
    return std::nullopt;
}

void add_once(std::vector<std::string_view>& list, std::string_view name) {
    if (std::ranges::find(list, name) == list.end()) list.push_back(name);
}

// What each Related filter depends on, from the first relation that matches it.
void resolve_dependencies(const ModelContainer& container, LiveQuery& query) {
    std::vector<LiveQueryDependency> deps;
    std::vector<std::string_view> own_columns;
    // The relation lists are copied, so no borrow of the container's lists is held while they are
    // searched.
    const auto references = *container.relation_patterns.borrow();
    const auto memberships = *container.relation_links.borrow();
    const auto column_relations = *container.column_relations.borrow();
    for (const RelationDependency& node : query.state.borrow()->relations) {
        const auto reference = std::ranges::find_if(references, [&](const Rc<ReferenceRelation>& r) {
            return (r->parent_model == node.model && r->name == node.field) ||
                   (r->child_model == node.model && r->reference_field == node.field);
        });
        if (reference != references.end()) {
            const ReferenceRelation& r = **reference;
            if (r.parent_model == node.model && r.name == node.field) {
                // Seen from the parent, the result depends on the child store: a child joins or
                // leaves when its reference field changes, and the order field can change which
                // child comes first.
                std::vector<std::string_view> key_fields{r.reference_field};
                if (r.order_field) key_fields.push_back(*r.order_field);
                deps.push_back({false, 0, std::move(key_fields), node.columns, r.child_store});
            } else {
                // Seen from the child, the link is stored in the child's own column. It is added
                // to the query's columns only when the child is the queried model itself.
                if (node.model == query.model) add_once(own_columns, r.reference_column);
                deps.push_back({false, 0, {}, node.columns, r.parent_store});
            }
            continue;
        }
        const auto pair = std::ranges::find_if(
            column_relations, [&](const ColumnRelation& r) { return r.model == node.model && r.field == node.field; });
        if (pair != column_relations.end()) {
            if (node.model == query.model) add_once(own_columns, pair->column);
            auto target = store_of_model(container, pair->target_model);
            if (!target) continue;
            std::vector<std::string_view> columns = node.columns;
            // The joined column of the target matters as much as the filtered ones, since changing
            // it changes which rows match.
            columns.push_back(pair->target_column);
            deps.push_back({false, 0, {}, std::move(columns), *target});
            continue;
        }
        for (const Rc<MembershipRelation>& r : memberships) {
            const bool side0 = r->side0_model == node.model && r->name == node.field;
            const bool side1 = r->side1_model == node.model && r->inverse_name == node.field;
            if (!side0 && !side1) continue;
            // A membership lives in a separate link store, so the dependency names that store as
            // well as the one on the far side of the relation.
            deps.push_back({true, r->link_store, {}, node.columns, side0 ? r->side1_store : r->side0_store});
            break;
        }
    }
    query.relation_deps.replace(std::move(deps));
    query.relation_columns.replace(std::move(own_columns));
}

}  // namespace

LiveQuery::LiveQuery(std::optional<SqlSource> source, std::string_view model_name, std::uint64_t store, QuerySpec spec)
    : sql_source(std::move(source)),
      model(model_name),
      store_id(store),
      state(live_query_plan_new(std::move(spec))),
      pending_changes(std::vector<IdChange>{}),
      owner_(reactive_owner_new_detached()) {
    // Both signals are created in owner_, which the destructor disposes, so they last exactly as
    // long as the query.
    version = signal_new_in(owner_, std::uint64_t{0});
    error = signal_new_in(owner_, std::optional<DbError>());
}

LiveQuery::~LiveQuery() { reactive_owner_dispose(owner_); }

DbResult<std::vector<RecordKey>> select_ids(ModelContainer& container, std::string_view sql,
                                            std::span<const SqlValue> params) {
    std::vector<RecordKey> ids;
    auto read = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(sql, params, [&](const SqlRow& row) { collect_keys(row, ids); });
    });
    if (!read) return propagate_error(read);
    return ids;
}

// Answers the ids the query should now have and records the outcome in its error signal. It does
// not store the ids; the callers do, each in its own way.
std::vector<RecordKey> run_live_query(ModelContainer& container, LiveQuery& query) {
    // A model whose database is not attached gives an empty list instead of an error from a table
    // that cannot be found.
    if (!model_available(container, query.store_id)) return {};
    DbResult<std::vector<RecordKey>> ids = query.sql_source
                                               ? select_ids(container, query.sql_source->sql, query.sql_source->params)
                                               : run_spec(container, query.model, query.state.borrow()->spec.clone());
    if (!ids) {
        persist_set_error_text(container, ids.error().display());
        query.error.set(ids.error());
        // After a failure the previous ids are returned, so a refresh sees no difference and
        // readers learn of the failure through the error signal.
        return query.state.borrow()->ids;
    }
    query.error.set_if_changed(std::nullopt);
    return std::move(*ids);
}

void live_query_refresh(ModelContainer& container, LiveQuery& query) {
    std::vector<RecordKey> ids = run_live_query(container, query);
    IdListChange change = live_query_id_changes(*query.state.borrow_mut(), std::move(ids));
    if (std::holds_alternative<IdListUnchanged>(change)) return;
    {
        auto log = query.pending_changes.borrow_mut();
        auto* steps = std::get_if<std::vector<IdChange>>(&*log);
        auto* fresh = std::get_if<std::vector<IdChange>>(&change);
        // Steps can be appended only to steps. Once either side is a reset the log is a reset, and
        // it stays one through later refreshes, since steps relative to an unknown list would be
        // useless.
        if (steps && fresh) {
            steps->insert(steps->end(), fresh->begin(), fresh->end());
        } else {
            *log = IdListReset{};
        }
    }
    // The version is raised after the log borrow has ended, because setting it can wake readers
    // that take the log. The untracked read keeps this function from subscribing to the signal it
    // sets.
    query.version.set(query.version.get_untracked() + 1);
}

Rc<LiveQuery> live_query_for(ModelContainer& container, std::string_view model, std::uint64_t store_id, QuerySpec spec,
                             std::optional<SqlSource> sql_source) {
    const bool pending = container.pending.borrow()->has_work();
    auto query = std::make_shared<LiveQuery>(std::move(sql_source), model, store_id, std::move(spec));
    // Set before the flush below, so if changes remain pending the query is rerun by the flush
    // that finally writes them.
    query->refresh_after_flush = pending;
    resolve_dependencies(container, *query);
    // The container's list holds weak entries, so the returned pointer is what keeps the query
    // alive.
    container.live_queries.borrow_mut()->push_back(query);
    if (container.auto_flush && container.pending.borrow()->has_work()) (void)persist_container_flush(container);
    std::vector<RecordKey> ids = run_live_query(container, *query);
    // The first result is stored directly and not compared with the empty list, so no insertions
    // are logged for it.
    live_query_set_ids(*query->state.borrow_mut(), std::move(ids));
    return query;
}

DbResult<std::vector<RecordKey>> live_query_ids(ModelContainer& container, LiveQuery& query) {
    if (query.stale) {
        if (container.auto_flush) (void)persist_container_flush(container);
        // Tested again because a flush normally refreshes the query and clears the flag. It is
        // still set when auto_flush is off, or when the flush failed or was already under way.
        if (query.stale) {
            query.stale = false;
            live_query_refresh(container, query);
        }
    }
    (void)query.version.get();
    std::vector<RecordKey> ids = query.state.borrow()->ids;
    // A current error takes precedence over the ids, which may date from the last successful run.
    // Reading the signal also subscribes the caller to it.
    if (auto failed = query.error.get()) return std::unexpected(std::move(*failed));
    return ids;
}

}  // namespace vuro::persist
