/*
 * Decides which live queries a change affects and reruns them. persist_mark_stale sets flags when
 * a record changes in memory; persist_refresh_flushed consumes those flags after a write, while
 * the other two refresh functions rerun queries without waiting for a flag. Queries given as SQL
 * are matched by the tables they watch, and the others by store, columns and relation
 * dependencies.
 */
#include "vuro/persistence/live_query_refresh.hpp"

#include <algorithm>

#include "vuro/persistence/live_query.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/sql_text.hpp"

namespace vuro::persist {

namespace {

// Drops the entries of queries that are gone; answers the live ones.
std::vector<Rc<LiveQuery>> live_queries(ModelContainer& container) {
    // The result holds strong pointers and the list borrow ends on return, so callers can refresh
    // queries that register or drop others without disturbing the loop.
    auto list = container.live_queries.borrow_mut();
    std::erase_if(*list, [](const Weak<LiveQuery>& entry) { return entry.expired(); });
    std::vector<Rc<LiveQuery>> live;
    for (const Weak<LiveQuery>& entry : *list) {
        if (Rc<LiveQuery> query = entry.lock()) live.push_back(std::move(query));
    }
    return live;
}

bool watches(const LiveQuery& query, std::string_view table) {
    return std::ranges::find(query.sql_source->watched_tables, table) != query.sql_source->watched_tables.end();
}

// The table a writing statement names: INSERT INTO, INSERT OR REPLACE INTO, UPDATE or DELETE FROM, then a quoted name.
std::optional<std::string> written_table(std::string_view sql) {
    for (std::string_view prefix : {"INSERT INTO ", "INSERT OR REPLACE INTO ", "UPDATE ", "DELETE FROM "}) {
        if (!sql.starts_with(prefix)) continue;
        return persist_unquote_identifier(sql.substr(prefix.size()));
    }
    return std::nullopt;
}

// Whether a change of another model reaches the query through a Related filter.
template <class Listed>
bool dependency_touched(const std::vector<LiveQueryDependency>& deps, const ChangeRecord& change, Listed listed) {
    const std::uint64_t store_id = change.path[0];
    for (const LiveQueryDependency& dep : deps) {
        // Any change in the link store can alter who is related to whom, so neither kind nor
        // column is checked.
        if (dep.through_link && dep.link_store_id == store_id) return true;
        if (dep.store_id != store_id) continue;
        // A path of just the store id means the store as a whole changed, and no column can rule
        // the query out.
        if (change.path.size() == 1) return true;
        // An update matters only if it touches a key field, compared by field label, or a column
        // the filter reads. Insertions and removals always matter, and moves never do.
        if (change.kind == vuro::ChangeKind::Update) {
            if (std::ranges::find(dep.key_fields, change.label) != dep.key_fields.end() || listed(dep.columns)) {
                return true;
            }
        } else if (change.kind != vuro::ChangeKind::Move) {
            return true;
        }
    }
    return false;
}

}  // namespace

void persist_mark_stale(ModelContainer& container, const ChangeRecord& change) {
    if (change.path.empty()) return;
    const std::vector<Rc<LiveQuery>> queries = live_queries(container);
    if (change.path.size() > 1 && change.path[1] == store_all_records_key) return;
    const std::uint64_t store_id = change.path[0];
    std::optional<std::string_view> model;
    bool column_known = false;
    std::optional<std::string> column;  // known but absent: a field no column stores, which matches nothing
    {
        auto bindings = container.bindings.borrow();
        if (auto found = bindings->find(store_id); found != bindings->end()) {
            model = found->second.model_name;
            if (change.path.size() >= 3) {
                // A path of three or more parts reaches down to a field, so the change can be
                // narrowed to a column. Shorter paths leave this false and an update then counts
                // as touching every column of the query's own store.
                column_known = true;
                const auto& fields = found->second.field_names;
                auto field = std::ranges::find(fields, change.label);
                if (field != fields.end())
                    column = found->second.columns[static_cast<std::size_t>(field - fields.begin())];
            }
        }
    }
    for (const Rc<LiveQuery>& query : queries) {
        if (query->stale) continue;
        if (query->sql_source) {
            // Such a query gets only the stale flag, since persist_refresh_flushed also finds it
            // through the tables the written statements name.
            if (model && watches(*query, *model)) query->stale = true;
            continue;
        }
        const auto listed = [&](const std::vector<std::string_view>& names) {
            return column && std::ranges::find(names, *column) != names.end();
        };
        bool touched = false;
        if (query->store_id == store_id) {
            touched = change.path.size() == 1 || change.kind == vuro::ChangeKind::Insert ||
                      change.kind == vuro::ChangeKind::Remove;
            if (!touched && change.kind == vuro::ChangeKind::Update) {
                // Besides the filter's own columns, a change to a column that holds one of the
                // query's relations can change the result.
                touched = !column_known || listed(query->state.borrow()->columns) ||
                          listed(*query->relation_columns.borrow());
            }
        }
        if (!touched) touched = dependency_touched(*query->relation_deps.borrow(), change, listed);
        if (!touched) continue;
        query->stale = true;
        // The two flags end at different times. A read before the flush clears stale and sees the
        // old rows, while this flag stays set so the flush reruns the query once the new rows are
        // written.
        query->refresh_after_flush = true;
    }
}

void persist_refresh_all(ModelContainer& container) {
    for (const Rc<LiveQuery>& query : live_queries(container)) {
        // Cleared before the rerun, so a change arriving during the refresh can mark the query
        // again.
        query->stale = false;
        live_query_refresh(container, *query);
    }
}

void persist_refresh_tables(ModelContainer& container, std::span<const std::string_view> tables) {
    // Table names are turned into store ids once, because queries without SQL are compared by
    // store.
    std::vector<std::uint64_t> stores;
    for (const auto& [store_id, binding] : *container.bindings.borrow()) {
        if (std::ranges::find(tables, binding.model_name) != tables.end()) stores.push_back(store_id);
    }
    for (const Rc<LiveQuery>& query : live_queries(container)) {
        const bool affected = query->sql_source
                                  ? std::ranges::any_of(tables, [&](std::string_view t) { return watches(*query, t); })
                                  : std::ranges::find(stores, query->store_id) != stores.end();
        if (!affected) continue;
        query->stale = false;
        live_query_refresh(container, *query);
    }
}

void persist_refresh_flushed(ModelContainer& container, std::span<const WriteStatement> statements) {
    for (const Rc<LiveQuery>& query : live_queries(container)) {
        // The single bar is needed: with a short-circuit the second exchange would be skipped
        // whenever stale was set, and the leftover flag would cause another rerun at the next
        // flush.
        const bool flagged = std::exchange(query->stale, false) | std::exchange(query->refresh_after_flush, false);
        if (flagged) {
            live_query_refresh(container, *query);
            continue;
        }
        if (!query->sql_source) continue;
        for (const WriteStatement& statement : statements) {
            auto table = written_table(statement.sql);
            if (!table || !watches(*query, *table)) continue;
            live_query_refresh(container, *query);
            // One matching statement is enough; ten inserts into a watched table still cause a
            // single rerun.
            break;
        }
    }
}

}  // namespace vuro::persist
