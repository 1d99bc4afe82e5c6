/*
 * Looks up keyed entries by linear search, where the first match wins.
 */
#include "vuro/pieces/structure/keyed_lookups.hpp"

namespace vuro::pieces {

std::vector<KeyPosition> render_key_fractions_to_positions(std::vector<KeyedFraction> entries,
                                                           const std::vector<std::string>& keys) {
    std::vector<KeyPosition> positions;
    for (KeyedFraction& entry : entries) {
        const auto found = std::find(keys.begin(), keys.end(), entry.key);
        // Entries with an unknown key are dropped, so the result can be shorter than the input but
        // keeps its order.
        if (found == keys.end()) continue;
        // A present value is clamped, 1.4 to 1.0; a missing or non-finite one is passed on
        // unclamped with the flag false.
        const bool present = entry.has_value && std::isfinite(entry.value);
        positions.push_back({static_cast<std::size_t>(found - keys.begin()), present,
                             present ? std::min(1.0, std::max(0.0, entry.value)) : entry.value});
    }
    return positions;
}

KeyedState render_find_item_by_key(const std::vector<KeyedState>& entries, std::string_view key) {
    for (const KeyedState& entry : entries)
        if (entry.key == key && entry.state != 2) return entry;
    return KeyedState{};
}

}  // namespace vuro::pieces
