/*
 * Fills a store's in-memory rows on demand and evicts rows again once the store outgrows the
 * container's limit. A load asks the binding which keys it lacks, queries them in chunks, hands
 * the rows to the binding and then trims with the fresh keys protected. Trimming is put off by a
 * threshold per store in trim_thresholds, so a store hovering around the limit is not listed on
 * every load. Changing the limit trims the bound stores right away and ignores those thresholds.
 */
#include "vuro/persistence/row_cache.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/committed_refresh.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/pending_filters.hpp"
#include "vuro/persistence/row_readers.hpp"

namespace vuro::persist {

namespace {

// Stops at the largest value, because a wrapped sum would give a tiny threshold and a trim on each
// load.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// How far a store may grow past its threshold before the next trim.
std::uint64_t trim_slack(std::uint64_t limit) {
    const std::uint64_t eighth = limit / 8;
    // Limits of 100, 1000 and 100000 give 64, 125 and 4096 rows.
    return std::min<std::uint64_t>(eighth >= 65 ? eighth : 64, 4096);
}

// Growth is at least one row. With 1200 rows and a slack of 125, 1200 / 8 = 150 wins, so a base of
// 1200 gives 1350.
std::uint64_t next_threshold(std::uint64_t base, std::uint64_t count, std::uint64_t slack) {
    return saturating_add(base, std::max({count / 8, slack, std::uint64_t{1}}));
}

std::optional<ModelBinding> binding_of(const ModelContainer& container, std::uint64_t store_id) {
    auto bindings = container.bindings.borrow();
    auto found = bindings->find(store_id);
    if (found == bindings->end()) return std::nullopt;
    return found->second;
}

// Keys the store lacks and that are not pending deletes, in the given order.
std::vector<RecordKey> missing_keys(const ModelContainer& container, const ModelBinding& binding,
                                    std::uint64_t store_id, std::span<const RecordKey> keys) {
    return persist_ids_to_load(
        keys, [&](RecordKey key) { return binding.position_of(key).has_value(); }, *container.pending.borrow(),
        store_id);
}

}  // namespace

// An unbound store counts as success with nothing loaded. If a later chunk fails, the rows of
// earlier chunks stay cached and no trim runs.
DbStatus load_rows(ModelContainer& container, std::uint64_t store_id, std::span<const RecordKey> keys) {
    const std::optional<ModelBinding> binding = binding_of(container, store_id);
    if (!binding) return {};
    const std::vector<RecordKey> missing = missing_keys(container, *binding, store_id, keys);
    if (missing.empty()) return {};
    const std::string select =
        "SELECT " + persist_select_list(*binding) + " FROM " + persist_binding_table(*binding) + " WHERE ";
    std::vector<RecordKey> loaded;
    for (std::size_t start = 0; start < missing.size(); start += kMaxKeysPerLoad) {
        const auto chunk = std::span(missing).subspan(start, std::min(kMaxKeysPerLoad, missing.size() - start));
        KeyCondition condition = persist_key_predicate(*binding, chunk);
        std::vector<Row> rows;
        auto read = with_connection(container, [&](ConnectionBackend& connection) {
            return connection.query(select + condition.text, condition.params,
                                    [&](const SqlRow& row) { collect_rows(row, rows); });
        });
        if (!read) return read;
        auto keys_loaded = binding->cache_rows(rows);
        if (!keys_loaded) return propagate_error(keys_loaded);
        loaded.insert(loaded.end(), keys_loaded->begin(), keys_loaded->end());
    }
    const std::unordered_set<RecordKey> asked(missing.begin(), missing.end());
    std::erase_if(loaded, [&](RecordKey key) { return !asked.contains(key); });
    trim_rows(container, store_id, loaded, false);
    return {};
}

void trim_rows(ModelContainer& container, std::uint64_t store_id, std::span<const RecordKey> protected_keys,
               bool force) {
    const std::uint64_t limit = container.row_cache_limit;
    if (limit == kNoRowCacheLimit) return;
    const std::optional<ModelBinding> binding = binding_of(container, store_id);
    if (!binding) return;
    const std::uint64_t count = binding->count();
    const std::uint64_t slack = force ? 0 : trim_slack(limit);
    std::uint64_t threshold = limit;
    // A store without a recorded threshold may reach limit plus slack, 1125 rows for a limit of
    // 1000. A forced trim starts at the limit itself.
    if (!force) {
        auto thresholds = container.trim_thresholds.borrow();
        auto found = thresholds->find(store_id);
        threshold = found != thresholds->end() ? found->second : saturating_add(limit, slack);
    }
    // Past this point the threshold is raised before the work, so the early return for a store in
    // rewrite_models does not repeat the listing on each load.
    if (count <= threshold) return;
    (*container.trim_thresholds.borrow_mut())[store_id] = next_threshold(count, count, slack);

    const std::vector<RecordKey> listed = binding->all_keys();
    std::vector<RecordKey> candidates;
    {
        auto pending = container.pending.borrow();
        if (std::ranges::find(pending->rewrite_models, store_id) != pending->rewrite_models.end()) return;
        const std::unordered_set<RecordKey> kept(protected_keys.begin(), protected_keys.end());
        for (RecordKey key : listed) {
            // Rows with a pending operation stay, as do the protected ones, so a store can remain
            // above its limit.
            if (kept.contains(key) || pending->ops.contains({store_id, key})) continue;
            candidates.push_back(key);
        }
    }
    const std::uint64_t excess = listed.size() > limit ? listed.size() - limit : 0;
    const std::uint64_t removed = excess == 0 ? 0 : binding->evict(candidates, excess);
    if (removed > 0) {
        auto cache = container.link_cache.borrow_mut();
        // Looks up each candidate again after the eviction, since evict returns how many rows went
        // but not which.
        for (RecordKey key : candidates) {
            if (!binding->position_of(key)) query_link_cache_forget(*cache, store_id, key);
        }
    }
    // Room is counted from the larger of limit and remaining rows: with limit 1000 and slack 125,
    // 1000 rows left give 1125, while 1600 left give 1800.
    const std::uint64_t left = count > removed ? count - removed : 0;
    (*container.trim_thresholds.borrow_mut())[store_id] = next_threshold(std::max(limit, left), left, slack);
}

// A limit of 0 is raised to 1. Store ids are gathered first, so trimming starts after the walk
// over the bindings has ended.
void set_row_cache_limit(ModelContainer& container, std::uint64_t limit) {
    container.row_cache_limit = limit == 0 ? 1 : limit;
    std::vector<std::uint64_t> stores;
    for (const auto& [store_id, binding] : *container.bindings.borrow()) stores.push_back(store_id);
    for (std::uint64_t store_id : stores) trim_rows(container, store_id, {}, true);
}

}  // namespace vuro::persist
