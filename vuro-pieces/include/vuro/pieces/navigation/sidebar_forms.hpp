// The sidebar's rows as a sectioned tree or as a reorderable list (the
// navigation menu form is nav_menu.hpp). Both forms read display rows from a
// signal that an effect keeps equal to the declared rows, notifying only
// when they change. The closures here are what the tree and list pieces call
// back: selection, activation, moves through the sidebar's rules, and the
// collapsed sections the user chose.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/core/ambient.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/pieces/bindings/row_progress_ring.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_element_ids.hpp"
#include "vuro/pieces/navigation/nav_menu.hpp"
#include "vuro/pieces/navigation/row_moves.hpp"
#include "vuro/pieces/navigation/sidebar_row_views.hpp"
#include "vuro/pieces/navigation/sidebar_rows.hpp"
#include "vuro/pieces/structure/list_piece.hpp"
#include "vuro/pieces/structure/tree_piece.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/list_model.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using SectionKeys = KeySet;
using SectionToggle = SharedFn<void(const std::string&, std::uint8_t)>;
// Starts the key of a section's header row; the rest is the section's key. The set of collapsed
// sections holds the bare key, the tree's expanded set the full one.
inline constexpr std::string_view kHeaderKeyPrefix = "header:";

// What the list and tree forms share with the sidebar.
template <class Id>
struct SidebarRowsShared {
    // Header rows are in the list too, marked by an absent id, so positions in it are flat
    // positions as in row_moves.hpp.
    Signal<std::vector<ListRow<Id>>> rows;
    // The count itself carries no meaning. sidebar_selected_rows reads it, so activating the row
    // that is already selected still makes the list's selection be worked out again.
    Signal<std::uint64_t> requests;  // raised at every activation
    Signal<std::optional<std::string>> selection;
    NavMenuMoves<Id> moves;
    // None when nobody keeps the collapsed sections; each header then counts as expanded when the
    // rows are rebuilt.
    std::optional<Signal<SharedListModel>> collapsed;  // the section keys the user collapsed
    std::optional<SectionToggle> on_section_toggle;
    Signal<SidebarMode> mode;
    NodeId node;
    IconRoots roots;
    std::optional<RowExtra<Id>> row_extra;  // what item rows show after their texts
    // Rows of the caller's own for the list and the tree form; none: the
    // framework's row of that form.
    std::optional<SidebarRowView<Id>> list_row;
    std::optional<SidebarRowView<Id>> tree_row;
};

// The sidebar's values beside rows, shown in each item row as a progress ring.
template <class Id>
RowExtra<Id> sidebar_row_value_ring(SharedFn<std::vector<std::pair<Id, std::optional<double>>>()> values) {
    // Calls `values` at each evaluation, so the rings follow what it reads then. Ids become text
    // to match rows whatever the id type. A row listed without a value gets an entry marked as
    // having none, with 0 in its place.
    const RowIndicatorSource indicators = [values = std::move(values)] {
        std::vector<RowIndicator> entries;
        for (const auto& [id, value] : values())
            entries.push_back({std::string(nav_id_text(id)), value.has_value(), value.value_or(0)});
        return entries;
    };
    return [indicators](const SidebarRowCell<Id>& cell) {
        return box_piece(decorate(RowProgressRing<Id>{cell.item, indicators}).fixed_size(16, 16));
    };
}
// Each closure of a form holds one of these, which keeps the state alive as long as the form can
// call back. The struct is const: changes go through its signals, and the move policy stays as it
// was built.
template <class Id>
using SharedSidebarRows = std::shared_ptr<const SidebarRowsShared<Id>>;

// None when the policy is neither a reorder nor a regroup, in which case no row counts as fixed.
template <class Id>
std::optional<RowClassifier<Id>> sidebar_row_classifier(const NavMenuMoves<Id>& moves) {
    if (const auto* reorder = std::get_if<ReorderPolicy<Id>>(&moves.policy)) return reorder->mobility;
    if (const auto* regroup = std::get_if<RegroupPolicy<Id>>(&moves.policy)) return regroup->mobility;
    return std::nullopt;
}

// A header row is never the selection; an item row without an id reads as "".
template <class Id>
bool sidebar_row_is(const ListRow<Id>& row, const std::optional<std::string>& selection) {
    // An absent selection compares as the empty text, so it matches an item row whose id text is
    // empty. The temporary string lives until the comparison ends, which keeps the view valid.
    return row.id && nav_id_text(*row.id) == std::string_view(selection.value_or(std::string()));
}

