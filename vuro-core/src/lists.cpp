/*
 * Connects a list node to its spec in both directions. app_list_build_callbacks makes the
 * callbacks that work in display positions; with sections they translate to row indices through
 * the ListRowMap before calling the spec, and binding a cell also builds or reuses its content
 * under a reactive owner. The delete, reorder and swipe functions take row indices instead, run
 * the spec's own checks and return a reason when they refuse. The tree_list functions at the end
 * pass requests on to the TreeHost.
 */
#include "vuro/core/lists.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "vuro/base/format.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/core_registries.hpp"
#include "vuro/core/list_sections.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro {

namespace {

// What every callback of one list captures.
struct ListContext {
    NodeId list;
    // Shared ownership keeps the spec alive for as long as a callback holds the context.
    std::shared_ptr<const ListSpec> spec;
    std::shared_ptr<ListRowMap> map;  // null without sections
};
using SharedContext = std::shared_ptr<const ListContext>;

// A display position as the piece sees it; none past the end of a list with sections.
std::optional<ListDisplayEntry> entry_at(const ListContext& context, std::size_t position) {
    // Without sections a position is a row index, and no bound is checked here.
    if (!context.map) return ListDisplayEntry{false, position};
    return context.map->entry_at(position);
}

// A row position's section and the target clamped into it, in row indices;
// none when the source is no row.
struct SectionMove {
    std::size_t source = 0;
    std::size_t target = 0;
    // In display positions, both ends inclusive, while the two fields above are row indices.
    ListSectionRange range;
};

// Takes display positions. With a range of 4 to 6 and two headers before it, source 5 and target 9
// become rows 3 and 4.
std::optional<SectionMove> section_move(ListRowMap& map, std::size_t source, std::size_t target) {
    const std::optional<ListSectionRange> range = map.section_range(source);
    if (!range) return std::nullopt;
    // A target on a header or in another section lands on the nearest end of the source's own
    // section.
    const std::size_t clamped = std::clamp(target, range->first, range->last);
    return SectionMove{source - range->headers_before, clamped - range->headers_before, *range};
}

// Gets a cell for the key, then either points its existing content at the new row or builds
// content for it, and lays it out at the end. The user's builder runs between two tree accesses,
// not inside one.
void bind_cell(const ListContext& context, std::size_t position, std::uint64_t key, VuroXamlHandle handle,
               bool rebound) {
    // Without sections the entry stays empty and the position serves as the row.
    const std::optional<ListDisplayEntry> entry = context.map ? context.map->entry_at(position) : std::nullopt;
    const std::size_t row = entry ? entry->row : position;
    const bool header = entry && entry->header;
    // The cell's content lives under an owner of its own, disposed with the cell.
    const OwnerKey content_owner = reactive_owner_new();
    // Whether the cell is reused or created is known only afterwards, so the owner has to exist
    // before the call.
    std::optional<CellAcquisition> acquired =
        with_owner(content_owner, [&] { return tree_list_cell_binder(context.list, key, handle, header); });
    // Nobody took the new owner over, so it is disposed here and nothing is bound.
    if (!acquired) {
        reactive_owner_dispose(content_owner);
        return;
    }
    NodeId cell;
    // A reused cell does not need the new owner. Content without a rebind function stays as it is.
    if (auto* reused = std::get_if<CellAcquisition::Reused>(&acquired->value)) {
        reactive_owner_dispose(content_owner);
        cell = reused->cell;
        if (reused->content && reused->content->rebind) reused->content->rebind(row);
    } else {
        cell = std::get<CellAcquisition::Created>(acquired->value).cell;
        const CellBuilder& builder =
            header && context.spec->sections ? context.spec->sections->header_cell : context.spec->row_cell;
        // Whatever the builder ties to the current owner then ends together with the cell.
        BuiltCell built = with_owner(content_owner, [&] { return builder(row, cell); });
        // Hands the owner over with the content; from here on this function no longer disposes it.
        tree_list_cell_register(context.list, key, cell, header,
                                {content_owner, std::make_shared<const BuiltCell>(std::move(built))});
    }
    // Effects of fresh content run before the cell is measured.
    reactive_drain();
    tree_list_cell_finish(context.list, key, cell, rebound);
}

// Takes and returns display positions, with -1 for a refusal, while the spec's guard sees row
// indices. Without sections the two are the same and the answer passes unchanged.
std::int64_t reorder_guard(const ListContext& context, std::size_t source, std::size_t target) {
    const ListReorder& reorder = context.spec->reorder.value();
    if (!context.map) return reorder.guard(source, target);
    const std::optional<SectionMove> move = section_move(*context.map, source, target);
    if (!move) return -1;
    const std::int64_t answer = reorder.guard(move->source, move->target);
    if (answer < 0) return -1;
    // The guard may answer with another row, so its answer is turned back into a position and
    // checked against the section again. With a range of 4 to 6 and two headers before it, answer
    // 3 becomes position 5 and is accepted, while answer 5 becomes 7 and is refused.
    const std::size_t position = static_cast<std::size_t>(answer) + move->range.headers_before;
    if (position < move->range.first || position > move->range.last) return -1;
    return static_cast<std::int64_t>(position);
}

void move_rows(const ListContext& context, std::size_t source, std::size_t target) {
    const ListReorder& reorder = context.spec->reorder.value();
    if (!context.map) {
        reorder.move(source, target);
        return;
    }
    const std::optional<SectionMove> move = section_move(*context.map, source, target);
    if (!move) return;
    reorder.move(move->source, move->target);
    // A move need not change the row count, which is all that a refresh would notice by itself.
    context.map->mark_dirty();
}

std::uint64_t key_at(const ListContext& context, std::size_t position) {
    if (!context.map) return context.spec->row_key(position);
    const std::optional<ListDisplayEntry> entry = context.map->entry_at(position);
    if (!entry) return context.spec->row_key(position);
    // A header's entry names the row after it, so using the row key would give header and row the
    // same key.
    if (entry->header)
        if (const std::optional<std::uint64_t> header_key = context.map->header_key_at(position)) return *header_key;
    return context.spec->row_key(entry->row);
}

// Posts only when the row differs from the last one reported. A header counts as the row it
// precedes, so scrolling from a header to its first row posts nothing new.
void report_first_visible(const ListContext& context, std::optional<std::size_t>& last, std::size_t position) {
    const std::optional<ListDisplayEntry> entry = entry_at(context, position);
    if (!entry) return;
    // An empty last value equals no row, so the first report goes through.
    if (last == entry->row) return;
    last = entry->row;
    tree_post_node_event(context.list.pack(),
                         PieceEvent::Named{"", "vuro-list-first-visible", static_cast<double>(entry->row)});
}

// The sectioned form of a reorder target, when the list has a live layout
// and the source row has a section.
std::optional<SectionMove> reorder_section(NodeId list, std::size_t from, std::size_t to) {
    // Works from row indices, unlike section_move, and finds the map through the registry instead
    // of a context.
    const std::shared_ptr<ListRowMap> layout = app_list_layout_of(list);
    if (!layout) return std::nullopt;
    const std::optional<std::size_t> source = layout->row_position(from);
    if (!source) return std::nullopt;
    const std::optional<ListSectionRange> range = layout->section_range(*source);
    if (!range) return std::nullopt;
    // A target row that the map does not know counts as the end of the section. With a range of 4
    // to 6 and two headers before it, moving row 3 to row 0 starts from position 1, is clamped to
    // 4 and gives row 2.
    const std::size_t target = std::clamp(layout->row_position(to).value_or(range->last), range->first, range->last);
    return SectionMove{from, target - range->headers_before, *range};
}

}  // namespace

