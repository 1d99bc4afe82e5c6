#include "views/tab_card_views.hpp"

#include <string>
#include <utility>

#include "actions/chrome_handlers.hpp"
#include "actions/chrome_menus.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "views/chrome_colors.hpp"
#include "views/chrome_pieces.hpp"
#include "views/tab_cards.hpp"
#include "views/toolbar.hpp"
#include "vuro/pieces/basic/image.hpp"
#include "vuro/pieces/basic/shape.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

constexpr vuro::Color kClear{0, 0, 0, 0};
constexpr vuro::Color kMiniBarLight{242.0 / 255, 242.0 / 255, 247.0 / 255, 1};
constexpr vuro::Color kMiniBarDark{28.0 / 255, 28.0 / 255, 30.0 / 255, 1};
// With the slots, the icon and the padding round it, a tab at most 240 wide.
constexpr double kStripTitleMaxWidth = 158;

// The tab's id while its record is in the tab map; tracked.
std::optional<TabId> built_tab(const Browser& browser, TabId id) {
    if (id == 0 || !signal_get_tab_map(browser, id)) return std::nullopt;
    return id;
}

std::optional<BrowserTab> tab_record(const Browser& browser, TabId id) {
    return vuro::untrack([&] { return signal_get_tab_map(browser, id); });
}

// Shows what `content` builds for the tab once its record exists.
template <class F>
vp::BoxedPiece once_built(const Browser& browser, TabId id, F content) {
    return vp::box_piece(vp::optional_content([browser, id] { return built_tab(browser, id); },
                                              [browser, content](TabId built) -> vp::BoxedPiece {
                                                  const auto tab = tab_record(browser, built);
                                                  if (!tab) return chrome_empty();
                                                  return content(*tab);
                                              }));
}

// What the site icon shows; the bytes compare by identity, as the image node does.
struct SiteIcon {
    std::optional<FaviconBytes> favicon;
    bool shows_page = false;
    bool is_private = false;
    friend bool operator==(const SiteIcon&, const SiteIcon&) = default;
};

vp::LabelPiece title_label(const BrowserTab& tab) {
    vp::LabelPiece title = chrome_label(vp::PieceText::computed([tab] { return browser_tab_title(tab); }));
    title.text_direction = vp::kTextOwnDirection;  // the address when the page has no title
    return title;
}

// A tab of the strip or a card of the overview, as a screen reader reads it:
// a page tab, selected while it is the selected tab.
vp::SemanticsSpec tab_semantics(const Browser& browser, TabId id) {
    return chrome_role(
        kRoleTab, vp::FlagFn([selected = browser.selected_key, id] { return view_tab_is_selected(selected, id); }));
}

vp::BoxedPiece strip_item(const Browser& browser, const BrowserTab& tab) {
    const TabId id = tab.id;
    const auto hover = vuro::signal_new(false);
    auto close = vp::dynamic_container([hover] { return hover.get(); },
                                       [browser, id] { return view_tab_close_button(true, browser, id); },
                                       [browser, id] { return view_tab_close_button(false, browser, id); });
    // A long title is cut short, since the strip holds the other tabs too:
    // the tab grew with its title, past the window's width.
    auto title = vp::decorate(title_label(tab)).max_width(kStripTitleMaxWidth);
    auto content =
        vp::decorate(vp::hstack(6, vuro::StackAlignment::Center, browser_tab_site_icon_view(tab, 16), std::move(title)))
            .align(4)
            .fill(vp::FillAxis::Horizontal);
    auto item =
        vp::hstack(4, vuro::StackAlignment::Center, vp::decorate(std::move(close)).fixed_size(20, 20),
                   std::move(content), vp::decorate(vp::hstack(0, vuro::StackAlignment::Start)).fixed_size(20, 20));
    auto inner = vp::ColorFn([browser, id, hover] {
        const bool dark = vuro::app_is_dark();
        if (view_tab_is_selected(browser.selected_key, id)) return dark ? vuro::Color{1, 1, 1, 0.1} : kClear;
        if (hover.get()) return dark ? vuro::Color{1, 1, 1, 0.05} : vuro::Color{0, 0, 0, 0.05};
        return kClear;
    });
    auto outer = vp::ColorFn([browser, id] {
        return view_tab_is_selected(browser.selected_key, id) && !vuro::app_is_dark() ? vuro::Color{1, 1, 1, 1}
                                                                                      : kClear;
    });
    return vp::box_piece(
        vp::decorate(std::move(item))
            .padding(4, 6, 4, 6)
            .min_width(140)
            .fixed_height(30)
            .background(std::move(inner))
            .background(std::move(outer))
            .corner_radius(7)
            .on_hover(bind_chrome_hover_flag(hover))
            .on_tap([browser, id] { bind_select_tab_tap(browser, id); })
            .row_tab_stop()
            .context_menu_fn([browser, id] { return browser_tab_context_menu(browser, browser_tab_key(id)); })
            .accessibility_label(vp::PieceText::computed([tab] { return browser_tab_title(tab); }))
            .semantics([browser, id] { return tab_semantics(browser, id); })
            .id(vuro::tree_element_id_keyed_u64(kTabId, id)));
}

// The hairline round the preview, in the appearance of the moment the card is built.
vp::BoxedPiece preview_outline() {
    vp::ShapePiece outline;
    outline.shape = vp::ShapeKind{vp::ShapeKind::RoundedRect{false, 12}};
    outline.stroke = vuro::app_is_dark() ? vuro::Color{1, 1, 1, 0.15} : vuro::Color{0, 0, 0, 0.1};
    outline.stroke_width = 0.5;
    return vp::box_piece(std::move(outline));
}

