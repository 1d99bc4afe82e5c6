// The views of one sidebar row in the list and tree forms. Each reads its row
// through the row cell, so a changed row is shown without a rebuild: header
// rows show their title, item rows their icon, title and detail text. A row's
// icon text is a symbol name, or an image file confined to the icon roots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuro/core/image_props.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/list_row.hpp"
#include "vuro/pieces/navigation/nav_element_ids.hpp"
#include "vuro/pieces/navigation/nav_menu.hpp"
#include "vuro/pieces/navigation/row_icon.hpp"
#include "vuro/pieces/navigation/sidebar_row.hpp"
#include "vuro/pieces/structure/keyed_item_store.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

template <class Id>
using SidebarRowCell = CellSignals<ListRow<Id>, std::string>;
// What an item row shows after its icon, title and detail.
template <class Id>
using RowExtra = SharedFn<BoxedPiece(const SidebarRowCell<Id>&)>;
// A whole row, or a section header row, built from its cell.
template <class Id>
using SidebarRowView = SharedFn<BoxedPiece(const SidebarRowCell<Id>&)>;
inline constexpr std::uint8_t kSectionTitleStyle = 5;  // 12 points
using IconRoots = std::shared_ptr<const std::vector<std::filesystem::path>>;

template <class Id>
TextFn row_cell_title(SidebarRowCell<Id> cell) {
    return [cell] { return cell.item.get().title; };
}
template <class Id>
FlagFn row_cell_is_header(SidebarRowCell<Id> cell) {
    return [cell] { return !cell.item.get().id.has_value(); };
}
template <class Id>
SharedFn<std::optional<std::string>()> row_cell_text_b(SidebarRowCell<Id> cell) {
    return [cell] { return cell.item.get().text_b; };
}
template <class Id>
FlagFn row_cell_has_symbol(SidebarRowCell<Id> cell) {
    return [cell] { return cell.item.get().symbol.has_value(); };
}
template <class Id>
FlagFn row_cell_has_text_c(SidebarRowCell<Id> cell) {
    return [cell] { return cell.item.get().text_c.has_value(); };
}
// Field 0 is the row's symbol, field 1 its third text.
template <class Id>
std::optional<std::string> row_icon_text(const ListRow<Id>& row, std::uint8_t field) {
    return field == 0 ? row.symbol : row.text_c;
}
// One of the row's two colours, by bit 0 of the flag; a tracked read.
template <class Id>
std::optional<Color> list_row_choice(const Signal<ListRow<Id>>& row, std::uint8_t flag) {
    const ListRow<Id> value = row.get();
    return (flag & 1) == 0 ? value.color_a : value.color_b;
}
template <class Id>
FlagFn row_cell_icon_is_file(SidebarRowCell<Id> cell, std::uint8_t field) {
    return [cell, field] {
        const std::optional<std::string> text = row_icon_text(cell.item.get(), field);
        return text && nav_row_icon_is_path(*text);
    };
}

// A row's icon: a file (as_symbol 0) or a symbol (1), tinted by the row's
// colour for that field. A tint change updates the image node in place.
template <class Id>
struct RowImage {
    SidebarRowCell<Id> cell;
    std::uint8_t field = 0;
    std::uint8_t as_symbol = 0;
    IconRoots roots;

    NodeId build(NodeId parent) && {
        ImagePiece image;
        image.tint = untrack([&] { return list_row_choice(cell.item, field); });
        image.symbol = as_symbol;
        image.source.value = ImageSource::Dynamic{[cell = cell, field = field, as_symbol = as_symbol, roots = roots] {
            const RowIcon icon =
                nav_row_icon_resolve(row_icon_text(cell.item.get(), field),
                                     roots ? std::span(*roots) : std::span<const std::filesystem::path>());
            std::string name;
            if (const auto* file = std::get_if<RowIconFile>(&icon); file && as_symbol == 0) name = file->path.string();
            if (const auto* symbol = std::get_if<RowIconSymbol>(&icon); symbol && as_symbol == 1) name = symbol->name;
            return ImageSource{ImageSource::Named{std::move(name)}};
        }};
        const NodeId node = struct_image_render(std::move(image), parent);
        effect_apply_on_change_new<std::optional<Color>>(
            [cell = cell, field = field] { return list_row_choice(cell.item, field); },
            [node](const std::optional<Color>& tint) {
                ImageUpdate update;
                if (tint) update.value = ImageUpdate::Tint{*tint};
                tree_update_prop(node, AnyBox(std::move(update)));
                tree_settle();
            });
        return node;
    }
};

// A row icon in the row's 20 by 20 frame, whatever the image's own size.
template <class Id>
BoxedPiece nav_sized_piece_new(SidebarRowCell<Id> cell, std::uint8_t field, std::uint8_t as_symbol, IconRoots roots) {
    return box_piece(decorate(RowImage<Id>{std::move(cell), field, as_symbol, std::move(roots)}).fixed_size(20, 20));
}

