/*
 * Turns the address bar's suggestions into a list of rows and frames it for the window's width.
 * The panel chooses the form, the list numbers the suggestions into keyed items, and the row
 * builder gives every row two signals, its item and its key. Rows capture those signals instead of
 * values, so their texts, icon, button and tap work on the record the position holds at that
 * moment. The text and detail functions take one plain suggestion and are called from the rows'
 * computed closures. Tapping a row activates its suggestion, while the fill-in button passes the
 * row's text on as a changed query.
 */
#include "views/suggestion_list.hpp"

#include <variant>

#include "actions/chrome_labels.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "browser/address_field.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "views/chrome_colors.hpp"
#include "views/chrome_pieces.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/list_piece.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// The limit applies to the card itself; the 12 of space at either side of it is added outside this
// width.
constexpr double kCardMaxWidth = 820;
// Used for both the card's corners and its outline, which must agree or the hairline leaves the
// card's edge.
constexpr double kCardRadius = 12;
constexpr double kIconSide = 18;

// A hairline around the wide card, so it stands off the page behind it.
vp::BoxedPiece suggestion_card_outline() {
    vp::ShapePiece outline;
    outline.shape = vp::ShapeKind{vp::ShapeKind::RoundedRect{false, kCardRadius}};
    // A function rather than a fixed colour, so the dark test runs when the colour is asked for
    // and not once when the card is built.
    outline.stroke = vp::ColorFn([] {
        return vuro::app_is_dark() ? vuro::Color{1, 1, 1, 0.14} : vuro::Color{0, 0, 0, 0.12};
    });
    outline.stroke_width = 1.0;
    return vp::box_piece(vp::decorate(std::move(outline)).fill(vp::FillAxis::Both));
}

}  // namespace

// The editing flag is tested first: while it is false the suggestions are not read at all, so a
// tracked caller then depends on the flag alone.
bool view_suggestions_visible(const AddressBar& bar) {
    return bar.editing.get() && !bar.suggestions.with([](const auto& rows) { return rows.empty(); });
}

// The key is the index, not anything taken from the suggestion. Three suggestions get keys 0, 1
// and 2; if the next list has two, keys 0 and 1 live on with new records and key 2 goes away. An
// empty list gives no items.
std::vector<SuggestionItem> view_suggestion_items(const AddressBar& bar) {
    const std::vector<AddressSuggestion> rows = bar.suggestions.get();
    std::vector<SuggestionItem> items;
    items.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) items.push_back(SuggestionItem{i, rows[i]});
    return items;
}

// Search and GoTo are tried first, and whatever is left is taken to be a Page. std::get throws for
// any other alternative, so a new kind of suggestion needs its own branch before the last line.
std::pair<std::uint64_t, std::string> view_suggestion_row_text(const SuggestionItem& item) {
    if (const auto* search = std::get_if<AddressSuggestion::Search>(&item.row.row)) return {item.key, search->query};
    if (const auto* go_to = std::get_if<AddressSuggestion::GoTo>(&item.row.row)) {
        return {item.key, addr_editable_address(go_to->url)};
    }
    return {item.key, addr_editable_address(std::get<AddressSuggestion::Page>(item.row.row).url)};
}

Command view_command_fill_in_search(vuro::Signal<SuggestionItem> row, AddressBar bar, Browser browser) {
    // The signal is captured, not its current item, so a press fills in the text of the suggestion
    // the row shows then, even if the list changed after the button was built.
    return Command([row = std::move(row), bar = std::move(bar), browser = std::move(browser)] {
        browser_address_query_changed(bar, browser, view_suggestion_row_text(row.get()).second);
    });
}

