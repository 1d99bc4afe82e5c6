/*
 * Keeps loaded link entries within a size budget and drops the oldest inserted ones first. The map
 * holds the entries, the queue their insertion order and `total` the sum of their sizes, so each
 * change has to update all three. An insertion removes the key's previous entry before adding the
 * new one, which keeps a key from standing in the queue twice.
 */
#include "vuro/persistence/link_cache.hpp"

#include <algorithm>

namespace vuro::persist {

namespace {

template <class Doomed>
void forget_if(LinkCache& cache, Doomed doomed) {
    std::erase_if(cache.queue, doomed);
    for (auto it = cache.entries.begin(); it != cache.entries.end();) {
        if (!doomed(it->first)) {
            ++it;
            continue;
        }
        // Capped at the current total, because the unsigned sum would otherwise wrap to a huge
        // value and evict everything.
        cache.total -= std::min(cache.total, it->second->size);
        it = cache.entries.erase(it);
    }
}

}  // namespace

void query_link_cache_remove(LinkCache& cache, const LinkCacheKey& key) {
    auto found = cache.entries.find(key);
    if (found == cache.entries.end()) return;
    cache.total -= std::min(cache.total, found->second->size);
    cache.entries.erase(found);
    if (auto queued = std::ranges::find(cache.queue, key); queued != cache.queue.end()) cache.queue.erase(queued);
}

void query_link_cache_insert(LinkCache& cache, LinkCacheKey key, std::shared_ptr<const LinkCacheEntry> entry,
                             std::uint64_t budget) {
    // The old entry goes even when the new one is not kept: it no longer holds.
    query_link_cache_remove(cache, key);
    // A null entry, or one larger than the whole budget, is not stored; an entry exactly as large
    // as the budget is.
    if (!entry || entry->size > budget) return;
    cache.total += entry->size;
    cache.queue.push_back(key);
    cache.entries.emplace(std::move(key), std::move(entry));
    // With a budget of 100 and entries of 60 and 30, adding 40 makes 130; dropping the oldest, 60,
    // leaves 70 and ends the loop.
    while (cache.total > budget && !cache.queue.empty()) {
        const LinkCacheKey oldest = std::move(cache.queue.front());
        cache.queue.pop_front();
        if (auto found = cache.entries.find(oldest); found != cache.entries.end()) {
            cache.total -= std::min(cache.total, found->second->size);
            cache.entries.erase(found);
        }
    }
}

void query_link_cache_forget(LinkCache& cache, std::uint64_t store_id, RecordKey key) {
    forget_if(cache, [&](const LinkCacheKey& k) {
        // Matches on the first word of the key alone, so one call drops all entries of that record
        // whatever words follow. Keys without words are left alone.
        return k.store_id == store_id && !k.words.empty() && k.words.front() == key;
    });
}

void query_link_cache_forget_store(LinkCache& cache, std::uint64_t store_id) {
    forget_if(cache, [&](const LinkCacheKey& k) { return k.store_id == store_id; });
}

}  // namespace vuro::persist
