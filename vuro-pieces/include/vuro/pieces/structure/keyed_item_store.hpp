// The item store behind keyed children and list rows: the items of the last
// refresh and the key hash of each, plus the operations that hand one item to
// a cell as an (item, key) signal pair and keep that pair current. Keys are
// matched by hash alone (SipHash-1-3, zero key, over the key's byte form), so
// two keys with equal hashes are one key. Each list sits in its own borrow
// cell; the source and key callables run while no borrow is held, so they may
// read the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

// A key is a text, a 64-bit number, or a number with a text.
using NumberTextKey = std::pair<std::uint64_t, std::string>;

std::uint64_t key_hash(std::string_view text);
std::uint64_t key_hash(std::uint64_t number);
std::uint64_t key_hash(const NumberTextKey& key);

// One cell's view of its item: a copy of the item and that item's key.
template <class T, class K>
struct CellSignals {
    Signal<T> item;
    Signal<K> key;
};

template <class T, class K>
class KeyedItemStore {
public:
    KeyedItemStore(SharedFn<std::vector<T>()> source, SharedFn<K(const T&)> key)
        : source_(std::move(source)), key_(std::move(key)) {}

    // Re-reads the source (tracked when run in an effect) and answers the new
    // key hashes in item order.
    std::vector<std::uint64_t> refresh() {
        std::vector<T> fresh = source_();
        std::vector<std::uint64_t> hashes;
        hashes.reserve(fresh.size());
        for (const T& item : fresh) hashes.push_back(key_hash(key_(item)));
        items_.replace(std::move(fresh));
        {
            auto keys = keys_.borrow_mut();
            keys->clear();
            keys->insert(keys->end(), hashes.begin(), hashes.end());
        }
        return hashes;
    }

    // Signals for the item at `index`, made under the current owner; none
    // past the end.
    std::optional<CellSignals<T, K>> new_signals(std::size_t index,
                                                 std::source_location at = std::source_location::current()) const {
        std::optional<T> item = item_at(index);
        if (!item) return std::nullopt;
        K key = key_(*item);
        Signal<T> item_signal = make_signal(std::move(*item), at);
        Signal<K> key_signal = make_signal(std::move(key), at);
        return CellSignals<T, K>{item_signal, key_signal};
    }

    // Writes the key, then the item, at `index` into the cell; both writes
    // notify even when nothing changed. Past the end nothing is written.
    void update(const CellSignals<T, K>& cell, std::size_t index) const {
        std::optional<T> item = item_at(index);
        if (!item) return;
        cell.key.set(key_(*item));
        cell.item.set(std::move(*item));
    }

    // The list's own edits: the items and their hashes change together.
    // Answer false (and change nothing) for a position past the end.
    bool erase_at(std::size_t index) {
        auto items = items_.borrow_mut();
        auto keys = keys_.borrow_mut();
        if (index >= items->size()) return false;
        items->erase(items->begin() + static_cast<std::ptrdiff_t>(index));
        keys->erase(keys->begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    bool move_row(std::size_t from, std::size_t to) {
        auto items = items_.borrow_mut();
        auto keys = keys_.borrow_mut();
        if (from >= items->size() || to >= items->size()) return false;
        move_entry(*items, from, to);
        move_entry(*keys, from, to);
        return true;
    }
    std::vector<std::uint64_t> key_hashes() const { return *keys_.borrow(); }
    std::uint64_t key_hash_at(std::size_t index) const {
        const auto keys = keys_.borrow();
        return index < keys->size() ? (*keys)[index] : 0;
    }
    std::optional<K> key_at(std::size_t index) const {
        std::optional<T> item = item_at(index);
        if (!item) return std::nullopt;
        return key_(*item);
    }

    std::optional<T> item_at(std::size_t index) const {
        const auto items = items_.borrow();
        if (index >= items->size()) return std::nullopt;
        return (*items)[index];
    }
    std::size_t size() const { return items_.borrow()->size(); }
    const RefCell<std::vector<T>>& items() const { return items_; }
    const RefCell<std::vector<std::uint64_t>>& keys() const { return keys_; }
    const SharedFn<K(const T&)>& key_fn() const { return key_; }

    template <class V>
    static void move_entry(std::vector<V>& list, std::size_t from, std::size_t to) {
        V moved = std::move(list[from]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    }

private:
    template <class V>
    static Signal<V> make_signal(V value, std::source_location at) {
        return signal_new(std::move(value), at);
    }

    SharedFn<std::vector<T>()> source_;
    SharedFn<K(const T&)> key_;
    RefCell<std::vector<T>> items_;
    RefCell<std::vector<std::uint64_t>> keys_;
};

}  // namespace vuro::pieces
