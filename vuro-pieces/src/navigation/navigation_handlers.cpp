#include "vuro/pieces/navigation/navigation_handlers.hpp"

#include <string>

#include "vuro/core/node_accessors.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"

namespace vuro::pieces {

void install_page_resize(NodeId page, PageSizes sizes) {
    struct_handler_install(page, [page, sizes = std::move(sizes)](const PieceEvent& event) {
        const auto* size = event.get<PieceEvent::Resized>();
        if (size == nullptr) return;
        const Size now{size->width, size->height};
        {
            const auto known = sizes->borrow();
            const auto it = known->find(page);
            if (it != known->end() && it->second == now) return;
        }
        sizes->borrow_mut()->insert_or_assign(page, now);
        tree_mark_needs_layout(page);
    });
}

void install_sidebar_inputs(NodeId node, SidebarInputs inputs) {
    struct_handler_install(node, [inputs = std::move(inputs)](const PieceEvent& event) {
        if (const auto* input = event.get<PieceEvent::SidebarInput>()) {
            if (inputs.on_input) (*inputs.on_input)(input->text);
        } else if (const auto* value = event.get<PieceEvent::SidebarValue>()) {
            const auto callback = inputs.on_value.get_untracked();
            if (callback) callback(value->value);
        } else if (const auto* text = event.get<PieceEvent::SidebarText>()) {
            const std::string copy = text->text;
            const auto callback = inputs.on_text.get_untracked();
            if (callback) callback(copy);
        }
    });
}

}  // namespace vuro::pieces
