/*
 * Builds the small pieces beside and in place of the address field, and the tab buttons next to
 * it. State functions first reduce the browser's signals to small comparable values
 * (AddressIconState, CompactAddressState, AddressTrailingState), and builder functions then turn
 * such a value into a glyph or a button. A tap on the resting row sets the shared editing signal,
 * and the clear, reload and lock choices all follow from that signal. Texts, icons and colours
 * that change while a piece stands are passed as closures, so the piece updates in place.
 */
#include "views/address_bar_views.hpp"

#include "actions/chrome_labels.hpp"
#include "actions/chrome_menus.hpp"
#include "actions/commands.hpp"
#include "browser/navigation.hpp"
#include "browser/prompts.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/model/address_forms.hpp"
#include "views/chrome_colors.hpp"
#include "views/chrome_pieces.hpp"
#include "views/toolbar.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/menus/menu_button.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Symbol codes are held as text because a button's icon takes a string; "44" is the same code as
// kCloseSymbol in chrome_pieces.hpp.
constexpr std::string_view kSymbolCross = "44";
constexpr std::string_view kSymbolRefresh = "8";
constexpr std::string_view kMoreSymbolName = "23";
constexpr std::string_view kSymbolAdd = "0";
constexpr double kToolbarButtonWidth = 44;
constexpr double kBadgeSide = 22;
constexpr std::uint8_t kBadgeTextStyle = 8;
constexpr std::size_t kBadgeCountLimit = 100;

// With no symbol the button shows its label as text, as Cancel does; with one the label is still
// set, so the button keeps a name. The symbol is copied into a string, so the view passed in need
// not outlive the call.
vp::ButtonPiece plain_button(std::string_view label_key, std::optional<std::string_view> symbol, Command action) {
    vp::ButtonPiece button;
    button.style = vp::ButtonStyle{kPlainButtonStyle};
    button.label = chrome_piece_text(label_key);
    if (symbol) button.icon = vp::ButtonIcon(std::string(*symbol));
    // The bars are narrow: a button with a symbol shows only that.
    button.icon_only = symbol.has_value();
    button.action = std::move(action);
    return button;
}

// Filling both axes lets the border take the size of whatever it is laid over, here the badge
// square, so the size is stated in one place.
vp::BoxedPiece badge_border() {
    vp::ShapePiece border;
    border.shape = vp::ShapeKind{vp::ShapeKind::RoundedRect{false, 5}};
    border.stroke = vp::ColorFn([] { return vuro::app_theme_color(2); });
    border.stroke_width = 1.5;
    return vp::box_piece(vp::decorate(std::move(border)).fill(vp::FillAxis::Both));
}

vp::BoxedPiece tab_count_badge(const Browser& browser) {
    vp::LabelPiece count;
    count.style = vuro::LabelFont{kBadgeTextStyle, 0, {}};
    // The closure holds the signal and not a count taken now, so the number follows tabs being
    // opened and closed.
    count.text = vp::PieceText::computed([keys = browser.tab_keys] {
        return view_tab_count_badge_text(keys.with([](const auto& k) { return k.size(); }));
    });
    // Each modifier wraps the ones before it, so the order matters. The border is laid over the
    // 22-point square, and the padding comes after it and before the tap handler: the outline
    // stays small while the padded area around it also takes taps. The accessibility label comes
    // from its own text, not from the badge's short one.
    return vp::box_piece(vp::decorate(std::move(count))
                             .align(kCentre)
                             .fixed_size(kBadgeSide, kBadgeSide)
                             .overlay(badge_border(), kCentre)
                             .padding(11, 13, 11, 13)
                             .on_tap([command = view_command_show_tab_overview(browser)] { command(); })
                             .context_menu_fn([browser] { return browser_tabs_menu_items(browser); })
                             .accessibility_label(vp::PieceText::computed(
                                 [keys = browser.tab_keys] { return view_tab_count_text(keys); }))
                             .id(kTabsButtonId));
}

}  // namespace

bool view_when_editing(const AddressBar& bar) { return bar.editing.get(); }
bool view_when_not_editing(const AddressBar& bar) { return !bar.editing.get(); }

std::string view_address_resting_text(const Browser& browser) {
    std::string shown = browser_resting_address_text(browser);
    if (!shown.empty()) return shown;
    return view_address_placeholder_text();
}

// The tab must be checked before it is dereferenced, and a tab showing no page is never secure.
// The certificate exception is looked up under the tab's own profile, so the same address can give
// different answers in two profiles.
bool view_address_secure_page(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    if (!tab || !browser_tab_shows_page(*tab)) return false;
    const std::string url = browser_tab_public_url(*tab);
    // No lock over an error page, nor over a site the person let through
    // with a certificate that failed: neither connection is private.
    return addr_is_secure_scheme(url) && !tab->load_error.get() &&
           !browser_certificate_exception_allowed(url, browser_tab_profile_id(*tab));
}

