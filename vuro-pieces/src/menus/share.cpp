/*
 * Assembles a share request by value and presents it. The thread's core state holds the action ids
 * of one share at a time: presenting takes out and removes the old ids, then registers and stores
 * the new ones before the tree is asked to share.
 */
#include "vuro/pieces/menus/share.hpp"

#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro::pieces {

ShareRequest piece_share_add_action(ShareRequest request, ShareAction action) {
    request.actions.push_back(std::move(action));
    return request;
}

ShareRequest piece_share_set_anchor(ShareRequest request, ElementId anchor) {
    request.anchor = std::move(anchor);
    return request;
}

std::uint32_t piece_share_present(ShareRequest request) {
    std::vector<std::uint64_t> previous = tree_core_state().share_action_ids.replace({});
    app_menu_actions_remove_all(std::move(previous));
    std::vector<std::uint64_t> ids;
    // The tree host takes no actions; they stay invokable until the next share.
    for (ShareAction& action : request.actions) ids.push_back(app_menu_action_register(std::move(action.action)));
    tree_core_state().share_action_ids.replace(std::move(ids));
    std::optional<std::string_view> anchor;
    // A view into the request, which lives until this function returns.
    if (request.anchor) anchor = request.anchor->text;
    return tree_share(request.title, request.link, anchor) ? 1 : 0;
}

}  // namespace vuro::pieces
