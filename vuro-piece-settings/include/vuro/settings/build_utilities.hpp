// Small builders through which the settings surface hands its content to the
// framework: a window's content built under the window's root, a sidebar's
// toolbar and a page's content inside the toolbar scope of their node, the
// group piece that shows one card of rows with its captions, and the padded
// label of text sub-pages. The scoped builders close their scope on every
// way out, a failure of the content included.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "vuro/core/toolbar.hpp"
#include "vuro/core/window_registry.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/menus/toolbar.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/settings/settings_row.hpp"

namespace vuro::settings {

// A window's content: the piece is made when the window builds, under the
// window's root, which is the current window root for that build only.
template <class F>
WindowContentBuilder window_content(F make) {
    return
        [make = std::move(make)] { return WindowMount([make](NodeId root) { pieces::render_piece(make(), root); }); };
}

struct SidebarToolbar {
    bool toggle = false;  // the standard sidebar toggle, where the platform has none of its own
    std::vector<pieces::NavItem> items;
};
// The sidebar's toolbar, in a toolbar scope owned by the sidebar's node.
void sidebar_toolbar(NodeId sidebar, SidebarToolbar toolbar);

// Builds what `make` answers under the page, stretched both ways, in a
// toolbar scope owned by the page whose host is the current root.
template <class F>
NodeId page_content_in_scope(NodeId page, F&& make) {
    return pieces::nav_build_in_toolbar_scope(page, app_current_root(), {}, 0, [&] {
        return pieces::render_piece(pieces::decorate(std::forward<F>(make)()).fill(pieces::FillAxis::Both), page);
    });
}

// One group of a page: its row pieces in a card, with the optional captions.
using GroupPiece = pieces::CardSection;

GroupPiece group_header_text(GroupPiece group, pieces::TextFn text);
GroupPiece group_footer_text(GroupPiece group, pieces::TextFn text);

// A label of text style 6 padded by 16 on every side; `selectable` is the
// flag in which the two forms differ.
BoxedPiece padded_label(std::string text, bool selectable);

}  // namespace vuro::settings
