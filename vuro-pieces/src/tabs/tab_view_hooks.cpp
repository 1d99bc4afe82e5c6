/*
 * Connects the document model to navigation: it supplies sidebar rows for the tabs and builds the
 * page for a selected id. Each page is built with an activity test that tells whether its document
 * is selected.
 */
#include "vuro/pieces/tabs/tab_view_hooks.hpp"

#include <utility>

#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/navigation/nav_context.hpp"

namespace vuro::pieces {

SidebarSource<std::string> tab_rows_source(Signal<std::vector<std::string>> tab_ids, DocumentTitle tab_title) {
    return [tab_ids, tab_title = std::move(tab_title)] {
        std::vector<SidebarRow<std::string>> rows;
        // A tracked read, so whatever evaluates the source follows changes to the ids.
        for (const std::string& id : tab_ids.get()) {
            SidebarRow<std::string> row;
            row.id = id;
            row.title = tab_title(id);
            rows.push_back(std::move(row));
        }
        return rows;
    };
}

NodeId TabPagePiece::build(NodeId parent) && {
    // In force only during the build below. The earlier test is restored on both ways out; left in
    // place, this one would apply to pieces built afterwards.
    const std::optional<ActivityPredicate> replaced =
        nav_activity_swap([model = model, id = id] { return build_document_tab_is_selected(model, id); });
    NodeId built;
    try {
        built = build_boxed(std::move(content), parent);
    } catch (...) {
        nav_activity_restore(replaced);
        throw;
    }
    nav_activity_restore(replaced);
    return built;
}

SharedFn<BoxedPiece(std::optional<std::string>)> tab_page_builder(DocumentTabs model, DocumentContent tab_content) {
    return [model = std::move(model),
            tab_content = std::move(tab_content)](std::optional<std::string> route) -> BoxedPiece {
        // With no document selected the page is an empty spacer.
        if (!route) return box_piece(SpacerPiece{});
        // The content is made before the id is moved into the page, as it needs the id too.
        BoxedPiece content = tab_content(*route);
        return box_piece(TabPagePiece{std::move(*route), model, std::move(content)});
    };
}

}  // namespace vuro::pieces
