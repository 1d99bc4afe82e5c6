// The scoped builders: a sidebar's toolbar with and without the standard
// toggle, and a page's content whose toolbar items belong to the page.
#include "vuro/settings/build_utilities.hpp"
#include "settings_fixture.hpp"
#include "vuro/core/toolbar.hpp"

namespace vuro::settings::testing {
namespace build_utilities_test {
namespace {

using BuildUtilitiesTest = SettingsTest;

// The bar is rebuilt first so that the snapshot reflects items installed or removed since the last
// look. The ids come back in bar order.
std::vector<std::string> bar_ids() {
    app_toolbar_rebuild();
    std::vector<std::string> ids;
    for (const ToolbarItem& item : app_toolbar_snapshot_items()) ids.push_back(item.id);
    return ids;
}

pieces::NavItem plain_item(std::string id) {
    return pieces::piece_toolbar_item_new(std::move(id), {pieces::NavItemControl::Plain{}});
}

// Both calls target the same sidebar and their items add up. The toggle therefore leads the items
// of the call that asked for it, not the whole bar: "own" from the first call stays ahead of it.
TEST_F(BuildUtilitiesTest, TheSidebarToggleComesFirstOnlyWhenAskedFor) {
    const NodeId sidebar = mount(pieces::VerticalStack<>{});
    owned([&] {
        std::vector<pieces::NavItem> items;
        items.push_back(plain_item("own"));
        sidebar_toolbar(sidebar, {.toggle = false, .items = std::move(items)});
    });
    EXPECT_EQ(bar_ids(), (std::vector<std::string>{"own"}));
    owned([&] {
        std::vector<pieces::NavItem> items;
        items.push_back(plain_item("second"));
        sidebar_toolbar(sidebar, {.toggle = true, .items = std::move(items)});
    });
    EXPECT_EQ(bar_ids(), (std::vector<std::string>{"own", "vuro::sidebar_toggle", "second"}));
}

TEST_F(BuildUtilitiesTest, APagesContentIsBuiltUnderItAndItsItemsLeaveWithItsOwner) {
    const NodeId page = mount(pieces::VerticalStack<>{});
    // A child owner of its own lets the content be disposed while the page and the fixture's owner
    // live on.
    const OwnerKey content_owner = owned([] { return reactive_owner_new_child(reactive_current_owner()); });
    const NodeId content = with_owner(content_owner, [&] {
        // The builder installs its toolbar item while running under content_owner, which ties the
        // item to that owner.
        return page_content_in_scope(page, [] {
            std::vector<pieces::NavItem> items;
            items.push_back(plain_item("page_item"));
            pieces::piece_toolbar_install(std::nullopt, std::move(items));
            return pieces::box_piece(pieces::VerticalStack<>{});
        });
    });
    EXPECT_EQ(node(content).parent, page);
    EXPECT_EQ(bar_ids(), (std::vector<std::string>{"page_item"}));
    // Disposing the owner is enough to take the item off the bar; nothing removes it by name.
    reactive_owner_dispose(content_owner);
    EXPECT_TRUE(bar_ids().empty());
}

}  // namespace
}  // namespace build_utilities_test
}  // namespace vuro::settings::testing
