/*
 * Brings the in-memory stores and what is derived from them back in line with the database file
 * after a commit. Each chosen store has the keys it already holds read again, then relation caches
 * are cleared and live queries refreshed, in that order, so that the queries run over reloaded
 * stores. After a worker's own commit, the answer left by the transaction observer decides whether
 * nothing, some tables or everything is refreshed.
 */
#include "vuro/persistence/committed_refresh.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/live_query_refresh.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/row_readers.hpp"

namespace vuro::persist {

namespace {

// Copies what a reload needs from a binding, so that the borrow of the bindings ends before
// queries and store replacements run.
struct ReloadItem {
    std::string select_list;
    std::string table;
    SharedFn<std::vector<RecordKey>()> all_keys;
    SharedFn<DbResult<bool>(std::span<const Row>)> replace_from_rows;
    const ModelBinding* binding;  // for the key predicate; bindings live as long as the container
    std::uint64_t store_id;
};

std::vector<ReloadItem> reload_items(const ModelBindings& bindings,
                                     std::optional<std::span<const std::string_view>> tables) {
    std::vector<ReloadItem> items;
    for (const auto& [store_id, binding] : bindings) {
        if (tables && std::ranges::find(*tables, binding.model_name) == tables->end()) continue;
        items.push_back({persist_select_list(binding), persist_binding_table(binding), binding.all_keys,
                         binding.replace_from_rows, &binding, store_id});
    }
    return items;
}

// Reads again only keys the store already holds, so rows new to the file are not added here. The
// rows of all chunks are gathered before the store is replaced, and a failed query therefore
// leaves its records as they were.
DbResult<bool> reload_item(ModelContainer& container, const ReloadItem& item) {
    // Done before the empty-store return, since cached links of a store without records must go
    // too.
    query_link_cache_forget_store(*container.link_cache.borrow_mut(), item.store_id);
    const std::vector<RecordKey> keys = item.all_keys();
    if (keys.empty()) return false;
    std::vector<Row> rows;
    for (std::size_t start = 0; start < keys.size(); start += kMaxKeysPerLoad) {
        // The last chunk takes what is left: if the limit were 500, 1200 keys would be read as
        // 500, 500 and 200.
        const auto chunk = std::span(keys).subspan(start, std::min(kMaxKeysPerLoad, keys.size() - start));
        KeyCondition predicate = persist_key_predicate(*item.binding, chunk);
        const std::string sql = "SELECT " + item.select_list + " FROM " + item.table + " WHERE " + predicate.text;
        auto read = with_connection(container, [&](ConnectionBackend& connection) {
            return connection.query(sql, predicate.params, [&](const SqlRow& row) { collect_rows(row, rows); });
        });
        if (!read) return propagate_error(read);
    }
    return item.replace_from_rows(rows);
}

}  // namespace

DbResult<bool> persist_reload_tables(ModelContainer& container,
                                     std::optional<std::span<const std::string_view>> tables) {
    std::vector<ReloadItem> items = reload_items(*container.bindings.borrow(), tables);
    bool changed = false;
    for (const ReloadItem& item : items) {
        auto reloaded = reload_item(container, item);
        if (!reloaded) return reloaded;
        // The reload has already run by this point, so the short circuit skips no store.
        changed = changed || *reloaded;
    }
    return changed;
}

DbStatus persist_refresh_committed(ModelContainer& container, std::optional<std::span<const std::string_view>> tables) {
    // Reloading replaces records with the file's rows, which would overwrite edits not yet
    // flushed.
    if (container.pending.borrow()->has_work()) return db_fail(DbErrorKind::Deny, std::string(kRefreshBeforeEdits));
    if (auto reloaded = persist_reload_tables(container, tables); !reloaded) {
        return propagate_error(reloaded);
    }
    if (tables) {
        persist_clear_relation_caches_for_tables(container, *tables);
        persist_refresh_tables(container, *tables);
    } else {
        persist_clear_relation_caches(container);
        persist_refresh_all(container);
    }
    if (container.poll_data_version) {
        if (auto read = container_read_data_version(container); !read) return read;
    }
    container.refresh_flag = false;
    persist_clear_error_text(container);
    return {};
}

DbStatus persist_refresh_after_commit(ModelContainer& container) {
    // Takes the answer out of the container, so that one commit's answer cannot trigger a second
    // refresh.
    std::optional<ObserverResult> answer = container.observer_result.replace(std::nullopt);
    if (!answer || std::holds_alternative<ObserverNothing>(*answer)) return {};
    // Stays set if the refresh fails, because only a completed refresh clears it.
    container.refresh_flag = true;
    DbStatus refreshed;
    if (const auto* names = std::get_if<std::vector<std::string>>(&*answer)) {
        // These views point into the strings owned by `answer`, which lives until the function
        // returns.
        const std::vector<std::string_view> tables(names->begin(), names->end());
        refreshed = persist_refresh_committed(container, std::span<const std::string_view>(tables));
    } else {
        refreshed = persist_refresh_committed(container, std::nullopt);
    }
    if (refreshed) return {};
    // A kind of its own tells the caller that the data is committed and only the refresh failed,
    // so the write must not be repeated.
    DbError failed{DbErrorKind::CommittedRefreshFailed, refreshed.error().display()};
    persist_set_error_text(container, failed.display());
    return std::unexpected(std::move(failed));
}

}  // namespace vuro::persist
