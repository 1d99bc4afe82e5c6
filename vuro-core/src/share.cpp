#include "vuro/core/share.hpp"

#include <utility>

#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/tree_access.hpp"

namespace vuro {

std::vector<ShareActionEntry> app_share_register_actions(std::vector<ShareEntry> items) {
    std::vector<ShareActionEntry> out;
    out.reserve(items.size());
    for (ShareEntry& item : items) {
        const std::uint64_t id = app_menu_action_register(std::move(item.action));
        tree_core_state().share_action_ids.borrow_mut()->push_back(id);
        out.push_back(ShareActionEntry{std::move(item.label), id, item.flag});
    }
    return out;
}

bool app_share(std::string_view title, std::string_view text, std::vector<ShareEntry> items,
               std::optional<std::string_view> anchor_element_id) {
    app_menu_actions_remove_all(std::exchange(*tree_core_state().share_action_ids.borrow_mut(), {}));
    // The share sheet of this platform offers no extra entries; they stay
    // registered until the next share all the same.
    app_share_register_actions(std::move(items));
    return tree_share(title, text, anchor_element_id);
}

}  // namespace vuro
