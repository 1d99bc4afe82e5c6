/*
 * Numbers closures in one mutex-guarded table shared by all threads; taking one removes it, so it
 * comes out at most once.
 */
#include "posted_closures.hpp"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace vuro::detail {
namespace {

struct Kept {
    std::mutex mutex;
    std::uintptr_t last = 0;
    std::unordered_map<std::uintptr_t, OnceFn<void()>> closures;
};

Kept& kept() {
    static Kept instance;
    return instance;
}

}  // namespace

void* posted_keep(OnceFn<void()> closure) {
    Kept& all = kept();
    std::lock_guard lock(all.mutex);
    // Counting starts at 1, so the first pointer made from a number is not null.
    const std::uintptr_t number = ++all.last;
    all.closures.emplace(number, std::move(closure));
    return reinterpret_cast<void*>(number);
}

std::optional<OnceFn<void()>> posted_take(void* data) {
    Kept& all = kept();
    std::lock_guard lock(all.mutex);
    auto found = all.closures.find(reinterpret_cast<std::uintptr_t>(data));
    if (found == all.closures.end()) return std::nullopt;
    OnceFn<void()> closure = std::move(found->second);
    all.closures.erase(found);
    return closure;
}

void posted_drop_all() {
    Kept& all = kept();
    // Destructors at the end of a pass may keep new closures, so passes repeat until the table is
    // found empty under the lock.
    for (;;) {
        std::unordered_map<std::uintptr_t, OnceFn<void()>> dropped;
        {
            std::lock_guard lock(all.mutex);
            if (all.closures.empty()) return;
            dropped.swap(all.closures);
        }
    }
}

}  // namespace vuro::detail
