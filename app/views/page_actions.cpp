/*
 * Assembles the wide window's bar as one row of boxed pieces, built once per call. State that can
 * change is passed in as functions over the browser, so labels, icons, enabled flags and menus are
 * worked out when asked for and not fixed while the bar is built. Plain buttons go through
 * capsule_button, the address field gets its own capsule, and the bookmark, share and more buttons
 * are put together by hand because they need a computed icon or a menu. The bookmark button and
 * the share menu read the same bookmark signal, so they work from one list.
 */
#include "views/page_actions.hpp"

#include <utility>
#include <vector>

#include "actions/chrome_menus.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "browser/navigation.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "library/library_loaders.hpp"
#include "views/address_bar_views.hpp"
#include "views/chrome_pieces.hpp"
#include "views/toolbar.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/menus/menu_button.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr std::uint8_t kBarButtonStyle = 5;
// Codes for chrome_symbol, which turns each into the icon a button takes; they have to keep
// matching its numbering.
constexpr std::uint8_t kSymbolNewTab = 0;
constexpr std::uint8_t kSymbolShare = 10;
constexpr std::uint8_t kSymbolBack = 15;
constexpr std::uint8_t kSymbolForward = 16;
constexpr std::uint8_t kSymbolHome = 19;
constexpr std::uint8_t kSymbolMore = 23;
constexpr std::uint8_t kBarRole = 3;
constexpr double kCapsuleMaxWidth = 820;
constexpr std::uint8_t kBottomCentre = 7;

// False when no tab is selected as well as when the selected one shows no page. The bookmark and
// share buttons both take their enabled flag from here, so they turn on and off together.
bool selected_shows_page(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    return tab && browser_tab_shows_page(*tab);
}

vp::ButtonPiece icon_button(vp::PieceText label, vuro::SharedFn<void()> action, std::optional<std::string> icon,
                            vp::PieceFlag enabled = true) {
    return chrome_icon_button(std::move(label), std::move(action), kBarButtonStyle, std::move(icon),
                              std::move(enabled));
}

// Adds the element id around an icon_button and boxes the result, so that buttons of different
// make can sit in one list of pieces.
auto capsule_button(vp::PieceText label, std::optional<std::string> icon, vuro::SharedFn<void()> action,
                    vp::PieceFlag enabled, const vuro::ElementIdDeclaration& id) {
    return vp::box_piece(
        vp::decorate(icon_button(std::move(label), std::move(action), std::move(icon), std::move(enabled))).id(id));
}

// Lays out the optional leading icon, the address field and the end button, then wraps them in the
// tinted, rounded capsule with the progress line over its bottom edge. The closures copy the
// browser and its address bar, since they are still called after this function has returned and
// its reference parameter is gone.
vp::BoxedPiece address_capsule(const Browser& browser) {
    const AddressBar bar = browser.address;
    auto end_button = view_address_end_button(
        vuro::SharedFn<AddressTrailingState()>([browser] { return view_address_trailing_state(browser); }), bar,
        browser);
    // The first function decides whether there is an icon at all, and the second draws it from the
    // state the first returned. A glyph that is not identified gives nullopt, and the row then
    // starts with the address field.
    auto lock = vp::optional_content(
        [bar, browser]() -> std::optional<AddressIconState> {
            const AddressIconState state = view_address_icon_state(bar, browser);
            if (!view_address_leading_glyph(state).identified) return std::nullopt;
            return state;
        },
        [](const AddressIconState& state) { return view_address_leading_icon(state); });
    // Only the field fills the free width, which keeps the icon and the end button at their own
    // size at the two ends.
    auto row =
        vp::hstack(6, vuro::StackAlignment::Center, std::move(lock),
                   vp::decorate(browser_address_field(browser)).fill(vp::FillAxis::Horizontal), std::move(end_button));
    // The progress line is the other bars' own, id and semantics included.
    auto progress = vp::decorate(browser_progress_line(browser)).padding(0, 8, 0, 8);
    auto capsule = vp::decorate(std::move(row))
                       .padding(5, 10, 5, 8)
                       .background_fn([] {
                           // A faint tint, not a solid colour: 9% white in dark appearance, 6%
                           // black in light. Being a function, it asks for the appearance each
                           // time it is evaluated.
                           return vuro::app_is_dark() ? vuro::Color{1, 1, 1, 0.09} : vuro::Color{0, 0, 0, 0.06};
                       })
                       .corner_radius(10)
                       .overlay(std::move(progress), kBottomCentre)
                       .id(kAddressBarId);
    // The fill goes outermost: the bar's row sees only its outer node, and
    // an inner fill would leave the capsule its natural 820 at any width.
    return vp::box_piece(
        vp::decorate(std::move(capsule)).max_width(kCapsuleMaxWidth).align(kCentre).fill(vp::FillAxis::Horizontal));
}

}  // namespace

