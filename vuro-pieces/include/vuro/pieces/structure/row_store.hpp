// The keyed, tree-shaped model behind the tree piece: the rows of the last
// replace, each row's key hash and parent, and each parent's children in row
// order. A parent text that names no row makes the row top-level. Every
// replace rebuilds the whole store; nothing survives from the rows before.
//
// Parent links are expected to form a forest. When they do not (a row naming
// itself or a descendant as parent), every walk up the parent chain stops
// after as many steps as there are rows and the cycle is logged, so bad data
// never hangs the tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

struct RowStoreIndex {
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> top_level;
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children;
    std::unordered_map<std::uint64_t, std::optional<std::uint64_t>> parents;
    std::unordered_map<std::uint64_t, std::size_t> positions;
};

// Where a key sits: top-level, under a parent, or not in the store.
struct RowParent {
    enum class Tag : std::uint8_t { top_level = 0, child = 1, unknown = 2 };
    Tag tag = Tag::unknown;
    std::uint64_t parent = 0;
};

namespace detail {
// Logs a parent chain that came back on itself (once per store generation).
void log_parent_cycle(std::uint64_t key, std::size_t rows);
}  // namespace detail

template <class Row>
class RowStore {
public:
    using Cell = CellSignals<Row, std::string>;
    using Pairs = std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>>;

    explicit RowStore(TreeRowSource<Row> source) : source_(std::move(source)) {}

    // Re-reads the source (tracked inside an effect); answers each row's key
    // hash and parent hash in row order.
    Pairs replace() {
        std::vector<Row> fresh = source_.rows();
        std::vector<std::uint64_t> hashes;
        hashes.reserve(fresh.size());
        for (const Row& row : fresh) hashes.push_back(key_hash(std::string_view(source_.key(row))));
        const std::unordered_set<std::uint64_t> present(hashes.begin(), hashes.end());
        RowStoreIndex index;
        index.keys = hashes;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            std::optional<std::uint64_t> parent;
            if (std::optional<std::string> text = source_.parent(fresh[i])) {
                const std::uint64_t hash = key_hash(std::string_view(*text));
                if (present.contains(hash)) parent = hash;
            }
            index.parents[hashes[i]] = parent;
            (parent ? index.children[*parent] : index.top_level).push_back(hashes[i]);
            index.positions[hashes[i]] = i;
        }
        rows_.replace(std::move(fresh));
        Pairs pairs;
        pairs.reserve(index.keys.size());
        for (std::uint64_t key : index.keys) pairs.emplace_back(key, index.parents[key]);
        index_.replace(std::move(index));
        cycle_logged_ = false;
        return pairs;
    }

    std::size_t child_count(std::optional<std::uint64_t> parent) const {
        const auto index = index_.borrow();
        const std::vector<std::uint64_t>* list = children_of(*index, parent);
        return list ? list->size() : 0;
    }
    std::uint64_t child_at(std::optional<std::uint64_t> parent, std::size_t at) const {
        const auto index = index_.borrow();
        const std::vector<std::uint64_t>* list = children_of(*index, parent);
        return list && at < list->size() ? (*list)[at] : 0;
    }
    RowParent parent_of(std::uint64_t key) const {
        const auto index = index_.borrow();
        const auto found = index->parents.find(key);
        if (found == index->parents.end()) return {};
        if (!found->second) return {RowParent::Tag::top_level, 0};
        return {RowParent::Tag::child, *found->second};
    }
    std::vector<std::uint64_t> keys() const { return index_.borrow()->keys; }
    std::size_t size() const { return rows_.borrow()->size(); }

    // A copy of the row with this hash.
    std::optional<Row> row(std::uint64_t key) const { return row_of(key); }
    // The key text of the row with this hash.
    std::optional<std::string> with_row(std::uint64_t key) const {
        const std::optional<Row> row = row_of(key);
        if (!row) return std::nullopt;
        return source_.key(*row);
    }
    std::optional<Cell> new_signals(std::uint64_t key) const {
        std::optional<Row> row = row_of(key);
        if (!row) return std::nullopt;
        std::string text = source_.key(*row);
        Signal<Row> item = signal_new(std::move(*row));
        Signal<std::string> key_signal = signal_new(std::move(text));
        return Cell{item, key_signal};
    }
    // Both writes notify even when nothing changed, the key first.
    void update_signals(const Cell& cell, std::uint64_t key) const {
        std::optional<Row> row = row_of(key);
        if (!row) return;
        cell.key.set(source_.key(*row));
        cell.item.set(std::move(*row));
    }

    // The parents of `key`, nearest first; a cycle ends the walk.
    std::vector<std::uint64_t> ancestors(std::uint64_t key) const {
        std::vector<std::uint64_t> found;
        const std::size_t bound = size();
        for (RowParent up = parent_of(key); up.tag == RowParent::Tag::child; up = parent_of(up.parent)) {
            if (found.size() >= bound) {
                note_cycle(key, bound);
                break;
            }
            found.push_back(up.parent);
        }
        return found;
    }
    // Parent links walked up from `key`; at most the row count.
    std::size_t depth(std::uint64_t key) const { return ancestors(key).size(); }

    // Stable: parents before their children, equal depths in input order.
    void sort_by_depth(std::vector<std::uint64_t>& keys) const {
        std::vector<std::pair<std::size_t, std::uint64_t>> ranked;
        ranked.reserve(keys.size());
        for (std::uint64_t key : keys) ranked.emplace_back(depth(key), key);
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = ranked[i].second;
    }

private:
    static const std::vector<std::uint64_t>* children_of(const RowStoreIndex& index,
                                                         std::optional<std::uint64_t> parent) {
        if (!parent) return &index.top_level;
        const auto found = index.children.find(*parent);
        return found == index.children.end() ? nullptr : &found->second;
    }
    std::optional<Row> row_of(std::uint64_t key) const {
        std::optional<std::size_t> position;
        {
            const auto index = index_.borrow();
            const auto found = index->positions.find(key);
            if (found != index->positions.end()) position = found->second;
        }
        if (!position) return std::nullopt;
        const auto rows = rows_.borrow();
        if (*position >= rows->size()) return std::nullopt;
        return (*rows)[*position];
    }
    void note_cycle(std::uint64_t key, std::size_t bound) const {
        if (std::exchange(cycle_logged_, true)) return;
        detail::log_parent_cycle(key, bound);
    }

    TreeRowSource<Row> source_;
    RefCell<std::vector<Row>> rows_;
    RefCell<RowStoreIndex> index_;
    mutable bool cycle_logged_ = false;
};

}  // namespace vuro::pieces
