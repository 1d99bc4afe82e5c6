// The tree piece: a forest of rows shown by a native "vuro.tree" node. The
// native tree asks the description's callbacks for the children of a row,
// whether it can expand and the content of the rows it realises, and reports
// expansions, selections and moves as events on the node.
//
// Without an application-owned expansion set the piece remembers what the
// user expanded, also for rows that have gone, and replays it after every
// reload, parents first. With one, the application's set is the only truth:
// user expansions are written into it and its changes reach the native tree.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/core/outline.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/row_store.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/list_model.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

using ExpandedKeys = KeySet;
using MoveDestination = std::optional<std::uint64_t>;
// Answers true to refuse moving the row (key text) under the parent (none: top level).
using MoveGuard = SharedFn<bool(const std::string&, const std::optional<std::string>&, MoveDestination)>;

struct TreeProps {
    std::optional<double> row_height;
    std::optional<double> indent;
    bool sections = false;
    bool selectable = false;
    bool sections_plain = false;
    bool movable = false;
    friend bool operator==(const TreeProps&, const TreeProps&) = default;
};

template <class Row>
struct TreePiece {
    std::optional<double> row_height;
    std::optional<double> indent;
    SharedFn<BoxedPiece(const CellSignals<Row, std::string>&)> row;
    std::optional<TreeRowSource<Row>> rows;
    std::optional<SharedFn<void(const std::string&, bool)>> on_expand;
    // Present: the application keeps the expanded rows' key texts in this model.
    std::optional<Signal<SharedListModel>> expanded;
    std::optional<SharedFn<bool(const std::string&)>> can_expand;
    std::optional<SharedFn<std::vector<std::string>()>> selection;
    std::optional<SharedFn<void(const std::vector<std::string>&)>> on_select;
    std::optional<SharedFn<void(const std::string&, const std::optional<std::string>&, MoveDestination)>> on_move;
    std::optional<MoveGuard> move_guard;
    std::optional<SharedFn<std::string(const std::string&)>> label;
    std::optional<Signal<std::optional<std::string>>> reveal;
    std::optional<RowIdFn> row_id;
    // A row's context menu, asked when it opens; its actions live until the
    // tree's next menu is built.
    std::optional<RowMenuEntries> row_menu;
    bool sections = false;
    bool sections_plain = false;
    bool movable = false;

    NodeId build(NodeId parent) &&;
};

// A row a tree shows: its key and its depth (the root's children are at 0).
struct VisibleRow {
    std::uint64_t key = 0;
    std::uint16_t depth = 0;
    friend bool operator==(const VisibleRow&, const VisibleRow&) = default;
};

// Refreshes the store from its source, then walks depth first from the
// root, children in order; an expanded row's children follow it one level
// deeper. Rows in a parent cycle hang from no root and are never reached.
template <class Row, class Expanded>
std::vector<VisibleRow> tree_visible_rows(RowStore<Row>& store, const Expanded& expanded) {
    (void)store.replace();
    std::vector<VisibleRow> rows;
    std::vector<std::pair<std::optional<std::uint64_t>, std::uint16_t>> parents{{std::nullopt, 0}};
    std::vector<std::size_t> next{0};
    while (!parents.empty()) {
        const auto [parent, depth] = parents.back();
        const std::size_t at = next.back()++;
        if (at >= store.child_count(parent)) {
            parents.pop_back();
            next.pop_back();
            continue;
        }
        const std::uint64_t key = store.child_at(parent, at);
        rows.push_back(VisibleRow{key, depth});
        if (expanded(key)) {
            parents.emplace_back(key, static_cast<std::uint16_t>(depth + 1));
            next.push_back(0);
        }
    }
    return rows;
}

// A row's disclosure mark: "▼" expanded, "▶" collapsed, empty for a row
// without children (whatever its expansion).
std::string tree_disclosure_text(bool has_children, bool expanded);