// An empty result means that the row has no second line. The order of the tests matters at the
// end: once Page and GoTo are ruled out, std::get relies on the row being a Search and throws
// otherwise.
std::string view_suggestion_detail_text(const AddressSuggestion& row) {
    if (const auto* page = std::get_if<AddressSuggestion::Page>(&row.row)) {
        if (page->kind == PageSuggestionKind::OpenTab) {
            return chrome_text_string("switch_to_tab", "site", addr_display_address(page->url, false));
        }
        return addr_display_address(page->url, true);
    }
    if (std::holds_alternative<AddressSuggestion::GoTo>(row.row)) return chrome_text("go_to_site");
    if (std::get<AddressSuggestion::Search>(row.row).suggested) return {};
    return chrome_text_string("search_with", "engine", view_search_engine_name(prefs_current_search_engine()));
}

// Asks for the text itself instead of repeating its cases, so the test and the line shown cannot
// disagree. A change to the cases above needs no change here.
bool view_suggestion_has_detail(const AddressSuggestion& row) { return !view_suggestion_detail_text(row).empty(); }

bool view_suggestion_is_engine_suggestion(const AddressSuggestion& row) {
    // The pointer is null for Page and GoTo rows, so the flag is read for searches alone.
    const auto* search = std::get_if<AddressSuggestion::Search>(&row.row);
    return search != nullptr && search->suggested;
}

vp::BoxedPiece view_suggestion_icon(const std::string& symbol) {
    return vp::box_piece(vp::decorate(vp::symbol_image(symbol, kGlyphGrey)).fixed_size(kIconSide, kIconSide));
}

vp::BoxedPiece view_fill_in_button(vuro::Signal<SuggestionItem> item, AddressBar bar, Browser browser) {
    vp::ButtonPiece button;
    button.style = vp::ButtonStyle{kPlainButtonStyle};
    button.label = chrome_piece_text("fill_in_search");
    button.icon = vp::ButtonIcon(std::string("insert_text"));
    // The item signal is copied here, not moved, because the spoken hint below reads it too.
    button.action = view_command_fill_in_search(item, std::move(bar), std::move(browser));
    // Every engine suggestion has a Fill In button: a screen reader, which
    // reads the button alone, tells them apart by the text each fills in.
    return vp::box_piece(vp::decorate(std::move(button)).semantics([item] {
        vp::SemanticsSpec spec;
        spec.hint = vp::PieceText::computed([item] { return view_suggestion_row_text(item.get()).second; });
        return spec;
    }));
}

// Lays out icon, text column and optional fill-in button from left to right in the order they are
// pushed. What depends on the suggestion reads the item signal; the background and the selected
// state read the key signal and the highlight.
vp::BoxedPiece view_suggestion_row(vuro::Signal<SuggestionItem> item, vuro::Signal<std::uint64_t> key,
                                   Browser browser) {
    // Reads the signal anew at each call. Calling it once here and capturing the result would
    // freeze the row on its first suggestion, since a row outlives the record it was built for.
    const auto row_of = [item] { return item.get().row; };
    // Either line may be an address, which reads left to right even in a
    // right-to-left layout.
    vp::LabelPiece title =
        chrome_label(vp::PieceText::computed([row_of] { return view_suggestion_title(row_of()); }), 6);
    title.text_direction = vp::kTextOwnDirection;
    vp::BoxedPieces text_column;
    text_column.push_back(vp::box_piece(std::move(title)));
    // The second line takes the column's width, so it wraps only where the column ends.
    text_column.push_back(vp::box_piece(
        vp::decorate(vp::DynamicContainerPiece{
                         vuro::SharedFn<bool()>([row_of] { return view_suggestion_has_detail(row_of()); }),
                         vp::content_fn([row_of] {
                             vp::LabelPiece detail = chrome_label(
                                 vp::PieceText::computed([row_of] { return view_suggestion_detail_text(row_of()); }),
                                 9);
                             detail.text_direction = vp::kTextOwnDirection;
                             return vp::decorate(std::move(detail)).fill(vp::FillAxis::Horizontal);
                         }),
                         std::nullopt})
            .fill(vp::FillAxis::Horizontal)));

    vp::BoxedPieces children;
    // The symbol is the value the icon is built from, so another suggestion with the same symbol
    // needs no different icon.
    children.push_back(vp::box_piece(
        vp::optional_content([row_of] { return std::optional<std::string>(view_suggestion_symbol(row_of())); },
                             [](const std::string& symbol) { return view_suggestion_icon(symbol); })));
    // The column takes the width the icon and button leave, which puts the button at the row's far
    // end.
    children.push_back(vp::box_piece(
        vp::decorate(vp::VerticalStack<vp::BoxedPieces>{std::move(text_column), 1, vuro::StackAlignment::Start})
            .fill(vp::FillAxis::Horizontal)));
    // Decided by a tracked test and not at build time, because the same position can hold an
    // engine suggestion in one list and a page in the next.
    children.push_back(vp::box_piece(vp::DynamicContainerPiece{
        vuro::SharedFn<bool()>([row_of] { return view_suggestion_is_engine_suggestion(row_of()); }),
        vp::content_fn([item, browser] { return view_fill_in_button(item, browser.address, browser); }),
        std::nullopt}));

    // Holds the key of the highlighted row, compared below with the row's own key: at 2, the third
    // row is marked. It is the one handle the background and the selected flag need from the
    // browser.
    const auto highlighted = browser.address.highlighted;
    return vp::box_piece(
        vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(children), {}, 10, vuro::StackAlignment::Center})
            .padding(8, 14, 8, 14)
            .background_fn([highlighted, key] { return view_suggestion_row_background(highlighted, key.get()); })
            .on_tap([item, browser] { browser_address_activate(browser.address, browser, item.get().row); })
            // The highlighted row, which the arrow keys move, is the list's selected item.
            .semantics([highlighted, key, row_of] {
                vp::SemanticsSpec spec = chrome_role(
                    kRoleListItem, vp::FlagFn([highlighted, key] { return highlighted.get() == key.get(); }));
                spec.label = vp::PieceText::computed([row_of] { return view_suggestion_title(row_of()); });
                return spec;
            })
            .keyed_id(key, kSuggestionId));
}

