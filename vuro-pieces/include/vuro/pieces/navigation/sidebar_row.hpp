// What a sidebar declares: fixed rows and dynamic sources of rows. A row's
// id is also its route, looked up under the id's text form; the row model is
// generic over the id type (a text, or an optional text whose absent value
// reads as the empty text).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/spec/menu_item.hpp"

namespace vuro::pieces {

inline std::string_view nav_id_text(const std::string& id) { return id; }
inline std::string_view nav_id_text(const std::optional<std::string>& id) {
    return id ? std::string_view(*id) : std::string_view();
}

using PageBuilder = SharedFn<BoxedPiece()>;

struct SidebarSection {
    std::optional<std::string> id;
    PieceText title;
};

template <class Id>
struct SidebarRow {
    Id id{};
    PieceText title;
    std::optional<std::string> symbol;  // a symbol name or an absolute image path
    std::optional<Color> color_a;
    std::optional<PieceText> text_b;
    std::optional<std::string> text_c;
    std::optional<Color> color_b;
    std::optional<SidebarSection> section;  // present when the row opens a section
    std::vector<MenuItem> menu;
    std::optional<PageBuilder> page;
    bool route_flag = false;
};

// A row with its id and title and nothing else.
template <class Id>
SidebarRow<Id> nav_sidebar_item_new(Id id, PieceText title) {
    SidebarRow<Id> row;
    row.id = std::move(id);
    row.title = std::move(title);
    return row;
}

template <class Id>
using SidebarSource = SharedFn<std::vector<SidebarRow<Id>>()>;

template <class Id>
struct SidebarEntry {
    std::variant<SidebarRow<Id>, SidebarSource<Id>> value;
};

}  // namespace vuro::pieces