// The row must have an id; callers skip headers first. The path goes out before the selection is
// set, so whatever reacts to the new selection runs after it.
template <class Id>
void sidebar_select_row(const SidebarRowsShared<Id>& shared, const ListRow<Id>& row) {
    app_nav_publish_path(nav_id_text(*row.id), row.title);
    shared.selection.set(nav_id_selection(*row.id));
}

template <class Id>
void sidebar_activate_row(const SidebarRowsShared<Id>& shared, const std::string& key) {
    // Raised before the lookup, so activating a header or an unknown key also makes the list read
    // its selection again, although the selection stays the same.
    shared.requests.update([](std::uint64_t& n) { n += 1; });
    // A local copy, so `found` stays valid even if selecting the row leads to new rows in the
    // signal.
    const std::vector<ListRow<Id>> rows = shared.rows.get();
    const auto found = std::ranges::find(rows, key, &ListRow<Id>::key);
    if (found == rows.end() || !found->id) return;
    sidebar_select_row(shared, *found);
}

// Gives at most one position, that of the first matching row, and an empty list when the selection
// names no row shown.
template <class Id>
std::vector<std::uint64_t> sidebar_selected_rows(const SidebarRowsShared<Id>& shared) {
    // Read only to depend on it; the value is dropped.
    shared.requests.get();
    const std::vector<ListRow<Id>> rows = shared.rows.get();
    const std::optional<std::string> selection = shared.selection.get();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (sidebar_row_is(rows[i], selection)) return {i};
    return {};
}

// Whether any row between the two positions (both included) may not move.
template <class Id>
bool sidebar_range_fixed(const SidebarRowsShared<Id>& shared, std::size_t a, std::size_t b) {
    const std::vector<ListRow<Id>> rows = shared.rows.get();
    // A position past the end counts as fixed, so a drag that outlived a shrinking list is
    // refused.
    if (a >= rows.size() || b >= rows.size()) return true;
    const std::optional<RowClassifier<Id>> mobility = sidebar_row_classifier(shared.moves);
    for (std::size_t i = std::min(a, b); i <= std::max(a, b); ++i) {
        // A header blocks the range whatever the policy, which keeps a reorder inside one section.
        if (!rows[i].id) return true;
        if (mobility && (*mobility)(*rows[i].id) == RowMobility::Fixed) return true;
    }
    return false;
}

// The rows are rebuilt from what is displayed, so the decision fits the positions the user sees.
// Without a regroup policy the answer is Unchanged, which is neither denied nor acted on.
template <class Id>
RegroupMove<Id> sidebar_regroup_decide(const SidebarRowsShared<Id>& shared, std::size_t from, std::size_t to) {
    const auto* regroup = std::get_if<RegroupPolicy<Id>>(&shared.moves.policy);
    if (!regroup) return {typename RegroupMove<Id>::Unchanged{}};
    return nav_regroup_at(nav_rows_from_display(shared.rows.get()), regroup->mobility, from, to);
}

template <class Id>
bool sidebar_regroup_denied(const SidebarRowsShared<Id>& shared, std::size_t from, std::size_t to) {
    return std::holds_alternative<typename RegroupMove<Id>::Denied>(sidebar_regroup_decide(shared, from, to).value);
}

// A drag from one display row to another: both must be item rows.
template <class Id>
void sidebar_move_row(const SidebarRowsShared<Id>& shared, std::size_t from, std::size_t to) {
    // Judges only the two ends. The rows between them are checked by sidebar_range_fixed, which
    // sidebar_list_form sets as the guard.
    const auto* reorder = std::get_if<ReorderPolicy<Id>>(&shared.moves.policy);
    if (!reorder) return;
    const std::vector<ListRow<Id>> rows = shared.rows.get();
    if (from >= rows.size() || to >= rows.size() || !rows[from].id || !rows[to].id) return;
    reorder->on_reorder(*rows[from].id, *rows[to].id);
}

// Decides anew from the current rows instead of relying on the guard's earlier answer.
template <class Id>
void sidebar_regroup_row(const SidebarRowsShared<Id>& shared, std::size_t from, std::size_t to) {
    RegroupMove<Id> decision = sidebar_regroup_decide(shared, from, to);
    if (!std::holds_alternative<typename RegroupMove<Id>::Move>(decision.value)) return;
    // A Move can only come from a regroup policy, so this access cannot fail.
    std::get<RegroupPolicy<Id>>(shared.moves.policy).on_regroup(std::move(decision));
}