AddressIconState view_address_icon_state(const AddressBar& bar, const Browser& browser) {
    return AddressIconState{bar.editing.get(), view_address_secure_page(browser)};
}

// Editing outranks security: editing on a secure page gives the search glyph at 16, and only
// resting there gives the lock at 14. The symbols are string literals, so the view kept in the
// glyph stays valid after the return.
AddressGlyph view_address_leading_glyph(const AddressIconState& state) {
    if (!state.editing && state.secure) return AddressGlyph{"lock", 14, true};
    return AddressGlyph{"search", 16, false};
}

// At most one of the two buttons is asked for, since clear needs editing and the page button needs
// its opposite. Editing an empty field asks for neither.
CompactAddressState view_compact_address_state(const Browser& browser) {
    const bool editing = browser.address.editing.get();
    const bool has_text = !browser.address.text.with([](const std::string& text) { return text.empty(); });
    CompactAddressState state;
    state.show_clear = editing && has_text;
    state.show_page_button = !editing && view_page_actions_available(browser);
    state.loading = view_page_is_loading(browser);
    return state;
}

// Passing show_clear as both editing and has_text loses nothing. Editing an empty field gives
// false for both, which looks like resting, but show_page_button is also false while editing, so
// view_address_trailing_button still ends at its spacer.
AddressTrailingState view_trailing_state_of(const CompactAddressState& state) {
    // The twin selects the same button as the four-field state.
    return AddressTrailingState{state.show_clear, state.show_clear, state.show_page_button, state.loading};
}

vp::BoxedPiece view_address_resting(Browser browser) {
    vp::LabelPiece label;
    label.color = vp::ColorFn([browser] { return view_page_state_color(browser); });
    label.style = vuro::LabelFont{6, 0, {}};
    label.text = vp::PieceText::computed([browser] { return view_address_resting_text(browser); });
    vp::BoxedPieces children;
    // This spacer and the one after the label share the spare width, which keeps the lock and the
    // address together in the middle of the row.
    children.push_back(vp::box_piece(vp::SpacerPiece{}));
    // The lock has a container of its own, so a change in security adds or removes the lock
    // without rebuilding the label or the row.
    children.push_back(vp::box_piece(vp::dynamic_container([browser] { return view_address_secure_page(browser); },
                                                           [] { return view_address_resting_lock(); })));
    children.push_back(vp::box_piece(std::move(label)));
    children.push_back(vp::box_piece(vp::SpacerPiece{}));
    // The tap handler needs only this signal, so it captures that instead of the whole browser.
    // Setting it through the copy reaches the same state that the predicates read.
    const vuro::Signal<bool> editing = browser.address.editing;
    return vp::box_piece(
        vp::decorate(vp::HorizontalStack<vp::BoxedPieces>{std::move(children), {}, 4, vuro::StackAlignment::Center})
            .background_fn([] { return view_raised_surface(); })
            .on_tap([editing] { editing.set(true); })
            .id(kAddressRestingId));
}

// The name goes on the image itself, inside its frame: given to the frame
// around it, it reached no screen reader.
vp::BoxedPiece view_address_resting_lock() {
    return vp::box_piece(vp::decorate(vp::symbol_image("lock", kGlyphGrey))
                             .accessibility_label(chrome_piece_text("secure_connection"))
                             .fixed_size(12, 12));
}

// In both branches the semantics are put on the image before fixed_size wraps it, for the reason
// given at view_address_resting_lock. Only the lock gets an id, so looking up kAddressLockId finds
// nothing while the search glyph shows.
vp::BoxedPiece view_address_leading_icon(const AddressIconState& state) {
    const AddressGlyph glyph = view_address_leading_glyph(state);
    auto image = vp::decorate(vp::symbol_image(std::string(glyph.symbol), kGlyphGrey));
    if (glyph.identified) {
        return vp::box_piece(std::move(image)
                                 .accessibility_label(chrome_piece_text("secure_connection"))
                                 .fixed_size(glyph.side, glyph.side)
                                 .id(kAddressLockId));
    }
    // The search glyph only decorates the field beside it.
    return vp::box_piece(std::move(image)
                             .semantics([] {
                                 vp::SemanticsSpec spec;
                                 spec.patch.first_flag = true;
                                 return spec;
                             })
                             .fixed_size(glyph.side, glyph.side));
}

