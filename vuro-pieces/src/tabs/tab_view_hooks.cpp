#include "vuro/pieces/tabs/tab_view_hooks.hpp"

#include <utility>

#include "vuro/pieces/basic/controls.hpp"

namespace vuro::pieces {

SidebarSource<std::string> tab_rows_source(Signal<std::vector<std::string>> tab_ids, DocumentTitle tab_title) {
    return [tab_ids, tab_title = std::move(tab_title)] {
        std::vector<SidebarRow<std::string>> rows;
        for (const std::string& id : tab_ids.get()) {
            SidebarRow<std::string> row;
            row.id = id;
            row.title = tab_title(id);
            rows.push_back(std::move(row));
        }
        return rows;
    };
}

SharedFn<BoxedPiece(std::optional<std::string>)> tab_page_builder(DocumentContent tab_content) {
    return [tab_content = std::move(tab_content)](std::optional<std::string> route) -> BoxedPiece {
        if (!route) return box_piece(SpacerPiece{});
        return tab_content(std::move(*route));
    };
}

}  // namespace vuro::pieces
