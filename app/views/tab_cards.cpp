/*
 * Supplies the decisions and small pieces that tab cards and strip items are drawn from: the
 * grid's rows, the selection test and its colours, thumbnails, tiles, the selection outline and
 * the close button. A thumbnail is made in two steps. The tab's state is first read into a
 * ThumbnailInput, then view_thumbnail_kind chooses from that value alone, and both thumbnail sizes
 * share this choice. Where no picture can be shown the site's letter tile steps in, its initial
 * and colour both derived from the same address.
 */
#include "views/tab_cards.hpp"

#include <string_view>

#include "actions/chrome_predicates.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "library/favicons.hpp"
#include "pellix/model/address_forms.hpp"
#include "views/chrome_colors.hpp"
#include "views/chrome_pieces.hpp"
#include "views/error_page.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/spec/font_weight.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr std::size_t kCompactColumns = 2;
constexpr std::size_t kWideColumns = 4;
// The glyph and its padding must add up to the place: 14 + 2 * 3 = 20. The hidden button is a
// spacer of that size, so a tab's title does not shift when the button appears.
constexpr double kCloseSide = 14;
constexpr double kClosePadding = 3;
constexpr double kClosePlace = 20;
constexpr std::uint8_t kTop = 1;

}  // namespace

std::size_t view_tab_grid_columns() { return view_compact_width() ? kCompactColumns : kWideColumns; }

