/*
 * Turns registrations into native toolbar content with as few native changes as it can. For each
 * host it merges the active items, removes duplicate ids, swaps action ids for stable native ids
 * and compares the result with the list last shown. Items that keep their shape and relative order
 * stay and receive value updates; the others are removed and inserted again. Requests are
 * collapsed by a dirty flag, and a request made during a rebuild causes another pass instead of a
 * nested one.
 */
#include <algorithm>
#include <unordered_set>

#include "toolbar_state.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

using detail::toolbar_state;

namespace {

struct HostOrder {
    bool operator()(NodeId a, NodeId b) const {
        return std::pair(a.index, a.generation) < std::pair(b.index, b.generation);
    }
};

// Hosts with a stored entry are included even when no registration names them any more; otherwise
// the bar of a host that lost its last registration would keep its old items. Sorting puts equal
// nodes side by side, which unique needs.
std::vector<NodeId> hosts_to_visit() {
    std::vector<NodeId> hosts;
    for (const auto& [id, registration] : *toolbar_state().registrations.borrow())
        hosts.push_back(registration.effective_host());
    for (const detail::ToolbarHostEntry& entry : *toolbar_state().hosts.borrow())
        if (entry.target.kind == ToolbarTarget::Kind::Host) hosts.push_back(entry.target.node);
    std::ranges::sort(hosts, HostOrder{});
    const auto [first, last] = std::ranges::unique(hosts);
    hosts.erase(first, last);
    return hosts;
}

// The active registrations of the host, in registration order, as copies;
// predicates run with no table borrowed and without recording reads.
std::vector<ToolbarItem> merged_items(NodeId host) {
    std::vector<std::pair<std::vector<ToolbarItem>, ToolbarActive>> contributions;
    for (const auto& [id, registration] : *toolbar_state().registrations.borrow())
        if (registration.effective_host() == host) contributions.emplace_back(registration.items, registration.active);
    std::vector<ToolbarItem> merged;
    for (auto& [items, active] : contributions) {
        // An empty predicate means always active.
        if (active && !untrack([&] { return active(); })) continue;
        std::ranges::move(items, std::back_inserter(merged));
    }
    // Stability keeps registration order within a rank: Primary A, Leading B, Leading C becomes B,
    // C, A.
    std::ranges::stable_sort(merged, {},
                             [](const ToolbarItem& item) { return app_toolbar_placement_rank(item.placement); });
    return merged;
}

// The native id depends on host and item id, not on the action. If "save" had action 7 and native
// id 20 and is registered again with action 9, the item still carries 20 and only the alias
// changes to 9. The item's shape thus stays equal and the native control is kept.
void assign_native_ids(NodeId host, std::vector<ToolbarItem>& items) {
    std::vector<std::uint64_t> in_use;
    for (ToolbarItem& item : items) {
        if (item.action != 0) {
            const std::uint64_t native = app_toolbar_native_id(host, item.id);
            (*toolbar_state().aliases.borrow_mut())[native] = item.action;
            in_use.push_back(native);
            item.action = native;
        }
        if (auto* menu = std::get_if<ToolbarMenu>(&item.kind))
            app_toolbar_assign_menu_ids(host, item.id, menu->items, in_use);
    }
    app_toolbar_prune_aliases(host, std::unordered_set<std::uint64_t>(in_use.begin(), in_use.end()));
}

void store_host_entry(NodeId host, const std::vector<ToolbarItem>& items) {
    auto hosts = toolbar_state().hosts.borrow_mut();
    const ToolbarTarget target{ToolbarTarget::Kind::Host, host};
    const auto found = std::ranges::find(*hosts, target, &detail::ToolbarHostEntry::target);
    if (found != hosts->end())
        found->items = items;
    else
        hosts->push_back({target, items});
}

// Indices into `candidates` of the longest strictly increasing run of their
// shown indices, found by the patience method.
std::vector<std::size_t> longest_increasing_run(const std::vector<std::size_t>& shown_index) {
    // The binary search finds the first tail whose shown index is not below the current one. For
    // {2, 0, 1}, the 0 replaces the 2 as the best run of length one, and the 1 extends it, so the
    // result is positions {1, 2}: two items stay and one moves.
    std::vector<std::size_t> tails;  // candidate positions ending a run of each length
    // SIZE_MAX marks the start of a run and ends the walk back.
    std::vector<std::size_t> previous(shown_index.size(), SIZE_MAX);
    for (std::size_t i = 0; i < shown_index.size(); ++i) {
        std::size_t lo = 0, hi = tails.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (shown_index[tails[mid]] < shown_index[i])
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0) previous[i] = tails[lo - 1];
        if (lo == tails.size())
            tails.push_back(i);
        else
            tails[lo] = i;
    }
    std::vector<std::size_t> run;
    for (std::size_t at = tails.empty() ? SIZE_MAX : tails.back(); at != SIZE_MAX; at = previous[at]) run.push_back(at);
    std::ranges::reverse(run);
    return run;
}

