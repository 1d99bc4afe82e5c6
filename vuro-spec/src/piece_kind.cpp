/*
 * Numbers the piece kinds by their place in a table and tells which have a text baseline. The
 * baseline switch uses those numbers as literals, so moving or inserting a table entry changes its
 * answers.
 */
#include "vuro/spec/piece_kind.hpp"

#include <array>

namespace vuro {
namespace {

constexpr std::array<std::string_view, 25> kKinds = {
    "vuro.container",  "vuro.label",          "vuro.button",    "vuro.toggle",     "vuro.slider",
    "vuro.text_field", "vuro.text_area",      "vuro.picker",    "vuro.divider",    "vuro.scroll",
    "vuro.image",      "vuro.progress",       "vuro.canvas",    "vuro.nav",        "vuro.nav_page",
    "vuro.nav_menu",   "vuro.list",           "vuro.list_cell", "vuro.tree",       "vuro.cover",
    "vuro.inspector",  "vuro.inspector_pane", "vuro.split",     "vuro.split_pane", "vuro.list_item",
};

}  // namespace

// Linear search for an exact match, prefix included: "vuro.label" gives 1, while "label" gives
// kUnknownPieceKind.
std::uint8_t spec_kind_index(std::string_view kind) {
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (kKinds[i] == kind) return static_cast<std::uint8_t>(i);
    return kUnknownPieceKind;
}

bool spec_kind_has_baseline(std::string_view kind) {
    const std::uint8_t index = spec_kind_index(kind);
    switch (index) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 7:
        case 18: return true;
        default: return index >= 24;
    }
}

}  // namespace vuro
