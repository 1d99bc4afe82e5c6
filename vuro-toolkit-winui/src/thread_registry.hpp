// A per-thread map behind one borrow-checked cell, for the toolkit's
// registries keyed by native handle. `read` and `write` borrow only for the
// call given and answer empty for a key the map does not hold, so callers
// copy out what they need before calling program or native code.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"

namespace vuro::detail {

// A copy of the value under `key` in a map behind a cell, read under a shared borrow.
template <class Key, class Value>
std::optional<Value> find_copy(const RefCell<std::unordered_map<Key, Value>>& table, const Key& key) {
    auto map = table.borrow();
    auto it = map->find(key);
    if (it == map->end()) return std::nullopt;
    return it->second;
}

template <class Key, class Value, class Tag>
class ThreadRegistry {
public:
    using Map = std::unordered_map<Key, Value>;

    static const RefCell<Map>& cell() {
        auto& slot = Slot::get();
        if (!slot) slot = std::make_unique<RefCell<Map>>();
        return *slot;
    }

    template <class F>
    static auto read(const Key& key, F&& f) -> std::optional<decltype(f(std::declval<const Value&>()))> {
        auto map = cell().borrow();
        auto it = map->find(key);
        if (it == map->end()) return std::nullopt;
        return f(it->second);
    }

    template <class F>
    static void write(const Key& key, F&& f) {
        auto map = cell().borrow_mut();
        auto it = map->find(key);
        if (it != map->end()) f(it->second);
    }

    // Stores `value` under the key; the replaced value is released after the cell is free.
    static void put(const Key& key, Value value) {
        std::optional<Value> replaced;
        auto map = cell().borrow_mut();
        if (auto it = map->find(key); it != map->end()) {
            replaced = std::exchange(it->second, std::move(value));
        } else {
            map->emplace(key, std::move(value));
        }
        map.release();
    }

    // Takes the key's value out; released after the cell is free.
    static void remove(const Key& key) {
        std::optional<Value> removed;
        auto map = cell().borrow_mut();
        if (auto it = map->find(key); it != map->end()) {
            removed = std::move(it->second);
            map->erase(it);
        }
        map.release();
    }

private:
    using Slot = ThreadLocal<std::unique_ptr<RefCell<Map>>, Tag>;
};

}  // namespace vuro::detail
