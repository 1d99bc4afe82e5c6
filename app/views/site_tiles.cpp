/*
 * Draws the square that stands for a site: its favicon if there is one, otherwise the site's
 * initial on a colour worked out from the address. view_site_tile does the drawing, and the other
 * tile builders only supply its address function and favicon. The row helpers all read the address
 * through address_of, so the icon, the initial and the tile of a row refer to the same site.
 */
#include "views/site_tiles.hpp"

#include <utility>

#include "pellix/model/address_forms.hpp"
#include "views/chrome_colors.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/spec/font_weight.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Shares of the tile's side, so the tile scales as a whole: a side of 40 gives an icon of 28, an
// initial of size 18 and a corner radius of 8.8.
constexpr double kIconShare = 0.7;
constexpr double kInitialShare = 0.45;
constexpr double kRadiusShare = 0.22;

// Works for any row type with a url member and returns a copy, so the caller holds no reference
// into the signal.
template <class Row>
std::string address_of(const vuro::Signal<Row>& row) {
    return row.with([](const Row& value) { return value.url; });
}

}  // namespace

// The favicon is settled at the call, so a tile changes between icon and letter only by being
// built again. With a favicon the address function is not called.
vp::BoxedPiece view_site_tile(vuro::SharedFn<std::string()> address, double side,
                              const std::optional<FaviconBytes>& favicon) {
    if (favicon) {
        vp::ImagePiece image;
        image.source = {vuro::ImageSource::Shared{*favicon}};
        // Two nested boxes: the inner one sizes the image to its share, the outer one centres it
        // in the full square. A single fixed_size could not do both.
        return vp::box_piece(
            vp::decorate(vp::decorate(std::move(image)).fixed_size(kIconShare * side, kIconShare * side))
                .align(kCentre)
                .fixed_size(side, side)
                .background_fn([] { return view_favicon_tile_background(); })
                .corner_radius(kRadiusShare * side));
    }
    vp::LabelPiece letter;
    letter.color = vuro::Color{1, 1, 1, 1};
    letter.style = vuro::LabelFont{kSizedTextStyle, kInitialShare * side, {}};
    letter.weight = static_cast<std::uint8_t>(vuro::FontWeight::Bold);
    letter.text = vp::PieceText::computed([address] { return addr_site_initial(address()); });
    // The initial only decorates: the row or tile beside it names the site.
    return vp::box_piece(vp::decorate(std::move(letter))
                             .semantics([] {
                                 vp::SemanticsSpec spec;
                                 spec.patch.first_flag = true;
                                 return spec;
                             })
                             .align(kCentre)
                             .fixed_size(side, side)
                             .background_fn([address] { return view_site_tile_color(address()); })
                             .corner_radius(kRadiusShare * side));
}

// Looks the favicon up by itself, for callers that have only an address.
vp::BoxedPiece view_site_tile_slot(vuro::SharedFn<std::string()> address, double side) {
    // The outer optional is always set, so there is always a tile; the inner one carries the
    // answer, and an empty one leads to the letter tile.
    return vp::box_piece(vp::optional_content(
        [address] { return std::optional<std::optional<FaviconBytes>>(library_favicon_for_url(address())); },
        [address, side](const std::optional<FaviconBytes>& favicon) {
            return view_site_tile(address, side, favicon);
        }));
}

std::optional<FaviconBytes> view_frequent_favicon(const vuro::Signal<LibraryMatch>& row) {
    return library_favicon_for_url(address_of(row));
}

std::optional<FaviconBytes> view_row_favicon_bookmark(const vuro::Signal<Bookmark>& row) {
    return library_favicon_for_url(address_of(row));
}

// Uses the same rule as the letter drawn by view_site_tile, so both give the same initial for a
// row.
std::string view_site_initial_frequent(const vuro::Signal<LibraryMatch>& row) {
    return addr_site_initial(address_of(row));
}

std::string view_site_initial_bookmark(const vuro::Signal<Bookmark>& row) { return addr_site_initial(address_of(row)); }

// The row's signal is captured by value, so the address function can still read it after this call
// returns.
vp::BoxedPiece view_site_tile_frequent(vuro::Signal<LibraryMatch> row, double side,
                                       const std::optional<FaviconBytes>& favicon) {
    return view_site_tile(vuro::SharedFn<std::string()>([row] { return address_of(row); }), side, favicon);
}

vp::BoxedPiece view_site_tile_favorite(vuro::Signal<Bookmark> row, double side,
                                       const std::optional<FaviconBytes>& favicon) {
    return view_site_tile(vuro::SharedFn<std::string()>([row] { return address_of(row); }), side, favicon);
}

}  // namespace pellix
