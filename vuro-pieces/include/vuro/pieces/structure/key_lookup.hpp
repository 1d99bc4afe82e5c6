// Pairs each key of a list with the value a map holds for it, in the list's
// order; a key the map lacks gets none.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vuro::pieces {

template <class V>
std::vector<std::pair<std::uint64_t, std::optional<V>>> lookup_keys(
    const std::vector<std::uint64_t>& keys, const std::unordered_map<std::uint64_t, V>& values) {
    std::vector<std::pair<std::uint64_t, std::optional<V>>> found;
    found.reserve(keys.size());
    for (std::uint64_t key : keys) {
        const auto it = values.find(key);
        found.emplace_back(key, it == values.end() ? std::nullopt : std::optional<V>(it->second));
    }
    return found;
}

}  // namespace vuro::pieces