namespace detail {

NodeId mount_tree_node(NodeId parent, TreeProps props);
std::vector<std::uint64_t> hash_texts(const std::vector<std::string>& texts);

// A row opens when the caller's rule says so, else when it has children; the
// native tree and the outline list share the rule.
template <class Row>
bool row_can_expand(const RowStore<Row>& store, const std::optional<SharedFn<bool(const std::string&)>>& rule,
                    std::uint64_t key) {
    if (rule) {
        const std::optional<std::string> text = store.with_row(key);
        return text && (*rule)(*text);
    }
    return store.child_count(key) != 0;
}
// A native move names rows by key; the caller hears the rows' texts.
template <class Row>
void forward_row_move(
    const RowStore<Row>& store,
    const std::optional<SharedFn<void(const std::string&, const std::optional<std::string>&, MoveDestination)>>&
        on_move,
    const PieceEvent::TreeRowMoved& moved) {
    if (!on_move) return;
    const std::optional<std::string> text = store.with_row(moved.source);
    if (!text) return;
    std::optional<std::string> parent_text;
    if (moved.new_parent) parent_text = store.with_row(*moved.new_parent);
    (*on_move)(*text, parent_text, moved.position);
}
template <class Row>
bool row_is_top_level(const RowStore<Row>& store, std::uint64_t key) {
    return store.parent_of(key).tag == RowParent::Tag::top_level;
}

// A move is refused for unknown rows, a row under itself or its own
// subtree, and a parent that cannot expand; then the caller's guard decides.
template <class Row>
bool row_move_refused(const RowStore<Row>& store, const std::optional<SharedFn<bool(const std::string&)>>& rule,
                      const OutlineMoveRequest& request, const std::optional<MoveGuard>& guard) {
    const std::optional<std::string> text = store.with_row(request.row);
    if (!text) return true;
    std::optional<std::string> parent_text;
    if (request.has_parent) {
        if (request.parent == request.row || !row_can_expand(store, rule, request.parent)) return true;
        for (std::uint64_t above : store.ancestors(request.parent))
            if (above == request.row) return true;
        parent_text = store.with_row(request.parent);
        if (!parent_text) return true;
    }
    return guard && (*guard)(*text, parent_text, request.position);
}
// The row whose `row_id` answers `id`.
template <class Row>
std::optional<std::uint64_t> row_key_for_id(const RowStore<Row>& store, const std::optional<RowIdFn>& row_id,
                                            std::string_view id) {
    if (!row_id) return std::nullopt;
    for (std::uint64_t key : store.keys())
        if (const auto text = store.with_row(key))
            if ((*row_id)(*text) == std::optional<std::string>(std::string(id))) return key;
    return std::nullopt;
}
// Hands a move the outline accepted to the piece's node as an event.
inline void post_row_move(NodeId node, const OutlineMoveRequest& request) {
    tree_post_node_event(
        node.pack(),
        PieceEvent::TreeRowMoved{request.row, request.has_parent ? std::optional(request.parent) : std::nullopt,
                                 request.position});
}

template <class Row>
struct TreeShared {
    NodeId node;
    std::shared_ptr<RowStore<Row>> store;
    RefCell<std::unordered_set<std::uint64_t>> expansion;
    std::optional<SharedFn<bool(const std::string&)>> can_expand_fn;
    bool sections = false;

    bool can_expand(std::uint64_t key) const { return row_can_expand(*store, can_expand_fn, key); }
    bool is_section(std::uint64_t key) const { return sections && row_is_top_level(*store, key) && can_expand(key); }
    bool is_expanded(std::uint64_t key) const { return expansion.borrow()->contains(key); }

    // Expands the wanted rows that exist, parents first; the rest stay
    // remembered for when their rows come back.
    void replay_expansion(std::unordered_set<std::uint64_t> wanted) {
        std::vector<std::uint64_t> shown;
        const std::vector<std::uint64_t> keys = store->keys();
        const std::unordered_set<std::uint64_t> present(keys.begin(), keys.end());
        for (std::uint64_t key : wanted)
            if (present.contains(key)) shown.push_back(key);
        store->sort_by_depth(shown);
        for (std::uint64_t key : shown) tree_outline_set_keys(node, {key}, true);
        expansion.replace(std::move(wanted));
    }

    bool refuses_move(const OutlineMoveRequest& request, const std::optional<MoveGuard>& guard) const {
        return row_move_refused(*store, can_expand_fn, request, guard);
    }
};

// Each opened menu is built under a fresh child of the build's owner, and the
// previous menu's owner ends first; a row that has gone gives no entries.
template <class Row>
SharedFn<std::vector<MenuItem>(const std::string&)> tree_menu_of(
    std::shared_ptr<RowStore<Row>> store, SharedFn<std::vector<MenuItem>(const std::string&)> row_menu) {
    auto menu_owner = std::make_shared<RefCell<std::optional<OwnerKey>>>();
    return [store = std::move(store), row_menu = std::move(row_menu), menu_owner,
            parent = reactive_current_owner()](const std::string& key) -> std::vector<MenuItem> {
        if (!store->with_row(key_hash(std::string_view(key)))) return {};
        if (const std::optional<OwnerKey> previous = menu_owner->replace(std::nullopt))
            reactive_owner_dispose(*previous);
        const OwnerKey owner = reactive_owner_new_child(parent);
        *menu_owner->borrow_mut() = owner;
        return with_owner(owner, [&] { return row_menu(key); });
    };
}

template <class Row>
std::unordered_set<std::uint64_t> wanted_expansion(const TreeShared<Row>& shared,
                                                   const std::optional<Signal<SharedListModel>>& expanded) {
    if (!expanded) return *shared.expansion.borrow();
    std::unordered_set<std::uint64_t> wanted;
    const SharedListModel model = expanded->get_untracked();
    if (!model) return wanted;
    for (const std::string& text : model->key_set_for_edit()) wanted.insert(key_hash(std::string_view(text)));
    return wanted;
}

}  // namespace detail