// The updates that bring a kept shown item to the new one.
void updates_between(const ToolbarItem& shown, const ToolbarItem& item, std::vector<ToolbarItemUpdate>& out) {
    using U = ToolbarItemUpdate;
    if (const auto* toggle = std::get_if<ToolbarToggle>(&item.kind)) {
        if (toggle->checked != std::get<ToolbarToggle>(shown.kind).checked)
            out.push_back({item.id, U::Checked{toggle->checked}});
    } else if (const auto* field = std::get_if<ToolbarField>(&item.kind)) {
        const auto& old = std::get<ToolbarField>(shown.kind);
        if (field->value != old.value) out.push_back({item.id, U::Value{field->value}});
        if (field->suggestions != old.suggestions) out.push_back({item.id, U::Suggestions{field->suggestions}});
        if (field->placeholder != old.placeholder) out.push_back({item.id, U::Placeholder{field->placeholder}});
    } else if (const auto* segmented = std::get_if<ToolbarSegmented>(&item.kind)) {
        if (segmented->selected != std::get<ToolbarSegmented>(shown.kind).selected)
            out.push_back({item.id, U::Selected{segmented->selected}});
    }
    if (item.title != shown.title || item.subtitle != shown.subtitle)
        out.push_back({item.id, U::Title{item.title, item.subtitle}});
    if (item.enabled != shown.enabled) out.push_back({item.id, U::Enabled{item.enabled}});
}

// Each answer is ignored: the shown list follows the merged list either way.
void send_updates(NodeId host, std::vector<ToolbarItemUpdate> updates) {
    for (ToolbarItemUpdate& update : updates) tree_apply_toolbar_update(host, std::move(update));
}

void rebuild_host(NodeId host) {
    // Duplicates go first because native ids and the comparison below are both keyed by item id.
    std::vector<ToolbarItem> merged = app_toolbar_items_dedupe(merged_items(host));
    assign_native_ids(host, merged);
    store_host_entry(host, merged);

    std::vector<ToolbarItem> shown;
    {
        const auto lists = toolbar_state().shown.borrow();
        if (const auto found = lists->find(host); found != lists->end()) shown = found->second;
    }
    std::vector<std::size_t> candidates;  // positions in `merged`
    std::vector<std::size_t> candidate_shown;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const auto same_id = std::ranges::find(shown, merged[i].id, &ToolbarItem::id);
        // An item with the same id but another shape cannot be brought up to date by single
        // updates, so it is treated as removed and new.
        if (same_id == shown.end() || app_toolbar_item_shape(*same_id) != app_toolbar_item_shape(merged[i])) continue;
        candidates.push_back(i);
        candidate_shown.push_back(static_cast<std::size_t>(same_id - shown.begin()));
    }
    std::vector<std::optional<std::size_t>> kept(merged.size());  // the kept item's shown index
    // Kept items must also be in their shown order. With A, B, C shown and C, A, B wanted, the
    // shown indices are 2, 0, 1, so A and B stay while C is removed and inserted at position 0.
    for (std::size_t c : longest_increasing_run(candidate_shown)) kept[candidates[c]] = candidate_shown[c];

    // Every shown item that is not kept (gone, reshaped or moved) leaves the
    // native bar first, or its reinsertion would stand beside the old one.
    std::vector<bool> stays(shown.size(), false);
    for (const std::optional<std::size_t>& at : kept)
        if (at) stays[*at] = true;
    std::vector<ToolbarEntry> entries;
    for (std::size_t j = 0; j < shown.size(); ++j)
        if (!stays[j]) entries.push_back({shown[j], 0, true});
    std::vector<ToolbarItemUpdate> updates;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        if (kept[i])
            updates_between(shown[*kept[i]], merged[i], updates);
        else
            entries.push_back({merged[i], i});
    }
    if (!entries.empty()) {
        // The value updates are skipped too, since they were worked out against a bar that did not
        // change.
        if (!tree_set_toolbar_items(host, std::move(entries))) return;  // refused: diff against the old list next time
    } else if (updates.empty()) {
        return;
    }
    send_updates(host, std::move(updates));
    (*toolbar_state().shown.borrow_mut())[host] = std::move(merged);
}

}  // namespace

// Several changes before the rebuild runs cause one rebuild: the first sets dirty and the rest
// return. run_or_defer hands the function back when it should run right here.
void app_toolbar_schedule_rebuild() {
    detail::ToolbarThreadState& state = toolbar_state();
    if (state.dirty) return;
    state.dirty = true;
    if (auto now = run_or_defer([] { app_toolbar_rebuild(); })) (*now)();
}