vp::BoxedPiece view_suggestion_list(bool compact, Browser browser) {
    const AddressBar bar = browser.address;
    vp::ListPiece<SuggestionItem, std::uint64_t> list;
    list.row = vp::RowBuilder<SuggestionItem, std::uint64_t>(
        [browser](const vp::CellSignals<SuggestionItem, std::uint64_t>& cell) {
            return view_suggestion_row(cell.item, cell.key, browser);
        });
    // The key function must return the position stored in the item, since the highlight is
    // compared with the same number.
    list.items = vp::keyed_items([bar] { return view_suggestion_items(bar); },
                                 [](const SuggestionItem& item) { return item.key; });
    auto rows = vp::decorate(std::move(list)).semantics([] { return chrome_role(kRoleList); });
    if (compact) {
        return vp::box_piece(std::move(rows)
                                 .padding(4, 0, 4, 0)
                                 .background_fn([] { return vuro::app_theme_color(3); })
                                 .fill(vp::FillAxis::Both)
                                 .id(kSuggestionsId));
    }
    // Each modifier wraps the ones before it, so the order sets the layout. The fill and
    // background belong to the card, the later padding lies outside it, and the last fill takes
    // the whole area. In a window 1000 wide the padding leaves 976 and the card stops at 820; in
    // one 700 wide the card gets 676.
    return vp::box_piece(std::move(rows)
                             .padding(4, 0, 4, 0)
                             .background_fn([] { return view_lifted_fill(); })
                             .corner_radius(kCardRadius)
                             .overlay(suggestion_card_outline(), kCentre)
                             .fill(vp::FillAxis::Horizontal)
                             .max_width(kCardMaxWidth)
                             .padding(4, 12, 0, 12)
                             .align(1)
                             .fill(vp::FillAxis::Both)
                             .id(kSuggestionsId));
}

vp::BoxedPiece view_suggestion_panel(Browser browser) {
    // The optional always holds a value, so a list is always shown; it serves to build the other
    // form when the width class changes.
    return vp::box_piece(
        vp::optional_content([] { return std::optional<bool>(view_compact_width()); },
                             [browser](bool compact) { return view_suggestion_list(compact, browser); }));
}

}  // namespace pellix
