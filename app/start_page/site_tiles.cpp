/*
 * Draws a site as a rounded square holding the initial of its address. Bookmark rows and history
 * rows differ only in type, so the exported functions fix the row type and hand one shared
 * template a closure that yields the initial. The letter and the address-based background are
 * computed in closures over the row's signal, while the size and the choice between the two looks
 * are settled when the tile is built.
 */
#include "start_page/site_tiles.hpp"

#include <utility>

#include "pellix/model/address_forms.hpp"
#include "views/chrome_colors.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/spec/font_weight.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr std::uint8_t kCentre = 4;
constexpr std::uint8_t kSizedTextStyle = 11;
constexpr double kIconShare = 0.7;
constexpr double kInitialShare = 0.45;
constexpr double kRadiusShare = 0.22;

// The lambda returns the address by value, so the string does not depend on the row staying as it
// was after the read.
template <class Row>
std::string address_of(const vuro::Signal<Row>& row) {
    return row.with([](const Row& value) { return value.url; });
}

// `side` is the box the letter sits in, not always the whole tile. For a tile of 100 the letter is
// 45 high without a favicon, but 0.45 * 70 = 31.5 inside the favicon's smaller box.
template <class Initial>
vp::LabelPiece initial_label(Initial initial, double side, vp::PieceColor color) {
    vp::LabelPiece letter;
    letter.color = std::move(color);
    letter.style = vuro::LabelFont{kSizedTextStyle, kInitialShare * side, {}};
    letter.weight = static_cast<std::uint8_t>(vuro::FontWeight::Bold);
    letter.text = vp::PieceText::computed(std::move(initial));
    return letter;
}

template <class Row, class Initial>
vp::BoxedPiece site_tile(vuro::Signal<Row> row, double side, bool has_favicon, Initial initial) {
    // A plain bool, read once: a favicon that arrives later shows only if the caller builds the
    // tile again.
    if (has_favicon) {
        // The image piece is not there yet: the icon's place holds the
        // initial, on the favicon tile's own background.
        vp::BoxedPiece icon = vp::box_piece(
            vp::decorate(initial_label(std::move(initial), kIconShare * side, vp::PieceColor{}))
                .align(kCentre)
                .fixed_size(kIconShare * side, kIconShare * side));
        return vp::box_piece(vp::decorate(std::move(icon))
                                 .align(kCentre)
                                 .fixed_size(side, side)
                                 .background_fn([] { return view_favicon_tile_background(); })
                                 .corner_radius(kRadiusShare * side));
    }
    // The closure holds the row's signal rather than an address, so each run colours the tile by
    // the address the row has then.
    return vp::box_piece(vp::decorate(initial_label(std::move(initial), side, vuro::Color{1, 1, 1, 1}))
                             .align(kCentre)
                             .fixed_size(side, side)
                             .background_fn([row] { return view_site_tile_color(address_of(row)); })
                             .corner_radius(kRadiusShare * side));
}

}  // namespace

std::optional<FaviconBytes> view_frequent_favicon(const vuro::Signal<LibraryMatch>& row) {
    return library_favicon_for_url(address_of(row));
}

std::optional<FaviconBytes> view_row_favicon_bookmark(const vuro::Signal<Bookmark>& row) {
    return library_favicon_for_url(address_of(row));
}

std::string view_site_initial_frequent(const vuro::Signal<LibraryMatch>& row) {
    return addr_site_initial(address_of(row));
}

std::string view_site_initial_bookmark(const vuro::Signal<Bookmark>& row) {
    return addr_site_initial(address_of(row));
}

// Only the favicon's presence is passed on, not its bytes.
vp::BoxedPiece view_site_tile_frequent(vuro::Signal<LibraryMatch> row, double side,
                                       const std::optional<FaviconBytes>& favicon) {
    return site_tile(row, side, favicon.has_value(), [row] { return view_site_initial_frequent(row); });
}

vp::BoxedPiece view_site_tile_favorite(vuro::Signal<Bookmark> row, double side,
                                       const std::optional<FaviconBytes>& favicon) {
    return site_tile(row, side, favicon.has_value(), [row] { return view_site_initial_bookmark(row); });
}

}  // namespace pellix
