// The container's cache of related-id lists, bounded by a size budget: the
// oldest entry goes first when the running total passes the budget, and an
// entry larger than the whole budget is never kept. Entries are keyed by a
// store id and the record key words of the entry; the first word is always the
// record the entry belongs to, which is how a record's entries are found again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "vuro/model/record_key.hpp"

namespace vuro::persist {

struct LinkCacheKey {
    std::uint64_t store_id = 0;
    std::vector<RecordKey> words;  // the entry's record first
    friend auto operator<=>(const LinkCacheKey&, const LinkCacheKey&) = default;
};

struct LinkCacheEntry {
    std::vector<RecordKey> ids;
    std::uint64_t size = 0;  // what the entry counts against the budget
};

struct LinkCache {
    std::deque<LinkCacheKey> queue;  // oldest first
    std::map<LinkCacheKey, std::shared_ptr<const LinkCacheEntry>> entries;
    std::uint64_t total = 0;
};

void query_link_cache_remove(LinkCache& cache, const LinkCacheKey& key);
// Any old entry under the key goes first, so a re-inserted key is the newest.
void query_link_cache_insert(LinkCache& cache, LinkCacheKey key, std::shared_ptr<const LinkCacheEntry> entry,
                             std::uint64_t budget);
// Drops every entry that belongs to the record.
void query_link_cache_forget(LinkCache& cache, std::uint64_t store_id, RecordKey key);
void query_link_cache_forget_store(LinkCache& cache, std::uint64_t store_id);

// The flush path's names for the same cache: an owner is a store id, a
// record the first key word.
using SharedTextCache = LinkCache;
using SharedTextKey = LinkCacheKey;

inline void persist_text_cache_remove(LinkCache& cache, const LinkCacheKey& key) {
    query_link_cache_remove(cache, key);
}
inline void persist_text_cache_forget_record(LinkCache& cache, std::uint64_t owner, RecordKey record) {
    query_link_cache_forget(cache, owner, record);
}
inline void persist_text_cache_forget_owner(LinkCache& cache, std::uint64_t owner) {
    query_link_cache_forget_store(cache, owner);
}
inline void persist_text_cache_insert(LinkCache& cache, LinkCacheKey key, std::shared_ptr<const LinkCacheEntry> entry,
                                      std::uint64_t budget) {
    query_link_cache_insert(cache, std::move(key), std::move(entry), budget);
}

}  // namespace vuro::persist
