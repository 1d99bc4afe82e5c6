// The pieces of one item in the browser's library lists: a site tile of the
// start page (frequently visited sites, favourites) and a row of the history
// and bookmarks lists. Each reads its item's record through the item signal
// the list keeps for it, so a kept row follows later changes of its record.
// Records need an address (`url`) and a title (`title`).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "browser/browser_state.hpp"
#include "browser/navigation.hpp"
#include "pellix/model/address_forms.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/base/text.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"

namespace pellix {

// The title, or the short display address when the title is blank.
std::string library_row_title(std::string_view title, std::string_view url);

// A tile: the site icon over the caption (wrapping, centred, 76 wide) in an
// 80-wide column. A tap, or Enter or Space on it, sets `opened` and loads
// the site in `tab`.
template <class Row>
auto build_site_tile(vuro::Signal<Row> item, BrowserTab tab, vuro::Signal<bool> opened, vuro::pieces::BoxedPiece icon) {
    namespace vp = vuro::pieces;
    const auto title = [item] {
        return item.with([](const Row& row) { return library_row_title(row.title, row.url); });
    };
    vp::LabelPiece caption = chrome_label(vp::PieceText::computed(title), 9);
    caption.wrap = true;
    caption.max_lines = 2;  // a long title would make its column tower over the row
    caption.alignment = 1;
    caption.field = 2;
    caption.text_direction = vp::kTextOwnDirection;  // the address when there is no title
    // A tile is a button to its site, named by its caption (on the column
    // itself: the frame around it has no view a reader could read), and
    // reached by Tab as well as by the mouse.
    return vp::decorate(vp::vstack(6, vuro::StackAlignment::Center, std::move(icon),
                                   vp::decorate(std::move(caption)).fixed_width(76)))
        .semantics([title] {
            vp::SemanticsSpec spec = chrome_role(kRoleButton);
            spec.label = vp::PieceText::computed(title);
            return spec;
        })
        .fixed_width(80)
        .on_tap([item, tab, opened] {
            const std::string url = item.with([](const Row& row) { return row.url; });
            opened.set(true);
            browser_tab_navigate(tab, url);
        })
        .tab_stop();
}

// A row: the title above the full display address (secondary), padded,
// between the `leading` and `trailing` pieces. `record` picks the record
// with `url` and `title` out of the item. The favicon goes before the
// titles once the image piece is available.
template <class Row, class Record = std::identity>
auto build_library_row(vuro::Signal<Row> item, Record record = {}, vuro::pieces::BoxedPieces leading = {},
                       vuro::pieces::BoxedPieces trailing = {}) {
    namespace vp = vuro::pieces;
    auto title = chrome_label(vp::PieceText::computed([item, record] {
        return item.with([&](const Row& row) { return library_row_title(record(row).title, record(row).url); });
    }));
    auto subtitle =
        chrome_label(vp::PieceText::computed([item, record] {
                         return item.with([&](const Row& row) { return addr_display_address(record(row).url, true); });
                     }),
                     9);
    subtitle.secondary = true;
    title.text_direction = vp::kTextOwnDirection;  // the address when there is no title
    subtitle.text_direction = vp::kTextLeftToRight;
    auto block = vp::decorate(vp::vstack(2, vuro::StackAlignment::Start, std::move(title), std::move(subtitle)))
                     .fill(vp::FillAxis::Horizontal);
    vp::BoxedPieces children = std::move(leading);
    children.push_back(vp::box_piece(std::move(block)));
    for (auto& piece : trailing) children.push_back(std::move(piece));
    return vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(children), {}, 8, vuro::StackAlignment::Center})
        .padding(6, 4, 6, 4);
}

}  // namespace pellix