// Negative and out-of-range indices are skipped, so the result can be shorter than the input and
// must not be matched to it by position. Order and duplicates are kept.
std::vector<std::uint64_t> app_list_row_keys(std::span<const std::int64_t> indices, const ListSpec& spec) {
    const std::size_t rows = spec.row_count();
    std::vector<std::uint64_t> keys;
    keys.reserve(indices.size());
    for (const std::int64_t index : indices)
        if (index >= 0 && static_cast<std::uint64_t>(index) < rows)
            keys.push_back(spec.row_key(static_cast<std::size_t>(index)));
    return keys;
}

void app_list_apply_spec(NodeId list, ListSpec spec) { tree_list_install(list, std::move(spec)); }
void app_list_reload_rows(NodeId list) { tree_list_command(list); }
void app_list_initial_scroll(NodeId list) { tree_list_reveal_last(list); }
void app_list_scroll_to_row(NodeId list, std::uint64_t row) { tree_list_scroll_to_row(list, row); }
void app_list_select_rows(NodeId list, std::vector<std::uint64_t> rows) {
    tree_list_select_rows(list, std::move(rows));
}
void app_list_set_editing(NodeId list, bool editing) { tree_list_set_editing(list, editing); }

// Callbacks for optional features are set only when the spec has the feature, so an empty one
// means that the list lacks it. The row map is null for a list without sections.
ListCallbacks app_list_build_callbacks(NodeId list, std::shared_ptr<const ListSpec> spec,
                                       std::shared_ptr<ListRowMap> row_map) {
    const SharedContext context = std::make_shared<const ListContext>(ListContext{list, spec, std::move(row_map)});
    ListCallbacks callbacks;
    // With sections the count includes the headers, because the callbacks work in display
    // positions.
    callbacks.row_count = [context] {
        return context->map ? context->map->display_count() : context->spec->row_count();
    };
    callbacks.key_at = [context](std::size_t position) { return key_at(*context, position); };
    callbacks.bind_cell = [context](std::size_t position, std::uint64_t key, VuroXamlHandle handle) {
        bind_cell(*context, position, key, handle, false);
    };
    callbacks.rebind_cell = [context](std::size_t position, std::uint64_t key, VuroXamlHandle handle) {
        bind_cell(*context, position, key, handle, true);
    };
    callbacks.unbind_cell = [list](std::uint64_t key) { tree_list_cell_unbind(list, key); };
    // May run later than this call, so list and key are captured by value.
    callbacks.discard_cell = [list](std::uint64_t key) {
        tree_run_or_defer([list, key] { tree_list_cell_discard(list, key); });
    };
    callbacks.set_cell_width = [list](std::uint64_t key, double width) { tree_list_cell_set_width(list, key, width); };
    // Without a known height the cell reports 0.
    callbacks.cell_height = [list](std::uint64_t key) { return tree_list_cell_height(list, key).value_or(0.0); };
    if (spec->track_first_visible) {
        // Held by shared pointer so that copies of the callback remember the same last row.
        auto last = std::make_shared<std::optional<std::size_t>>();
        callbacks.first_visible = [context, last](std::size_t position) {
            report_first_visible(*context, *last, position);
        };
    }
    if (context->map) {
        callbacks.is_header = [context](std::size_t position) {
            const std::optional<ListDisplayEntry> entry = context->map->entry_at(position);
            return entry && entry->header;
        };
    }
    if (spec->reorder) {
        callbacks.reorder_guard = [context](std::size_t source, std::size_t target) {
            return reorder_guard(*context, source, target);
        };
        callbacks.move = [context](std::size_t source, std::size_t target) { move_rows(*context, source, target); };
    }
    // Set only without sections, which is why both callbacks can hand the position to the spec as
    // a row index untranslated.
    if (spec->remove && !context->map) {
        callbacks.can_delete = [context](std::size_t row) { return context->spec->remove.value().guard(row); };
        callbacks.remove = [context](std::size_t row) { context->spec->remove.value().remove(row); };
    }
    if (spec->swipe) {
        callbacks.swipe_offers = [context](std::size_t position, std::uint8_t edge) {
            const std::optional<ListDisplayEntry> entry = entry_at(*context, position);
            // A header or a position past the end offers no actions.
            if (!entry || entry->header) return std::vector<ListSwipeAction>{};
            return context->spec->swipe.value().offers(entry->row, edge);
        };
        callbacks.perform_swipe = [context](std::size_t position, std::uint8_t edge, std::size_t action) {
            // The position is looked up again, because the layout may have changed since the
            // actions were offered.
            const std::optional<ListDisplayEntry> entry = entry_at(*context, position);
            if (!entry || entry->header) return;
            context->spec->swipe.value().perform(entry->row, edge, action);
        };
    }
    return callbacks;
}