template <class Id>
BoxedPiece nav_row_symbol_view(SidebarRowCell<Id> cell, IconRoots roots) {
    return nav_sized_piece_new(std::move(cell), 0, 1, std::move(roots));
}

// A file icon in a 20 by 20 frame, else the row's symbol.
template <class Id>
BoxedPiece nav_row_icon(SidebarRowCell<Id> cell, std::uint8_t field, IconRoots roots) {
    return box_piece(DynamicContainerPiece{row_cell_icon_is_file(cell, field),
                                           [cell, field, roots] { return nav_sized_piece_new(cell, field, 0, roots); },
                                           ContentFn([cell, roots] { return nav_row_symbol_view(cell, roots); })});
}

template <class Id>
BoxedPiece nav_text_label(SidebarRowCell<Id> cell) {
    LabelPiece label;
    label.text = PieceText(row_cell_title(cell));
    return box_piece(decorate(std::move(label)).padding(0, 8, 0, 8).fill(FillAxis::Horizontal));
}

// A section's title in the tree form: smaller and quieter than its rows.
template <class Id>
BoxedPiece nav_flagged_content(SidebarRowCell<Id> cell) {
    LabelPiece label;
    label.text = PieceText(row_cell_title(cell));
    label.style.style = kSectionTitleStyle;
    label.secondary = true;
    return box_piece(decorate(std::move(label)).fill(FillAxis::Horizontal));
}

// The icon, the title and the detail text of an item row, then the extra
// piece when there is one.
template <class Id>
BoxedPiece nav_item_row_view(SidebarRowCell<Id> cell, IconRoots roots,
                             const std::optional<RowExtra<Id>>& extra = std::nullopt) {
    LabelPiece title;
    title.text = PieceText(row_cell_title(cell));
    LabelPiece detail;
    detail.secondary = true;
    detail.text = PieceText::computed([text_b = row_cell_text_b(cell)] { return text_b().value_or(std::string()); });
    BoxedPieces children;
    children.push_back(nav_row_icon(cell, 0, std::move(roots)));
    children.push_back(box_piece(decorate(std::move(title)).fill(FillAxis::Horizontal)));
    children.push_back(box_piece(std::move(detail)));
    if (extra) children.push_back((*extra)(cell));
    return box_piece(HorizontalStack<BoxedPieces>{std::move(children), {}, 8, StackAlignment::Center});
}

namespace detail {
// The row's menu as it is when the menu is opened.
template <class Id>
void row_context_menu_install(NodeId node, SidebarRowCell<Id> cell) {
    tree_set_context_menu_fn(node, [cell] { return untrack([&] { return cell.item.get().menu; }); });
}
}  // namespace detail

// The list form's row: a tap on an item row publishes its path and selects it.
template <class Id>
struct ListRowView {
    SidebarRowCell<Id> cell;
    Signal<std::optional<std::string>> selection;
    IconRoots roots;
    std::optional<RowExtra<Id>> extra;
    std::optional<SidebarRowView<Id>> header;  // none: the title label

    NodeId build(NodeId parent) && {
        DynamicContainerPiece content{
            row_cell_is_header(cell),
            ContentFn([cell = cell, header = header] { return header ? (*header)(cell) : nav_text_label(cell); }),
            ContentFn([cell = cell, roots = roots, extra = extra] { return nav_item_row_view(cell, roots, extra); })};
        const NodeId node = render_piece(decorate(std::move(content))
                                             .fill(FillAxis::Both)
                                             .keyed_id(cell.key, kSidebarRowId)
                                             .on_tap([cell = cell, selection = selection] {
                                                 const ListRow<Id> row = cell.item.get_untracked();
                                                 if (!row.id) return;
                                                 app_nav_publish_path(nav_id_text(*row.id), row.title);
                                                 selection.set(nav_id_selection(*row.id));
                                             }),
                                         parent);
        detail::row_context_menu_install(node, cell);
        tree_settle();
        return node;
    }
};

// The tree form's row; the tree gives the row its element id.
template <class Id>
struct TreeRowView {
    SidebarRowCell<Id> cell;
    IconRoots roots;
    std::optional<RowExtra<Id>> extra;
    std::optional<SidebarRowView<Id>> header;  // none: the quieter section title

    NodeId build(NodeId parent) && {
        DynamicContainerPiece content{
            row_cell_is_header(cell),
            ContentFn([cell = cell, header = header] { return header ? (*header)(cell) : nav_flagged_content(cell); }),
            ContentFn([cell = cell, roots = roots, extra = extra] { return nav_item_row_view(cell, roots, extra); })};
        const NodeId node = render_piece(decorate(std::move(content)).fill(FillAxis::Both), parent);
        detail::row_context_menu_install(node, cell);
        tree_settle();
        return node;
    }
};

}  // namespace vuro::pieces
