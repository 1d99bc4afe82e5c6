// The display row that lists, trees and sidebars show: one owned value per
// row, headers and items alike. Equality is field by field; colours compare
// as floats, so a row holding a NaN component never equals any row.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vuro/spec/color.hpp"
#include "vuro/spec/menu_item.hpp"

namespace vuro::pieces {

template <class Id>
struct ListRow {
    std::string key;
    std::optional<std::string> parent_key;
    std::optional<Id> id;  // absent on header rows
    std::optional<std::string> section_id;
    std::string title;
    std::optional<std::string> symbol;
    std::optional<Color> color_a;
    std::optional<std::string> text_b;
    std::optional<std::string> text_c;
    std::optional<Color> color_b;
    std::vector<MenuItem> menu;
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

}  // namespace vuro::pieces