void app_toolbar_rebuild() {
    detail::ToolbarThreadState& state = toolbar_state();
    // Reached when something called during a rebuild, such as an active predicate, changes a
    // registration. The outer call sees rerun and makes another pass.
    if (state.rebuilding) {
        state.rerun = true;
        return;
    }
    state.rebuilding = true;
    // Clears the flag on an exception as well, or later calls would just set rerun and never
    // rebuild.
    struct Done {
        detail::ToolbarThreadState& state;
        ~Done() { state.rebuilding = false; }
    } done{state};
    do {
        state.rerun = false;
        // Cleared before the hosts are visited, so a change made during this pass can schedule
        // again.
        state.dirty = false;
        for (NodeId host : hosts_to_visit()) rebuild_host(host);
    } while (state.rerun);
}

// The same host and key give the same id until app_toolbar_forget_host removes the entry.
std::uint64_t app_toolbar_native_id(NodeId host, const std::string& key) {
    auto native_ids = toolbar_state().native_ids.borrow_mut();
    const auto [slot, inserted] = native_ids->try_emplace({host.pack(), key}, 0);
    if (inserted) slot->second = app_action_id_next();
    return slot->second;
}

// Commands have no id of their own here, so their key is the path of positions: the second entry
// of the third entry in "more" is "more/2/1". A command moved within its menu therefore takes over
// the id of its new position. Commands with action 0 get no id, but their position still counts.
void app_toolbar_assign_menu_ids(NodeId host, const std::string& prefix, std::vector<MenuItem>& items,
                                 std::vector<std::uint64_t>& in_use) {
    for (std::size_t n = 0; n < items.size(); ++n) {
        const std::string key = prefix + "/" + std::to_string(n);
        if (auto* command = std::get_if<MenuItem::Command>(&items[n].value)) {
            if (command->action == 0) continue;
            const std::uint64_t native = app_toolbar_native_id(host, key);
            (*toolbar_state().aliases.borrow_mut())[native] = command->action;
            in_use.push_back(native);
            command->action = native;
        } else if (auto* submenu = std::get_if<MenuItem::Submenu>(&items[n].value)) {
            app_toolbar_assign_menu_ids(host, key, submenu->children, in_use);
        }
    }
}

// Removes aliases but keeps the native ids, so an item that comes back later gets its former id
// again.
void app_toolbar_prune_aliases(NodeId host, const std::unordered_set<std::uint64_t>& in_use) {
    std::vector<std::uint64_t> unused;
    for (const auto& [key, native] : *toolbar_state().native_ids.borrow())
        if (key.first == host.pack() && !in_use.contains(native)) unused.push_back(native);
    auto aliases = toolbar_state().aliases.borrow_mut();
    for (std::uint64_t native : unused) aliases->erase(native);
}

// The list arrives sorted by placement rank, so of two items with one id the lower rank survives,
// or the earlier registration when the ranks are equal.
std::vector<ToolbarItem> app_toolbar_items_dedupe(std::vector<ToolbarItem> items) {
    std::unordered_set<std::string> seen;
    std::erase_if(items, [&](const ToolbarItem& item) {
        if (seen.insert(item.id).second) return false;
        if (log_enabled(Level::Warn))
            log_warn(detail::kToolbarTarget,
                     "toolbar item id {} appears twice in one window's bar; only the first is shown (docs/toolbars.md: "
                     "ids are unique within a bar)",
                     debug_string(item.id));
        return true;
    });
    return items;
}

// Resets what updates_between can send and leaves the rest. A toggle going from off to on has an
// equal shape and needs one update; a changed placement differs and makes the item be inserted
// again. A property that gains an update kind must be reset here too.
ToolbarItem app_toolbar_item_shape(const ToolbarItem& item) {
    ToolbarItem shape = item;
    shape.enabled = true;
    shape.title.clear();
    shape.subtitle.reset();
    std::visit(Overloaded{
                   [](ToolbarToggle& toggle) { toggle.checked = false; },
                   [](ToolbarField& field) { field = {}; },
                   [](ToolbarSegmented& segmented) { segmented.selected = 0; },
                   [](auto&) {},
               },
               shape.kind);
    return shape;
}

std::uint8_t app_toolbar_placement_rank(ToolbarPlacement placement) {
    switch (placement) {
        case ToolbarPlacement::Leading: return 0;
        case ToolbarPlacement::Content: return 1;
        case ToolbarPlacement::Automatic: return 2;
        case ToolbarPlacement::Primary: return 3;
        case ToolbarPlacement::Secondary:
        case ToolbarPlacement::Overflow: return 4;
    }
    // Values outside the enum rank with Automatic.
    return 2;
}

}  // namespace vuro