// Takes a row index, also in a list with sections. The checks run in order and the first that
// fails names the reason. The local pointer keeps the spec alive even if the removal replaces the
// list's spec.
std::expected<void, std::string_view> app_list_delete_row(NodeId list, std::size_t row) {
    const std::shared_ptr<const ListSpec> spec = tree_list_state_of(list);
    if (!spec) return std::unexpected(kNoListAtNode);
    if (!spec->remove) return std::unexpected(kListNotDeletable);
    if (row >= spec->row_count()) return std::unexpected(kRowOutOfBounds);
    if (!spec->remove->guard(row)) return std::unexpected(kDeleteDenied);
    spec->remove->remove(row);
    // The list is reloaded only after the data has changed, so that it reads the new rows.
    tree_list_command(list);
    return {};
}

std::expected<std::size_t, std::string_view> app_list_reorder_row(NodeId list, std::size_t from, std::size_t to) {
    // A registered handler replaces everything below, including the bounds checks and the reload.
    if (const std::optional<ListReorderHandler> handler = app_list_reorder_handler_of(list))
        return (*handler)(from, to);
    const std::shared_ptr<const ListSpec> spec = tree_list_state_of(list);
    if (!spec) return std::unexpected(kNoListAtNode);
    if (!spec->reorder) return std::unexpected(kListNotReorderable);
    const std::size_t rows = spec->row_count();
    if (from >= rows || to >= rows) return std::unexpected(kRowOutOfBounds);
    // Without a live layout or a section for the row, the requested target goes to the guard
    // unclamped.
    const std::optional<SectionMove> section = spec->sections ? reorder_section(list, from, to) : std::nullopt;
    const std::int64_t answer = spec->reorder->guard(from, section ? section->target : to);
    if (answer < 0) return std::unexpected(kReorderDenied);
    // An answer past the end is lowered to the last row before the section check. With three rows,
    // answer 7 becomes 2.
    const std::size_t target = std::min(static_cast<std::size_t>(answer), rows - 1);
    if (section) {
        // The same check as in reorder_guard, but here leaving the section has a reason of its
        // own. With rows 2 to 4 at positions 4 to 6, answer 1 becomes position 3 and is refused.
        const std::size_t position = target + section->range.headers_before;
        if (position < section->range.first || position > section->range.last)
            return std::unexpected(kReorderLeavesSection);
    }
    // A guard that answers with the source row causes no move, yet the call succeeds and returns
    // that row.
    if (target != from) spec->reorder->move(from, target);
    tree_list_command(list);
    return target;
}