vp::BoxedPiece card(const Browser& browser, const BrowserTab& tab, std::string key) {
    const TabId id = tab.id;
    // Only the cross fits the circle; the title stays its tooltip and spoken name.
    vp::ButtonPiece close_button = chrome_button(
        chrome_piece_text("close_tab"), vuro::SharedFn<void()>([browser, key] { browser_close_tab(browser, key); }), 5,
        chrome_symbol(44));
    close_button.icon_only = true;
    auto close = vp::decorate(std::move(close_button))
                     // Every card has one: a reader tells them apart by the tab's title.
                     .semantics([tab] {
                         vp::SemanticsSpec spec;
                         spec.hint = vp::PieceText::computed([tab] { return browser_tab_title(tab); });
                         return spec;
                     })
                     // A native button asks for more than the 14 inside the padding;
                     // held to it, its glyph stays in the middle of the circle.
                     .fixed_size(14, 14)
                     .padding_all(6)
                     .fixed_size(26, 26)
                     .background(vuro::Color{0, 0, 0, 0.45})
                     .corner_radius(13)
                     .id(vuro::tree_element_id_keyed_str(kCardCloseId, key));
    auto selection = vp::dynamic_container([browser, id] { return view_tab_is_selected(browser.selected_key, id); },
                                           [] { return view_selection_outline(); });
    auto preview = vp::decorate(view_card_thumbnail(tab))
                       .aspect_ratio(0.78)
                       .fill(vp::FillAxis::Horizontal)
                       .background(chrome_theme_color(3))
                       .corner_radius(12)
                       .overlay(std::move(selection), 4)
                       .overlay(preview_outline(), 4)
                       .overlay(std::move(close), 2);
    auto caption = vp::hstack(5, vuro::StackAlignment::Center, browser_tab_site_icon_view(tab, 14), title_label(tab));
    return vp::box_piece(
        vp::decorate(vp::vstack(6, vuro::StackAlignment::Start, std::move(preview), std::move(caption)))
            .on_tap([browser, id] { bind_tab_row_tap(browser, id); })
            .tab_stop()
            .context_menu_fn([browser, key] { return browser_tab_context_menu(browser, key); })
            .accessibility_label(vp::PieceText::computed([tab] { return browser_tab_title(tab); }))
            .semantics([browser, id] { return tab_semantics(browser, id); })
            .id(vuro::tree_element_id_keyed_str(kTabCardId, key)));
}

}  // namespace

TabId chrome_tab_id(std::string_view key) { return browser_parse_tab_key(key).value_or(0); }

vp::BoxedPiece browser_tab_site_icon_view(const BrowserTab& tab, double side) {
    auto icon = [tab] {
        return std::optional<SiteIcon>(SiteIcon{tab.favicon.get(), browser_tab_shows_page(tab), tab.is_private});
    };
    return vp::box_piece(vp::optional_content(std::move(icon), [tab, side](const SiteIcon& icon) -> vp::BoxedPiece {
        if (icon.shows_page && icon.favicon) {
            vp::ImagePiece image;
            image.source = {vuro::ImageSource::Shared{*icon.favicon}};
            return vp::box_piece(vp::decorate(std::move(image)).fixed_size(side, side));
        }
        if (icon.shows_page) return view_letter_tile(tab, side, 0.6, 0.22);
        const std::string symbol = icon.is_private ? "incognito" : "globe";
        return vp::box_piece(vp::decorate(vp::symbol_image(symbol, kGlyphGrey)).fixed_size(side, side));
    }));
}

vp::BoxedPiece chrome_empty() { return vp::box_piece(vp::hstack(0, vuro::StackAlignment::Start)); }

vp::BoxedPiece browser_strip_tab(const Browser& browser, std::string_view key) {
    return once_built(browser, chrome_tab_id(key),
                      [browser](const BrowserTab& tab) { return strip_item(browser, tab); });
}

vp::BoxedPiece browser_tab_card(const Browser& browser, std::string_view key) {
    return once_built(browser, chrome_tab_id(key),
                      [browser, key = std::string(key)](const BrowserTab& tab) { return card(browser, tab, key); });
}

vp::BoxedPiece browser_mini_bar(const Browser& browser) {
    vp::LabelPiece address =
        chrome_label(vp::PieceText::computed([browser] { return browser_resting_address_text(browser); }));
    address.text_direction = vp::kTextLeftToRight;
    return vp::box_piece(
        vp::decorate(std::move(address))
            .fill(vp::FillAxis::Horizontal)
            .padding(6, 16, 4, 16)
            .background(chrome_light_dark(kMiniBarLight, kMiniBarDark))
            // With the toolbar hidden this is the one way back to it: a
            // button to a screen reader, and reached by Tab as by the mouse.
            // Named by what it does, it is described by the address it
            // shows, which a reader would otherwise never hear.
            .semantics([browser] {
                vp::SemanticsSpec spec = chrome_role(kRoleButton);
                spec.label = chrome_piece_text("show_toolbar");
                spec.hint = vp::PieceText::computed([browser] { return browser_resting_address_text(browser); });
                return spec;
            })
            .on_tap([hidden = browser.bars_hidden] { chrome_animated([hidden] { hidden.set(false); }); })
            .tab_stop()
            .id(kMiniBarId));
}

}  // namespace pellix