vp::BoxedPiece library_navigation_pane(Browser browser) {
    // The list starts empty, so until the resource has filled it the bookmark button and the share
    // menu behave as if nothing were bookmarked.
    const BookmarkList bookmarks = vuro::signal_new(std::vector<Bookmark>{});
    (void)library_bookmarks_resource(bookmarks);

    // The order of the push_back calls is the order of the buttons in the bar.
    vp::BoxedPieces items;
    // Back and forward are enabled by functions that look up the selected tab again at each
    // evaluation. With no selected tab the flag is false; home, by contrast, passes a plain true
    // and stays enabled whatever the tab shows.
    items.push_back(capsule_button(chrome_piece_text("back"), chrome_symbol(kSymbolBack), view_command_back(browser),
                                   vp::FlagFn([browser] {
                                       const auto tab = browser_selected_tab(browser);
                                       return tab && browser_tab_can_go_back(*tab);
                                   }),
                                   kBackId));
    items.push_back(capsule_button(chrome_piece_text("forward"), chrome_symbol(kSymbolForward),
                                   view_command_forward(browser), vp::FlagFn([browser] {
                                       const auto tab = browser_selected_tab(browser);
                                       return tab && browser_tab_can_go_forward(*tab);
                                   }),
                                   kForwardId));
    items.push_back(capsule_button(chrome_piece_text("home"), chrome_symbol(kSymbolHome), view_command_home(browser),
                                   true, kHomeId));
    items.push_back(address_capsule(browser));

    // Built without an icon, because icon_button takes only a fixed one. The label is computed
    // from the browser and the bookmark list, and so is the icon assigned next; both have to read
    // the same two sources, or the words and the symbol could disagree about whether the page is
    // bookmarked.
    vp::ButtonPiece bookmark =
        icon_button(vp::PieceText::computed([browser, bookmarks] { return view_bookmark_text(browser, bookmarks); }),
                    view_command_bookmark_page(browser), std::nullopt,
                    vp::FlagFn([browser] { return selected_shows_page(browser); }));
    bookmark.icon = vuro::SharedFn<vp::ButtonIcon()>(
        [browser, bookmarks] { return vp::ButtonIcon(chrome_symbol(view_bookmark_symbol(browser, bookmarks))); });
    items.push_back(vp::box_piece(vp::decorate(std::move(bookmark)).id(kBookmarkId)));

    // The share button opens its menu itself; the menu is built at each opening.
    vp::MenuButtonPiece share;
    // icon_button requires an action, so it gets an empty one that is removed straight afterwards;
    // the button then has no action of its own beside the menu.
    share.button = icon_button(chrome_piece_text("share"), vuro::SharedFn<void()>([] {}), chrome_symbol(kSymbolShare));
    share.button.action.reset();
    // The same flag goes to the menu button and to the button inside it. Setting only one would
    // let the look and the behaviour drift apart.
    share.enabled = vp::FlagFn([browser] { return selected_shows_page(browser); });
    share.button.enabled = share.enabled;
    share.menu = vuro::SharedFn<vp::PieceMenuItems()>(
        [browser, bookmarks] { return library_page_actions_menu(browser, bookmarks); });
    items.push_back(vp::box_piece(vp::decorate(std::move(share)).id(kShareId)));

    items.push_back(capsule_button(chrome_piece_text("show_library"), std::string("bookmarks"),
                                   view_command_show_library(browser, 0), true, kLibraryId));
    items.push_back(capsule_button(chrome_piece_text("new_tab"), chrome_symbol(kSymbolNewTab),
                                   view_command_new_tab(browser), true, kTabNewId));
    items.push_back(capsule_button(chrome_piece_text("show_all_tabs"), std::string("tabs"),
                                   view_command_show_tab_overview(browser), true, kTabsButtonId));

    // Put together like the share button, but its enabled flag is left at the default, and its
    // menu needs the browser alone, not the bookmarks.
    vp::MenuButtonPiece more;
    more.button = icon_button(chrome_piece_text("more"), vuro::SharedFn<void()>([] {}), chrome_symbol(kSymbolMore));
    more.button.action.reset();
    more.menu = vuro::SharedFn<vp::PieceMenuItems()>([browser] { return browser_more_menu(browser); });
    items.push_back(vp::box_piece(vp::decorate(std::move(more)).id(kMoreId)));

    return vp::box_piece(vp::decorate(vp::HorizontalStack<>{std::move(items), {}, 8, vuro::StackAlignment::Center})
                             .padding(6, 10, 6, 10)
                             .fill(vp::FillAxis::Horizontal)
                             .background(chrome_theme_color(kBarRole))
                             .id(kToolbarId));
}

}  // namespace pellix
