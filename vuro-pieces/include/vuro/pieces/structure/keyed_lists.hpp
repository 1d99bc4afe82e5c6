// Selections and partitions the list, tree and tab bindings make over keyed
// entries: which named entries carry an id, which ids a set of entries names,
// which texts are listed, and how entries split by key. Results keep input
// order and leave out what does not resolve; text comparison is byte
// equality with no case folding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vuro::pieces {

// An entry of a tab list: its name and, once it has one, its node id.
template <class Id>
struct NamedEntry {
    std::string name;
    std::optional<Id> id;
};
template <class Id>
struct NamedId {
    std::string name;
    Id id;
    friend bool operator==(const NamedId&, const NamedId&) = default;
};

// The entries that have an id, name copied.
template <class Id>
std::vector<NamedId<Id>> render_collect_named_ids(const std::vector<NamedEntry<Id>>& entries) {
    std::vector<NamedId<Id>> out;
    for (const NamedEntry<Id>& entry : entries)
        if (entry.id) out.push_back({entry.name, *entry.id});
    return out;
}

// For each id, the name of the first entry with it; unknown ids are left out.
template <class Id>
std::vector<std::string> render_names_for_ids(const std::vector<Id>& ids, const std::vector<NamedId<Id>>& entries) {
    std::vector<std::string> names;
    for (const Id& id : ids) {
        const auto found = std::ranges::find(entries, id, &NamedId<Id>::id);
        if (found != entries.end()) names.push_back(found->name);
    }
    return names;
}

// The entries' ids that are not in `outside`, or are in `pinned`.
template <class Id>
std::vector<Id> render_ids_outside_or_pinned(const std::vector<NamedId<Id>>& entries, const std::vector<Id>& outside,
                                             const std::vector<Id>& pinned) {
    std::vector<Id> ids;
    for (const NamedId<Id>& entry : entries)
        if (std::ranges::find(outside, entry.id) == outside.end() ||
            std::ranges::find(pinned, entry.id) != pinned.end())
            ids.push_back(entry.id);
    return ids;
}

// The entries' ids that are in `listed`.
template <class Id>
std::vector<Id> render_ids_in_list(const std::vector<NamedId<Id>>& entries, const std::vector<Id>& listed) {
    std::vector<Id> ids;
    for (const NamedId<Id>& entry : entries)
        if (std::ranges::find(listed, entry.id) != listed.end()) ids.push_back(entry.id);
    return ids;
}

// The positions of the texts equal to some text of `listed`.
std::vector<std::size_t> render_positions_in_list(const std::vector<std::string>& texts,
                                                  const std::vector<std::string>& listed);

// Per item: whether the classifier answers 2, or anything but 0.
template <class Item, class Classify>
std::vector<bool> render_collect_flags_eq2(const std::vector<Item>& items, Classify classify) {
    std::vector<bool> flags;
    flags.reserve(items.size());
    for (const Item& item : items) flags.push_back(classify(item) == 2);
    return flags;
}
template <class Item, class Classify>
std::vector<bool> render_collect_flags_nonzero(const std::vector<Item>& items, Classify classify) {
    std::vector<bool> flags;
    flags.reserve(items.size());
    for (const Item& item : items) flags.push_back(classify(item) != 0);
    return flags;
}

// An entry whose key may be absent.
template <class Value>
struct OptKeyed {
    std::optional<std::string> key;
    Value value;
    friend bool operator==(const OptKeyed&, const OptKeyed&) = default;
};

// The value of the first entry whose key equals `key` and whose value
// `is_empty` rejects; an absent key on either side reads as the empty text.
// None stands for the empty marker.
template <class Value, class IsEmpty>
std::optional<Value> render_find_value_by_opt_key(const std::vector<OptKeyed<Value>>& entries,
                                                  const std::optional<std::string>& key, IsEmpty is_empty) {
    const std::string_view wanted = key ? std::string_view(*key) : std::string_view();
    for (const OptKeyed<Value>& entry : entries) {
        const std::string_view own = entry.key ? std::string_view(*entry.key) : std::string_view();
        if (own == wanted && !is_empty(entry.value)) return entry.value;
    }
    return std::nullopt;
}

template <class Entry>
using Partition = std::pair<std::vector<Entry>, std::vector<Entry>>;

// The entries whose key equals `key`, then all others; an absent `key`
// matches no entry.
template <class Entry, class KeyOf>
Partition<Entry> render_partition_by_opt_key(std::vector<Entry> entries, KeyOf key_of,
                                             const std::optional<std::string>& key) {
    Partition<Entry> out;
    for (Entry& entry : entries)
        (key && std::string_view(key_of(entry)) == *key ? out.first : out.second).push_back(std::move(entry));
    return out;
}

// The entries whose key is listed, or equals `also` when given, then the
// rest. An entry without a key matches nothing.
template <class Value>
Partition<OptKeyed<Value>> render_partition_by_listed_key(std::vector<OptKeyed<Value>> entries,
                                                          const std::vector<std::string>& listed,
                                                          const std::optional<std::string>& also) {
    Partition<OptKeyed<Value>> out;
    for (OptKeyed<Value>& entry : entries) {
        const bool chosen = entry.key && (std::ranges::find(listed, *entry.key) != listed.end() || entry.key == also);
        (chosen ? out.first : out.second).push_back(std::move(entry));
    }
    return out;
}

}  // namespace vuro::pieces