// Performs one of the actions that the row offers right now and returns its label. Unlike delete
// and reorder it does not reload the list itself.
std::expected<std::string, std::string> app_list_swipe_row(NodeId list, std::size_t row, std::uint8_t edge,
                                                           std::size_t action,
                                                           std::optional<std::string_view> expected_label) {
    const std::shared_ptr<const ListSpec> spec = tree_list_state_of(list);
    if (!spec) return std::unexpected(std::string(kNoListAtNode));
    if (!spec->swipe) return std::unexpected(std::string(kNoSwipeActions));
    if (row >= spec->row_count()) return std::unexpected(std::string(kRowOutOfBounds));
    const std::vector<ListSwipeAction> offered = spec->swipe->offers(row, edge);
    if (action >= offered.size()) return std::unexpected(std::string(kNoSuchSwipeAction));
    const std::string& label = offered[action].label;
    // Actions are chosen by index, so the label check stops a press when the offer has changed and
    // the index now means another action.
    if (expected_label && *expected_label != label)
        return std::unexpected(fmt::format("the offer holds {}, expected {} — not pressed", debug_string(label),
                                           debug_string(*expected_label)));
    std::string pressed = label;
    spec->swipe->perform(row, edge, action);
    return pressed;
}

// Stored without its type. The cast in app_list_reorder_handler_of relies on exactly this type
// having been registered for the list, so both must change together.
void app_list_register_reorder_handler(NodeId list, ListReorderHandler handler) {
    app_list_register(list, std::make_shared<ListReorderHandler>(std::move(handler)));
}