// The state only selects which button to build. Its loading field is not read here: the reload
// button asks the browser itself, which lets view_address_end_button blank that field.
vp::BoxedPiece view_address_trailing_button(const AddressTrailingState& state, AddressBar bar, Browser browser) {
    if (state.editing && state.has_text) {
        return vp::box_piece(
            vp::decorate(plain_button("clear_text", kSymbolCross, view_command_address_clear(std::move(bar), browser)))
                .id(kAddressClearId));
    }
    if (!state.editing && state.shows_page) {
        vp::ButtonPiece button = plain_button("reload", kSymbolRefresh, view_command_reload(browser));
        // These closures replace the fixed label and icon given to plain_button, so one button
        // turns from reload to stop and back. A symbol still has to be passed above, because
        // plain_button sets icon_only from it.
        button.label = vp::PieceText::computed(
            [browser] { return chrome_text(view_page_is_loading(browser) ? "stop_loading" : "reload"); });
        button.icon = vuro::SharedFn<vp::ButtonIcon()>([browser] {
            return vp::ButtonIcon(std::string(view_page_is_loading(browser) ? kSymbolCross : kSymbolRefresh));
        });
        return vp::box_piece(vp::decorate(std::move(button)).id(kReloadId));
    }
    // A piece must be returned in every case. The fixed width of 0 stops the spacer from
    // stretching and taking room from the field.
    return vp::box_piece(vp::decorate(vp::SpacerPiece{}).fixed_width(0));
}

vp::BoxedPiece view_address_end_button(vuro::SharedFn<AddressTrailingState()> state, AddressBar bar, Browser browser) {
    // A load starting or ending renames the stop-or-reload button rather than
    // making another: the keyboard, and a reader with it, stays on it, where
    // pressing Reload moved the keyboard on to the next control as its button went.
    return vp::box_piece(vp::optional_content(
        [state]() -> std::optional<AddressTrailingState> {
            // With loading forced to false, the states before and during a load compare equal: a
            // resting page gives the same value whether loading was true or false, so the button
            // is kept.
            AddressTrailingState which = state();
            which.loading = false;
            return which;
        },
        [bar, browser](const AddressTrailingState& which) {
            return view_address_trailing_button(which, bar, browser);
        }));
}

vp::BoxedPiece view_address_cancel_button(AddressBar bar, Browser browser) {
    return vp::box_piece(vp::decorate(plain_button("cancel", std::nullopt,
                                                   view_command_address_cancel(std::move(bar), std::move(browser))))
                             .id(kAddressCancelId));
}

vp::BoxedPiece view_page_menu_button(Browser browser) {
    vp::MenuButtonPiece menu;
    menu.button = plain_button("page_menu", kMoreSymbolName, Command());
    // The empty Command only fills plain_button's parameter. The reset leaves the inner button
    // with no action of its own, and the menu function below supplies what it opens.
    menu.button.action.reset();
    menu.enabled = vp::FlagFn([browser] { return view_page_actions_available(browser); });
    // The menu piece and its inner button share one flag, so they cannot disagree about being
    // enabled.
    menu.button.enabled = menu.enabled;
    menu.menu = vuro::SharedFn<vp::PieceMenuItems()>([browser] { return browser_more_menu(browser); });
    return vp::box_piece(vp::decorate(std::move(menu)).id(kPageMenuId));
}

// The text is at most two characters long, to suit the 22-point badge: 7 gives "7", 99 gives "99"
// and 100 gives ":D".
std::string view_tab_count_badge_text(std::size_t count) {
    return count < kBadgeCountLimit ? std::to_string(count) : std::string(":D");
}

vp::BoxedPiece view_tab_buttons(Browser browser) {
    auto new_tab = vp::decorate(plain_button("new_tab", kSymbolAdd, view_command_new_tab(browser)))
                       .fixed_width(kToolbarButtonWidth)
                       .id(kNewTabButtonId);
    // Unlike the page menu, this menu gets no enabled flag here and so does not depend on a page
    // being shown.
    vp::MenuButtonPiece more;
    more.button = plain_button("more", kMoreSymbolName, Command());
    more.button.action.reset();
    more.menu = vuro::SharedFn<vp::PieceMenuItems()>([browser] { return browser_toolbar_menu_items(browser); });
    auto row = vp::hstack(0, vuro::StackAlignment::Center, std::move(new_tab), tab_count_badge(browser),
                          vp::decorate(std::move(more)).fixed_width(kToolbarButtonWidth).id(kMoreId));
    // 136 is the sum of the three parts: 44 for each outer button and 48 for the badge, which is
    // 22 plus 13 of padding on either side. Change one of these widths and this minimum has to
    // change with it.
    return vp::box_piece(vp::decorate(std::move(row)).min_width(136));
}

}  // namespace pellix
