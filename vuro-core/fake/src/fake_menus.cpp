/*
 * Logs menu, toolbar and drag calls as short summaries, mostly counts and ids, rather than full
 * contents. The latest drag provider and drop target are also kept whole, so that a caller can use
 * them later; they are not stored per element, so a call for another element replaces them.
 */
#include "vuro/core_fake/fake_menus.hpp"

#include <algorithm>
#include <utility>

#include "fake_format.hpp"

namespace vuro {

using detail::node_name;

void FakeMenus::tk_set_context_menu(VuroXamlHandle element, NodeId node, std::vector<MenuItem> items) {
    record(fmt::format("tk_set_context_menu({}, {}, {} items)", handle_name(element), node_name(node), items.size()));
}

void FakeMenus::tk_enable_context_request(VuroXamlHandle element, NodeId node) {
    record(fmt::format("tk_enable_context_request({}, {})", handle_name(element), node_name(node)));
}

void FakeMenus::tk_register_menu_provider(VuroXamlHandle element, std::uint64_t node_key, SharedMenuProvider) {
    record(fmt::format("tk_register_menu_provider({}, {})", handle_name(element), node_key));
}

std::uint32_t FakeMenus::tk_set_toolbar_items(VuroXamlHandle element, std::vector<ToolbarEntry> entries) {
    // Each entry adds its own leading space, which is why the format below has none after the
    // comma. Placing id 7 at position 0 and removing id 4 on h1 gives tk_set_toolbar_items(h1, 7@0
    // -4).
    std::string placed;
    for (const ToolbarEntry& entry : entries)
        placed +=
            entry.removal ? fmt::format(" -{}", entry.item.id) : fmt::format(" {}@{}", entry.item.id, entry.position);
    record(fmt::format("tk_set_toolbar_items({},{})", handle_name(element), placed));
    return toolbar_answer;
}

void FakeMenus::tk_update_toolbar_item(VuroXamlHandle element, ToolbarItemUpdate update) {
    // Only the index of the change's alternative is printed, so two updates of the same sort with
    // different values give equal lines.
    record(fmt::format("tk_update_toolbar_item({}, {}, {})", handle_name(element), update.id, update.change.index()));
}

void FakeMenus::tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) {
    last_drag_source = std::move(provider);
    record(fmt::format("tk_set_drag_source({})", handle_name(element)));
}

void FakeMenus::tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) {
    // The line must be built before the move below, since it reads the accepted types from spec.
    record(fmt::format("tk_set_drop_target({}, {} types)", handle_name(element), spec.accepted_types.size()));
    last_drop_target = std::move(spec);
}

void FakeMenus::tk_set_menu_bar(std::vector<MenuItem> items) {
    record(fmt::format("tk_set_menu_bar({} items)", items.size()));
}

}  // namespace vuro