// The outline list form, for toolkits that show trees as lists.
template <class Row>
NodeId tree_outline_list_render(TreePiece<Row> piece, NodeId parent);
inline constexpr std::uint8_t kCapTree = 25;
inline constexpr std::uint8_t kCapTreeSections = 27;

template <class Row>
NodeId TreePiece<Row>::build(NodeId parent) && {
    if (tree_capability_level(sections && !sections_plain ? kCapTreeSections : kCapTree) != 0)
        return tree_outline_list_render(std::move(*this), parent);
    const NodeId node = detail::mount_tree_node(
        parent, TreeProps{row_height, indent, sections, selection.has_value() || on_select.has_value(), sections_plain,
                          movable});
    if (!rows) panic("TreePiece built once");
    auto shared = std::make_shared<detail::TreeShared<Row>>();
    shared->node = node;
    shared->store = std::make_shared<RowStore<Row>>(std::move(*rows));
    rows.reset();
    shared->can_expand_fn = can_expand;
    shared->sections = sections;
    const auto store = shared->store;

    tree_attach_event_handler(node, [shared, on_select = on_select, expanded = expanded, on_expand = on_expand,
                                     on_move = on_move](const PieceEvent& event) {
        if (const auto* flag = event.get<PieceEvent::TreeRowFlag>()) {
            const std::optional<std::string> text = shared->store->with_row(flag->row);
            if (!text) return;
            const bool open = flag->flag != 0;
            if (expanded) {
                const SharedListModel model = expanded->get_untracked();
                if (!model || model->key_set_for_edit().contains(*text) == open) return;
                list_model_key_set_put(*expanded, open, *text);
            } else {
                {
                    auto set = shared->expansion.borrow_mut();
                    if (set->contains(flag->row) == open) return;
                    if (open)
                        set->insert(flag->row);
                    else
                        set->erase(flag->row);
                }
                tree_outline_set_keys(shared->node, {flag->row}, open);
            }
            if (on_expand) (*on_expand)(*text, open);
        } else if (const auto* moved = event.get<PieceEvent::TreeRowMoved>()) {
            detail::forward_row_move(*shared->store, on_move, *moved);
        } else if (const auto* chosen = event.get<PieceEvent::TreeRows>()) {
            if (!on_select) return;
            std::vector<std::string> texts;
            for (std::uint64_t key : chosen->rows) {
                if (shared->is_section(key)) continue;
                if (auto text = shared->store->with_row(key)) texts.push_back(std::move(*text));
            }
            (*on_select)(texts);
        }
    });

    TreeSpec spec;
    spec.row_height = RowHeight{row_height ? 0u : 1u, row_height.value_or(0)};
    spec.child_count = [store](bool has_parent, std::uint64_t parent) -> std::uint64_t {
        return store->child_count(has_parent ? std::optional(parent) : std::nullopt);
    };
    spec.child_at = [store](bool has_parent, std::uint64_t parent, std::uint64_t at) {
        return store->child_at(has_parent ? std::optional(parent) : std::nullopt, static_cast<std::size_t>(at));
    };
    spec.attributes = {[shared](std::uint64_t key) -> std::uint8_t { return shared->can_expand(key) ? 1 : 0; },
                       [shared](std::uint64_t key) -> std::uint8_t { return shared->is_section(key) ? 1 : 0; },
                       [shared](std::uint64_t key) -> std::uint8_t { return shared->is_expanded(key) ? 1 : 0; }};
    std::optional<SharedFn<std::vector<MenuItem>(const std::string&)>> menu;
    if (row_menu) menu = detail::tree_menu_of(store, *row_menu);
    spec.cell_builder = [store, row_fn = row, row_id = row_id, menu](std::uint64_t key, NodeId cell) {
        auto set_id = [store, row_id](NodeId built, std::uint64_t row_key) {
            if (!row_id) return;
            if (const auto text = store->with_row(row_key))
                if (auto id = (*row_id)(*text)) tree_set_element_id(built, std::move(*id));
        };
        const std::optional<CellSignals<Row, std::string>> signals = store->new_signals(key);
        if (!signals) return BuiltCell{cell, SharedFn<void(std::uint64_t)>([](std::uint64_t) {})};
        const NodeId built = with_owner(reactive_owner_new(), [&] { return build_boxed(row_fn(*signals), cell); });
        set_id(built, key);
        if (menu)
            tree_set_context_menu_fn(built, [menu = menu, key_text = signals->key] {
                return (*menu)(untrack([&] { return key_text.get(); }));
            });
        tree_settle();
        return BuiltCell{cell,
                         SharedFn<void(std::uint64_t)>([store, cells = *signals, built, set_id](std::uint64_t now) {
                             store->update_signals(cells, now);
                             set_id(built, now);
                         })};
    };
    spec.row_title = [store, label_fn = label](std::uint64_t key) -> std::string {
        if (!label_fn) return {};
        const std::optional<std::string> text = store->with_row(key);
        return text ? (*label_fn)(*text) : std::string();
    };
    spec.resolve_key = [store, row_id = row_id](std::string_view id) {
        return detail::row_key_for_id(*store, row_id, id);
    };
    if (movable) {
        spec.move_guard = [shared, guard = move_guard](const OutlineMoveRequest& request) {
            return shared->refuses_move(request, guard);
        };
        spec.move = [shared, guard = move_guard](const OutlineMoveRequest& request) {
            if (!shared->refuses_move(request, guard)) detail::post_row_move(shared->node, request);
        };
    }
    tree_outline_install(node, std::move(spec));
    untrack([&] { store->replace(); });
    tree_outline_command(node);
    shared->replay_expansion(detail::wanted_expansion(*shared, expanded));
    if (selection) tree_outline_update(node, detail::hash_texts(untrack([&] { return (*selection)(); })));

    reactive_effect_new(
        [shared, expanded = expanded, selection = selection, ran = std::make_shared<bool>(false)] {
            shared->store->replace();
            if (!std::exchange(*ran, true)) return;
            untrack([&] {
                tree_outline_command(shared->node);
                shared->replay_expansion(detail::wanted_expansion(*shared, expanded));
                if (selection) tree_outline_update(shared->node, detail::hash_texts((*selection)()));
            });
        },
        1);
    if (expanded)
        reactive_effect_new(
            [shared, expanded = *expanded, ran = std::make_shared<bool>(false)] {
                const SharedListModel model = expanded.get_untracked();
                const ExpandedKeys keys = model ? model->key_set() : ExpandedKeys();
                if (!std::exchange(*ran, true)) return;
                untrack([&] {
                    std::unordered_set<std::uint64_t> fresh;
                    for (const std::string& text : keys) fresh.insert(key_hash(std::string_view(text)));
                    const std::unordered_set<std::uint64_t> old = *shared->expansion.borrow();
                    for (std::uint64_t key : fresh)
                        if (!old.contains(key)) tree_outline_set_keys(shared->node, {key}, true);
                    for (std::uint64_t key : old)
                        if (!fresh.contains(key)) tree_outline_set_keys(shared->node, {key}, false);
                    shared->expansion.replace(std::move(fresh));
                });
            },
            1);
    if (selection)
        effect_watch_new(
            [selection = *selection] { return selection(); },
            [node](const std::vector<std::string>& texts) { tree_outline_update(node, detail::hash_texts(texts)); });
    if (reveal)
        reactive_effect_new(
            [shared, reveal = *reveal, expanded = expanded, ran = std::make_shared<bool>(false)] {
                const std::optional<std::string> text = reveal.get();
                if (!std::exchange(*ran, true) || !text) return;
                untrack([&] {
                    const std::uint64_t key = key_hash(std::string_view(*text));
                    std::vector<std::uint64_t> above = shared->store->ancestors(key);
                    for (auto it = above.rbegin(); it != above.rend(); ++it) {
                        tree_outline_set_keys(shared->node, {*it}, true);
                        shared->expansion.borrow_mut()->insert(*it);
                        if (!expanded) continue;
                        if (auto ancestor = shared->store->with_row(*it))
                            list_model_key_set_put(*expanded, true, *ancestor);
                    }
                    tree_outline_send_value(shared->node, key);
                });
            },
            1);
    return node;
}

}  // namespace vuro::pieces

#include "vuro/pieces/structure/tree_outline_list.hpp"
