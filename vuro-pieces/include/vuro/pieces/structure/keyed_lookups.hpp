// Translations the list, tree and sidebar bindings make between row keys,
// row positions, entry names and row values. Results keep the order of the
// input list; inputs with no match are left out, never an error. Text
// comparisons are byte equality.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/panic.hpp"
#include "vuro/pieces/structure/row_store.hpp"

namespace vuro::pieces {

// For each id, the position of the first entry whose name equals it.
template <class Entry, class NameOf>
std::vector<std::size_t> render_positions_of_ids(const std::vector<std::string>& ids, const std::vector<Entry>& entries,
                                                 NameOf name_of) {
    std::vector<std::size_t> positions;
    for (const std::string& id : ids)
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (std::string_view(name_of(entries[i])) == id) {
                positions.push_back(i);
                break;
            }
    return positions;
}

// Moves the entries out of the listed slots, in list order. A position past
// the slots or a slot already emptied is a broken invariant of the caller.
template <class Entry>
std::vector<Entry> render_take_entries_at(const std::vector<std::size_t>& positions,
                                          std::vector<std::optional<Entry>>& slots) {
    std::vector<Entry> taken;
    taken.reserve(positions.size());
    for (std::size_t position : positions) {
        if (position >= slots.size()) panic("entry position out of range");
        if (!slots[position]) panic("entry slot already taken");
        taken.push_back(std::move(*slots[position]));
        slots[position].reset();
    }
    return taken;
}

template <class Pred>
std::vector<std::size_t> render_indices_where(std::size_t start, std::size_t end, Pred pred) {
    std::vector<std::size_t> found;
    for (std::size_t i = start; i < end; ++i)
        if (pred(i)) found.push_back(i);
    found.shrink_to_fit();
    return found;
}

// `map(item)` for each index below the item count.
template <class Item, class Map>
auto render_map_rows_at(const std::vector<std::size_t>& indices, const std::vector<Item>& items, Map map) {
    std::vector<std::decay_t<decltype(map(items.front()))>> values;
    for (std::size_t index : indices)
        if (index < items.size()) values.push_back(map(items[index]));
    return values;
}

// As above, leaving out items whose text is none.
template <class Item, class TextOf>
std::vector<std::string> render_row_texts_at(const std::vector<std::size_t>& indices, const std::vector<Item>& items,
                                             TextOf text_of) {
    std::vector<std::string> texts;
    for (std::size_t index : indices)
        if (index < items.size())
            if (std::optional<std::string> text = text_of(items[index])) texts.push_back(std::move(*text));
    return texts;
}

// The key texts of the keys that have a row, skipping those `excluded` accepts.
template <class Row, class Excluded>
std::vector<std::string> render_row_ids_unless(const std::vector<std::uint64_t>& keys, Excluded excluded,
                                               const RowStore<Row>& store) {
    std::vector<std::string> texts;
    for (std::uint64_t key : keys) {
        if (excluded(key)) continue;
        if (std::optional<std::string> text = store.with_row(key)) texts.push_back(std::move(*text));
    }
    return texts;
}

template <class Row>
std::vector<std::string> render_row_ids_of_keys(const std::vector<std::uint64_t>& keys, const RowStore<Row>& store) {
    return render_row_ids_unless(
        keys, [](std::uint64_t) { return false; }, store);
}

template <class Row, class TextOf>
bool render_any_row_text_equals(const std::vector<std::uint64_t>& keys, const RowStore<Row>& store, TextOf text_of,
                                std::string_view text) {
    for (std::uint64_t key : keys)
        if (std::optional<Row> row = store.row(key))
            if (std::optional<std::string> found = text_of(*row); found && *found == text) return true;
    return false;
}

// The positions (counted from `first`) of the items whose key is in the set
// and which `rejected` answers true for.
template <class Item, class KeyOf, class Set, class Rejected>
std::vector<std::size_t> render_collect_ids_in_set(const std::vector<Item>& items, KeyOf key_of, const Set& keys,
                                                   Rejected rejected, std::size_t first = 0) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (keys.contains(key_of(items[i])) && !rejected(items[i])) positions.push_back(first + i);
    return positions;
}

// The members of `a` not in `b`, in `a`'s iteration order.
template <class Set>
std::vector<std::uint64_t> render_collect_set_difference(const Set& a, const Set& b) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t key : a)
        if (!b.contains(key)) out.push_back(key);
    return out;
}

template <class Set>
void render_set_extend_from_vec(Set& set, std::vector<std::uint64_t> values) {
    set.insert(values.begin(), values.end());
}

template <class Map>
std::vector<std::uint64_t> render_collect_range_mapped(std::size_t start, std::size_t end, Map map) {
    std::vector<std::uint64_t> out;
    out.reserve(end > start ? end - start : 0);
    for (std::size_t i = start; i < end; ++i) out.push_back(map(i));
    return out;
}

struct KeyedFraction {
    std::string key;
    bool has_value = false;
    double value = 0;
};
struct KeyPosition {
    std::size_t position = 0;
    bool present = false;
    double value = 0;
    friend bool operator==(const KeyPosition&, const KeyPosition&) = default;
};

// Each entry at its key's first position; a present value is finite and
// clamped into [0, 1]; entries whose key is not listed are dropped.
std::vector<KeyPosition> render_key_fractions_to_positions(std::vector<KeyedFraction> entries,
                                                           const std::vector<std::string>& keys);

struct KeyedState {
    std::string key;
    std::uint8_t state = 2;  // 2: an empty entry
    std::uint64_t payload = 0;
    friend bool operator==(const KeyedState&, const KeyedState&) = default;
};

// The first non-empty entry with the key; an empty entry when there is none.
KeyedState render_find_item_by_key(const std::vector<KeyedState>& entries, std::string_view key);

}  // namespace vuro::pieces
