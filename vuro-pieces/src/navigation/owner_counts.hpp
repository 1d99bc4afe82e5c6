// Counts held by reactive owners: taking one adds to a key's count until
// the owner that was current is cleaned up, and a key leaves the map when
// its count falls to zero. The map is reached through its per-thread
// accessor again at clean-up rather than held across it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "vuro/base/panic.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::pieces::detail {

template <auto Counts, class Key>
void owner_count_take(const Key& key, std::string_view what) {
    {
        auto counts = Counts().borrow_mut();
        auto found = counts->find(key);
        if (found == counts->end()) found = counts->emplace(key, 0).first;
        if (found->second == static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            panic(std::string(what) + " count overflow");
        found->second += 1;
    }
    on_cleanup(reactive_current_owner(), [key] {
        auto counts = Counts().borrow_mut();
        const auto found = counts->find(key);
        if (found != counts->end() && --found->second == 0) counts->erase(found);
    });
}

template <auto Counts, class Key>
std::uint64_t owner_count_of(const Key& key) {
    const auto counts = Counts().borrow();
    const auto found = counts->find(key);
    return found == counts->end() ? 0 : found->second;
}

}  // namespace vuro::pieces::detail