// Flag 0 collapses the header's section, any other flag expands it.
template <class Id>
void sidebar_header_action(const SidebarRowsShared<Id>& shared, const std::string& key, std::uint8_t flag) {
    // Item rows have other keys and are ignored. For "header:files" with flag 0, "files" enters
    // the collapsed set and the callback receives "files" and 0.
    if (!key.starts_with(kHeaderKeyPrefix)) return;
    const std::string section = key.substr(kHeaderKeyPrefix.size());
    if (shared.collapsed) list_model_key_set_put(*shared.collapsed, flag == 0, section);
    // Called after the set has changed, and also when no set is kept.
    if (shared.on_section_toggle) (*shared.on_section_toggle)(section, flag);
}

// Tabs shown compact: a tab mode while the width is compact or not known yet.
inline bool sidebar_tabs_compact(const Signal<SidebarMode>& mode, NodeId node) {
    if (mode.get() < 2) return false;
    const std::optional<SizeClass> size = app_ambient_size_class_of(node);
    return !size || size->width == WidthClass::Compact;
}
// For modes 2 and 3 this is the opposite of sidebar_tabs_compact: an unknown size gives false here
// and true there. Mode 1 is never wide, and the remaining modes are wide whatever the size.
inline bool sidebar_mode_wide(const Signal<SidebarMode>& mode, NodeId node) {
    const SidebarMode value = mode.get();
    if (value == 1) return false;
    if (value != 2 && value != 3) return true;
    const std::optional<SizeClass> size = app_ambient_size_class_of(node);
    return size && size->width != WidthClass::Compact;
}

// The tree's view of the selection: the selected row's item key.
template <class Id>
std::vector<std::string> nav_sidebar_selected_keys(const SidebarRowsShared<Id>& shared) {
    // With nothing selected the key is "item:" alone. Item rows must be keyed in this same form
    // for the tree to find the selected one.
    return {"item:" + shared.selection.get().value_or(std::string())};
}

// Selects a single row even if several keys arrive: the first match in display order, not in the
// order of `keys`. Headers are skipped, and without a match the selection stays as it is, so an
// empty list does not clear it.
template <class Id>
void nav_sidebar_select_keys(const SidebarRowsShared<Id>& shared, const std::vector<std::string>& keys) {
    const std::vector<ListRow<Id>> rows = shared.rows.get();
    for (const ListRow<Id>& row : rows)
        if (row.id && std::ranges::find(keys, row.key) != keys.end()) return sidebar_select_row(shared, row);
}

template <class Id>
std::string nav_sidebar_row_title(const SidebarRowsShared<Id>& shared, const std::string& key) {
    const std::vector<ListRow<Id>> rows = shared.rows.get();
    const auto found = std::ranges::find(rows, key, &ListRow<Id>::key);
    // Headers have titles too, so they are found here; an unknown key gives the empty text.
    return found == rows.end() ? std::string() : found->title;
}

// Keeps `rows` equal to the declared rows; equal rows do not notify.
template <class Id>
void nav_sidebar_rows_effect(SharedNavRoutes<Id> registry, Signal<std::vector<ListRow<Id>>> rows) {
    reactive_effect_new(
        [registry = std::move(registry), rows] {
            std::vector<ListRow<Id>> now = nav_display_rows_build(nav_sidebar_rows_collect(*registry));
            // Read untracked, so the effect depends on what the collection reads and not on the
            // signal it writes.
            if (rows.get_untracked() == now) return;
            rows.set(std::move(now));
        },
        0);
}

// Every section is expanded unless the user collapsed it, so sections that
// appear later start expanded.
template <class Id>
void nav_sidebar_expanded_effect(SharedSidebarRows<Id> shared, SharedListModel expanded) {
    reactive_effect_new(
        [shared = std::move(shared), expanded = std::move(expanded)] {
            // Stays empty when no set is kept or its signal holds no model, which leaves all
            // sections expanded. The signal is read untracked; the rows below are the tracked read
            // that runs this again when sections come or go.
            SectionKeys collapsed;
            if (shared->collapsed)
                if (const SharedListModel model = shared->collapsed->get_untracked())
                    collapsed = model->key_set_for_edit();
            ExpandedKeys now;
            for (const ListRow<Id>& row : shared->rows.get()) {
                if (row.id) continue;
                // The collapsed set is asked for the bare key, but the expanded set takes the full
                // row key: "header:files" is looked up as "files" and inserted as "header:files".
                const std::string_view section = std::string_view(row.key).starts_with(kHeaderKeyPrefix)
                                                     ? std::string_view(row.key).substr(kHeaderKeyPrefix.size())
                                                     : std::string_view(row.key);
                if (!collapsed.contains(std::string(section))) now.insert(row.key);
            }
            // Leaves the model alone when nothing differs, so it is not replaced for no reason.
            if (expanded->key_set_for_edit() == now) return;
            expanded->replace_key_set(std::move(now));
        },
        0);
}

