/*
 * Hashes record keys with a seed drawn for each index, and numbers the stores.
 */
#include "vuro/model/record_store.hpp"

#include "vuro/base/hash.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro {

std::size_t IdIndexHash::operator()(RecordKey key) const {
    SipHasher13 h(k0, k1);
    h.write_u64_le(key);
    return static_cast<std::size_t>(h.finish());
}

IdIndex store_id_index_new() {
    const HashKeys seed = next_thread_hash_keys();
    return IdIndex(0, IdIndexHash{seed.k0, seed.k1});
}

std::uint64_t store_next_store_id() {
    // Shared by all threads, hence atomic; the first id is 1.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace vuro