std::optional<ListReorderHandler> app_list_reorder_handler_of(NodeId list) {
    const std::shared_ptr<void> handler = app_list_handler(list);
    if (!handler) return std::nullopt;
    // Returns a copy, so the caller can run the handler even if the registration changes
    // meanwhile.
    return *std::static_pointer_cast<ListReorderHandler>(handler);
}

// Hands out a shared pointer, so callers run the spec's guards and actions after the tree access
// has ended.
std::shared_ptr<const ListSpec> tree_list_state_of(NodeId list) {
    return with_tree([&](TreeHost& tree) { return tree.list_spec_of(list); });
}

void tree_list_install(NodeId list, ListSpec spec) {
    with_tree([&](TreeHost& tree) { tree.list_setup(list, std::move(spec)); });
}

void tree_list_command(NodeId list) {
    with_tree([&](TreeHost& tree) { tree.list_reload(list); });
}

void tree_list_set_editing(NodeId list, bool editing) {
    with_tree([&](TreeHost& tree) { tree.list_set_editing(list, editing); });
}

void tree_list_reveal_last(NodeId list) {
    with_tree([&](TreeHost& tree) { tree.list_initial_scroll(list); });
}

void tree_list_scroll_to_row(NodeId list, std::uint64_t row) {
    with_tree([&](TreeHost& tree) { tree.list_scroll_to_row(list, row); });
}

void tree_list_select_rows(NodeId list, std::vector<std::uint64_t> rows) {
    with_tree([&](TreeHost& tree) { tree.list_select_rows(list, std::move(rows)); });
}

void tree_list_cell_register(NodeId list, std::uint64_t cell_key, NodeId cell, bool header, ListCellBinding binding) {
    with_tree([&](TreeHost& tree) { tree.list_register_cell(list, cell_key, cell, std::move(binding), header); });
}

void tree_list_cell_finish(NodeId list, std::uint64_t cell_key, NodeId cell, bool rebound) {
    with_tree([&](TreeHost& tree) {
        // Must come before the layout call: a rebound cell may still carry the layout of its
        // former row.
        if (rebound) tree.invalidate_layout(cell);
        tree.list_layout_cell(list, cell_key);
    });
}

// Gives nothing without a tree, which bind_cell takes as the sign to stop.
std::optional<CellAcquisition> tree_list_cell_binder(NodeId list, std::uint64_t cell_key, VuroXamlHandle handle,
                                                     bool header) {
    return try_with_tree([&](TreeHost& tree) { return tree.list_acquire_cell(list, cell_key, handle, header); });
}

// Does nothing without a tree, like the release and discard calls below.
void tree_list_cell_set_width(NodeId list, std::uint64_t cell_key, double width) {
    try_with_tree([&](TreeHost& tree) { tree.list_set_cell_width(list, cell_key, width); });
}

// Empty without a tree; the cell_height callback turns that into 0.
std::optional<double> tree_list_cell_height(NodeId list, std::uint64_t cell_key) {
    return try_with_tree([&](TreeHost& tree) { return tree.list_cell_height(list, cell_key); });
}

void tree_list_cell_unbind(NodeId list, std::uint64_t cell_key) {
    try_with_tree([&](TreeHost& tree) { tree.list_release_cell(list, cell_key); });
}

void tree_list_cell_discard(NodeId list, std::uint64_t cell_key) {
    try_with_tree([&](TreeHost& tree) { tree.list_remove_cell(list, cell_key); });
}

}  // namespace vuro