// Wires a tree to the shared state: nesting comes from each row's key and parent key, and the tree
// reports back by key. Selection, titles and expansion therefore do not depend on row positions.
template <class Id>
BoxedPiece sidebar_tree_form(SharedSidebarRows<Id> shared) {
    TreePiece<ListRow<Id>> tree;
    tree.row_height = 32;
    tree.sections = true;
    tree.row = [roots = shared->roots, extra = shared->row_extra,
                own = shared->tree_row](const SidebarRowCell<Id>& cell) {
        return own ? (*own)(cell) : box_piece(TreeRowView<Id>{cell, roots, extra, std::nullopt});
    };
    tree.rows = tree_row_source([shared] { return shared->rows.get(); }, [](const ListRow<Id>& row) { return row.key; },
                                [](const ListRow<Id>& row) { return row.parent_key; });
    // Expanding maps to flag 1 and collapsing to 0, the convention of sidebar_header_action.
    tree.on_expand = [shared](const std::string& key, bool expanded) {
        sidebar_header_action(*shared, key, expanded ? 1 : 0);
    };
    // One model, held by both the effect and the tree, so the keys the effect puts in are those
    // the tree shows. It belongs to this form; the user's choice is kept in `collapsed`.
    const SharedListModel expanded = list_model_new();
    nav_sidebar_expanded_effect(shared, expanded);
    tree.expanded = signal_new(expanded);
    tree.selection = [shared] { return nav_sidebar_selected_keys(*shared); };
    tree.on_select = [shared](const std::vector<std::string>& keys) { nav_sidebar_select_keys(*shared, keys); };
    tree.label = [shared](const std::string& key) { return nav_sidebar_row_title(*shared, key); };
    tree.row_id = [](const std::string& key) { return std::optional<std::string>(nav_sidebar_row_element_id(key)); };
    return box_piece(decorate(std::move(tree)).id(kNavSectionsId).fill(FillAxis::Both));
}

// Wires a list to the shared state. Activation arrives by key, but selection and moves use
// positions in the displayed rows, headers included.
template <class Id>
BoxedPiece sidebar_list_form(SharedSidebarRows<Id> shared) {
    ListPiece<ListRow<Id>, std::string> list;
    list.row_height = 36;
    list.row = [shared](const SidebarRowCell<Id>& cell) {
        if (shared->list_row) return (*shared->list_row)(cell);
        return box_piece(ListRowView<Id>{cell, shared->selection, shared->roots, shared->row_extra, std::nullopt});
    };
    list.items = keyed_items([shared] { return shared->rows.get(); }, [](const ListRow<Id>& row) { return row.key; });
    list.on_select = [shared](const std::string& key) { sidebar_activate_row(*shared, key); };
    list.selected_rows = [shared] { return sidebar_selected_rows(*shared); };
    // Fixed for the life of the form, as the policy behind it does not change. With neither kind
    // of policy the reorder branch is taken, and sidebar_move_row then does nothing.
    const bool regroup = std::holds_alternative<RegroupPolicy<Id>>(shared->moves.policy);
    RowReorder reorder;
    reorder.on_move = [shared, regroup](std::size_t from, std::size_t to) {
        regroup ? sidebar_regroup_row(*shared, from, to) : sidebar_move_row(*shared, from, to);
    };
    // Only answers and changes nothing. A regroup that would leave the row where it is gets
    // allowed here, and sidebar_regroup_row then skips the callback.
    reorder.guard = [shared, regroup](std::size_t from, std::size_t to) {
        const bool denied =
            regroup ? sidebar_regroup_denied(*shared, from, to) : sidebar_range_fixed(*shared, from, to);
        return denied ? MoveVerdict{MoveVerdict::Deny{}} : MoveVerdict{MoveVerdict::Allow{}};
    };
    list.reorder = std::move(reorder);
    list.list_option_c = 2;
    return box_piece(decorate(std::move(list)).id(kNavReorderListId).fill(FillAxis::Both));
}

}  // namespace vuro::pieces
