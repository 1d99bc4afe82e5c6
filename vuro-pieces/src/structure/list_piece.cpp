/*
 * Prepares the data of a list node and answers its requests about rows. Moves go through
 * move_target_of, which yields a final position or -1. Row actions are shown through
 * display_actions and run through run_row_action, which share nothing but the row position and the
 * action's index.
 */
#include "vuro/pieces/structure/list_piece.hpp"

namespace vuro::pieces::detail {

ListProps list_props_of(std::optional<double> row_height, std::string delete_title, bool activatable, bool selectable,
                        std::uint8_t option_a, bool reorderable, bool deletable, bool has_row_actions, bool editing,
                        bool sectioned, std::uint8_t option_b, std::uint8_t option_c) {
    // The values are matched to the fields by position, so swapping two neighbouring flags would
    // still compile. A row height of 0.4 becomes 1.0, and a missing one gets the default of 44.0.
    return ListProps{list_row_height(row_height),
                     std::move(delete_title),
                     activatable,
                     selectable,
                     option_a,
                     reorderable,
                     deletable,
                     has_row_actions,
                     editing,
                     sectioned,
                     option_b,
                     option_c};
}

NodeId mount_list_node(NodeId parent, ListProps props) {
    return app_mount_leaf_node(parent, "vuro.list", AnyBox(std::move(props)), {}, 0);
}

// Returns -1 for a refused move. Without a guard, or with a verdict that neither denies nor
// redirects, the row goes to the requested position.
std::int64_t move_target_of(const RowReorder& reorder, std::size_t from, std::size_t to) {
    if (!piece_flag_read_untracked(reorder.enabled)) return -1;
    if (!reorder.guard) return static_cast<std::int64_t>(to);
    const MoveVerdict verdict = (*reorder.guard)(from, to);
    if (std::holds_alternative<MoveVerdict::Deny>(verdict.value)) return -1;
    if (const auto* redirect = std::get_if<MoveVerdict::Redirect>(&verdict.value))
        return static_cast<std::int64_t>(redirect->position);
    return static_cast<std::int64_t>(to);
}

std::vector<ListSwipeAction> display_actions(const std::optional<RowActionsFn>& provider, std::size_t position) {
    std::vector<ListSwipeAction> shown;
    if (!provider) return shown;
    for (const RowAction& action : (*provider)(position))
        shown.push_back(ListSwipeAction{action.colour, action.title, action.style, action.icon});
    return shown;
}

void run_row_action(const std::optional<RowActionsFn>& provider, std::size_t position, std::size_t index) {
    if (!provider) return;
    // Asked again now: the action run is the one at that index today.
    const std::vector<RowAction> actions = (*provider)(position);
    if (index < actions.size() && actions[index].run) actions[index].run();
}

}  // namespace vuro::pieces::detail