// Cuts the keys into rows without changing their order. Only the last row may be short: five keys
// in 2 columns give rows of 2, 2 and 1. No keys give no rows.
std::vector<std::vector<std::string>> view_tab_grid_rows(const std::vector<std::string>& keys, std::size_t columns) {
    std::vector<std::vector<std::string>> rows;
    // With 0 columns the loop below would never advance.
    if (columns == 0) return rows;
    for (std::size_t start = 0; start < keys.size(); start += columns) {
        // Keeps the last slice within the list: with five keys and 2 columns the last row starts
        // at 4 and ends at 5, not 6.
        const std::size_t end = std::min(keys.size(), start + columns);
        rows.emplace_back(keys.begin() + static_cast<std::ptrdiff_t>(start),
                          keys.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return rows;
}

// Joins the row's tab keys, so the row's key changes when a tab enters, leaves or moves within it.
// The comma keeps the parts apart: "7" and "12" give "7,12" and "71" and "2" give "71,2", where
// both would otherwise be "712".
std::string view_tab_grid_row_key(const std::vector<std::string>& row) {
    std::string key;
    for (const std::string& part : row) {
        if (!key.empty()) key += ',';
        key += part;
    }
    return key;
}

// Reads the selection before anything else, so a tracked caller follows it whatever the answer. No
// selection, or a key that does not parse, selects no tab.
bool view_tab_is_selected(const SelectedKey& selected, TabId id) {
    const auto key = selected.get();
    if (!key) return false;
    const auto parsed = browser_parse_tab_key(*key);
    return parsed && *parsed == id;
}

// A key that does not parse counts as not open. The parse result is tested first because the
// lookup dereferences it.
bool view_tab_still_open(const Browser& browser, std::string_view key) {
    const auto id = browser_parse_tab_key(key);
    return id && browser.tabs.with([&](const TabMap& tabs) { return tabs.contains(*id); });
}

// Marks the selected tab in the light appearance only; in the dark one view_card_overlay does it.
// The two split the work, so a change to one appearance usually touches just one of them.
vuro::Color view_card_background(const SelectedKey& selected, TabId id) {
    if (view_tab_is_selected(selected, id) && !vuro::app_is_dark()) return vuro::Color{1, 1, 1, 1};
    return kTransparent;
}

vuro::Color view_card_overlay(const SelectedKey& selected, TabId id, const vuro::Signal<bool>& highlighted) {
    const bool dark = vuro::app_is_dark();
    // Selection is tested before the highlight, so a selected tab looks the same with or without
    // it, and the highlight signal is not read for it.
    if (view_tab_is_selected(selected, id)) return dark ? vuro::Color{1, 1, 1, 0.1} : kTransparent;
    if (highlighted.get()) return dark ? vuro::Color{1, 1, 1, 0.05} : vuro::Color{0, 0, 0, 0.05};
    return kTransparent;
}

// Gathers the state in one value before any choice is made. A tracked caller therefore follows the
// snapshot and the load error even while the kind shown uses neither.
ThumbnailInput view_card_thumbnail_input(const BrowserTab& tab) {
    return ThumbnailInput{tab.snapshot.get(), browser_tab_shows_page(tab), tab.is_private,
                          tab.load_error.get().has_value()};
}

// The order is the rule: a tab without a page is a placeholder whatever else it holds, and a
// failed load wins over a snapshot, so an older picture never hides the error. Snapshot is
// returned only when the input has one, which the callers rely on when they dereference it.
ThumbnailKind view_thumbnail_kind(const ThumbnailInput& input) {
    if (!input.shows_page) return ThumbnailKind::Placeholder;
    if (input.load_failed) return ThumbnailKind::ErrorView;
    return input.snapshot ? ThumbnailKind::Snapshot : ThumbnailKind::SiteTile;
}

std::string_view view_placeholder_symbol(const ThumbnailInput& input) {
    return input.is_private ? "incognito" : "globe";
}

// Looks the icon up in the library by the tab's address; the small site icon beside a title reads
// the tab's own favicon instead.
std::optional<FaviconBytes> view_tab_favicon(const BrowserTab& tab) {
    return library_favicon_for_url(browser_tab_public_url(tab));
}

std::string view_tab_tile_letter(const BrowserTab& tab) { return addr_site_initial(browser_tab_public_url(tab)); }

vuro::Color view_tab_tile_color(const BrowserTab& tab) { return view_site_tile_color(browser_tab_public_url(tab)); }

vp::BoxedPiece view_letter_tile(BrowserTab tab, double side, double letter_share, double radius_share) {
    // The address is passed as a function, so the letter and the colour are worked out from the
    // tab's address when they are needed, not fixed at the time of building.
    return view_letter_tile_for(vuro::SharedFn<std::string()>([tab] { return browser_tab_public_url(tab); }), side,
                                letter_share, radius_share);
}

// Both shares are fractions of the side, so a tile keeps its proportions at any size. With side 56
// and shares 0.45 and 0.22 the letter is 25.2 high and the corner radius 12.32.
vp::BoxedPiece view_letter_tile_for(vuro::SharedFn<std::string()> address, double side, double letter_share,
                                    double radius_share) {
    vp::LabelPiece letter;
    letter.color = vuro::Color{1, 1, 1, 1};
    letter.style = vuro::LabelFont{kSizedTextStyle, letter_share * side, {}};
    letter.text = vp::PieceText::computed([address] { return addr_site_initial(address()); });
    // The initial only decorates: the tab or card holding it is named by its title.
    return vp::box_piece(vp::decorate(std::move(letter))
                             .semantics([] {
                                 vp::SemanticsSpec spec;
                                 spec.patch.first_flag = true;
                                 return spec;
                             })
                             .align(kCentre)
                             .fixed_size(side, side)
                             .background_fn([address] { return view_site_tile_color(address()); })
                             .corner_radius(radius_share * side));
}

vp::BoxedPiece view_favicon_tile(const std::optional<FaviconBytes>& favicon, BrowserTab tab, double side) {
    // The letter tile gets the same side and the same 0.22 corner share as the icon tile below, so
    // the two have one outline.
    if (!favicon) return view_letter_tile(std::move(tab), side, 0.45, 0.22);
    vp::ImagePiece image;
    image.source = {vuro::ImageSource::Shared{*favicon}};
    // The first size is the icon's, the second the tile's: at side 56 an icon of 39.2 sits in the
    // middle, and the background shows around it.
    return vp::box_piece(vp::decorate(std::move(image))
                             .fixed_size(0.7 * side, 0.7 * side)
                             .align(kCentre)
                             .fixed_size(side, side)
                             .background_fn([] { return view_favicon_tile_background(); })
                             .corner_radius(0.22 * side));
}

namespace {

// The error view in small: its title and message, as the tab shows them.
vp::BoxedPiece error_thumbnail(const BrowserTab& tab) {
    // Title and message each compute from the tab's error signal. ThumbnailInput records only that
    // a load failed, so when one error replaces another it is these closures that bring the new
    // words.
    vp::LabelPiece title =
        chrome_label(vp::PieceText::computed([error = tab.load_error] { return browser_error_page(error).title; }));
    title.weight = static_cast<std::uint8_t>(vuro::FontWeight::Bold);
    vp::LabelPiece message = chrome_label(
        vp::PieceText::computed([error = tab.load_error] { return browser_error_page(error).message; }), 8);
    return vp::box_piece(vp::decorate(vp::vstack(6, vuro::StackAlignment::Start, std::move(title), std::move(message)))
                             .padding_all(12)
                             .fill(vp::FillAxis::Both)
                             .background(chrome_theme_color(3)));
}

}  // namespace

// Gets width divided by height from the first 24 bytes of a PNG without decoding the picture.
// Bytes that are too few, not a PNG or state a zero size give no value.
std::optional<double> view_snapshot_aspect(std::string_view png) {
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    constexpr std::size_t kSizeEnd = 24;  // signature, IHDR length and type, width, height
    // The length test comes first: the reads below reach index 23.
    if (png.size() < kSizeEnd || !png.starts_with(kSignature) || png.substr(12, 4) != "IHDR") return std::nullopt;
    const auto big_endian = [png](std::size_t at) {
        std::uint32_t value = 0;
        // The cast matters where char is signed: a byte of 0x80 or more would turn negative and
        // set all the higher bits. The bytes 00 00 03 20 give 3 * 256 + 32 = 800.
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(png[at + i]);
        return value;
    };
    const std::uint32_t width = big_endian(16);
    const std::uint32_t height = big_endian(20);
    if (width == 0 || height == 0) return std::nullopt;
    // One side is made a double before dividing; in whole numbers 800 by 1600 would give 0 instead
    // of 0.5.
    return static_cast<double>(width) / height;
}

// Fills whatever area the card gives it. The closures hold their own copy of the tab, and the
// content is built from the input value, so a new snapshot or a failed load changes the thumbnail
// in place.
vp::BoxedPiece view_card_thumbnail(BrowserTab tab) {
    auto input = [tab] { return std::optional<ThumbnailInput>(view_card_thumbnail_input(tab)); };
    return vp::box_piece(vp::optional_content(std::move(input), [tab](const ThumbnailInput& input) -> vp::BoxedPiece {
        switch (view_thumbnail_kind(input)) {
            case ThumbnailKind::Snapshot: {
                // The whole page across the card's width, from the top: a page's
                // content starts at its top-left corner, which a picture cut to
                // the card's shape from the middle would leave out.
                vp::ImagePiece picture;
                picture.source = {vuro::ImageSource::Shared{*input.snapshot}};
                // The first star opens the optional, the second reaches the bytes. At a ratio of
                // 0.5 a card 200 wide shows a picture 400 high, held at the top.
                picture.aspect_ratio = view_snapshot_aspect(**input.snapshot);
                return vp::box_piece(vp::decorate(std::move(picture))
                                         .fill(vp::FillAxis::Horizontal)
                                         .align(kTop)
                                         .fill(vp::FillAxis::Both));
            }
            case ThumbnailKind::SiteTile:
                return vp::box_piece(vp::decorate(view_favicon_tile(view_tab_favicon(tab), tab, 56))
                                         .align(kCentre)
                                         .fill(vp::FillAxis::Both));
            case ThumbnailKind::ErrorView: return error_thumbnail(tab);
            // Leaves the switch for the symbol drawn below it, which also gives the function a
            // result on every path.
            case ThumbnailKind::Placeholder: break;
        }
        const std::string symbol(view_placeholder_symbol(input));
        return vp::box_piece(vp::decorate(vp::symbol_image(symbol, kGlyphGrey))
                                 .fixed_size(40, 40)
                                 .align(kCentre)
                                 .fill(vp::FillAxis::Both));
    }));
}

// The square form of the card thumbnail, for a fixed side. It makes the same choice of kind but
// draws less for each.
vp::BoxedPiece view_sized_thumbnail(BrowserTab tab, double side) {
    auto input = [tab] { return std::optional<ThumbnailInput>(view_card_thumbnail_input(tab)); };
    return vp::box_piece(
        vp::optional_content(std::move(input), [tab, side](const ThumbnailInput& input) -> vp::BoxedPiece {
            switch (view_thumbnail_kind(input)) {
                case ThumbnailKind::Snapshot: {
                    vp::ImagePiece picture;
                    picture.source = {vuro::ImageSource::Shared{*input.snapshot}};
                    picture.fit = 1;
                    return vp::box_piece(vp::decorate(std::move(picture)).fixed_size(side, side));
                }
                case ThumbnailKind::SiteTile:
                // A failed load has no words here, unlike on the card: it shares the letter tile
                // with a page that has no snapshot yet, and the favicon is not looked up.
                case ThumbnailKind::ErrorView: return view_letter_tile(tab, side, 0.6, 0.25);
                case ThumbnailKind::Placeholder: break;
            }
            const std::string symbol(view_placeholder_symbol(input));
            return vp::box_piece(vp::decorate(vp::symbol_image(symbol, kGlyphGrey)).fixed_size(side, side));
        }));
}

vp::BoxedPiece view_selection_outline() {
    vp::ShapePiece outline;
    // The radius equals that of the card preview this is laid over; the two have to change
    // together.
    outline.shape = vp::ShapeKind{vp::ShapeKind::RoundedRect{false, 12}};
    outline.stroke = vp::ColorFn([] { return vuro::app_theme_color(0); });
    outline.stroke_width = 3.0;
    return vp::box_piece(std::move(outline));
}

// Both forms take the same 20 by 20 place. The hidden one has no tap, name or id, so it cannot
// close the tab. In the shown one the tap is added after the padding, so the margin around the
// glyph reacts as well.
vp::BoxedPiece view_tab_close_button(bool shown, Browser browser, TabId id) {
    if (!shown) return vp::box_piece(vp::decorate(vp::SpacerPiece{}).fixed_size(kClosePlace, kClosePlace));
    // A button named on the glyph itself: the frame and padding around it
    // have no view, and a name given to them reached no screen reader.
    return vp::box_piece(
        vp::decorate(vp::symbol_image("close", kGlyphGrey))
            .semantics([] {
                vp::SemanticsSpec spec = chrome_role(kRoleButton);
                spec.label = chrome_piece_text("close_tab");
                return spec;
            })
            .fixed_size(kCloseSide, kCloseSide)
            .padding_all(kClosePadding)
            .on_tap([browser = std::move(browser), id] { browser_close_tab(browser, browser_tab_key(id)); })
            .id(vuro::tree_element_id_keyed_u64(kTabCloseId, id)));
}

}  // namespace pellix
