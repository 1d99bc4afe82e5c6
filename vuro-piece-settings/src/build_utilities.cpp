/*
 * Small builders shared by the settings views: a sidebar's toolbar, header and footer texts for a
 * group, and a padded text label.
 */
#include "vuro/settings/build_utilities.hpp"

#include "vuro/core/tree_access.hpp"

namespace vuro::settings {

namespace {
// Level 2: the platform draws its own sidebar toggle.
constexpr std::uint8_t kCapabilityNativeSidebarToggle = 56;
}  // namespace

// The toggle goes in ahead of the caller's items, and is left out when the platform already draws
// one, which would otherwise show two.
void sidebar_toolbar(NodeId sidebar, SidebarToolbar toolbar) {
    pieces::nav_build_in_toolbar_scope(sidebar, app_toolbar_scope_host(), {}, 0, [&] {
        std::vector<pieces::NavItem> items;
        if (toolbar.toggle && tree_capability_level(kCapabilityNativeSidebarToggle) != 2)
            items.push_back(pieces::piece_sidebar_toggle_item_new(sidebar));
        for (pieces::NavItem& item : toolbar.items) items.push_back(std::move(item));
        pieces::piece_toolbar_install(std::nullopt, std::move(items));
    });
}

// Takes the group by value and returns it, so calls can be nested; an earlier header is replaced.
GroupPiece group_header_text(GroupPiece group, pieces::TextFn text) {
    group.header = PieceText(std::move(text));
    return group;
}

GroupPiece group_footer_text(GroupPiece group, pieces::TextFn text) {
    group.footer = PieceText(std::move(text));
    return group;
}

// The padding is 16 on all sides, and selectable is passed on through the label's third_flag.
BoxedPiece padded_label(std::string text, bool selectable) {
    pieces::LabelPiece label{.text = std::move(text)};
    label.style.style = 6;
    label.third_flag = selectable;
    return pieces::box_piece(pieces::decorate(std::move(label)).padding_all(16));
}

}  // namespace vuro::settings
