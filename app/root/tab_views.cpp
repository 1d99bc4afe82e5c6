#include "root/tab_views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "actions/chrome_labels.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/sign_in_prompts.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "library_pane/library_pane.hpp"
#include "start_page/start_page.hpp"
#include "views/bars.hpp"
#include "views/chrome_pieces.hpp"
#include "views/document_strip.hpp"
#include "views/error_page.hpp"
#include "views/find_in_page.hpp"
#include "views/page_actions.hpp"
#include "views/page_view.hpp"
#include "views/sign_in.hpp"
#include "views/suggestion_list.hpp"
#include "views/tab_card_views.hpp"
#include "views/tab_cards.hpp"
#include "views/toolbar.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/pieces/basic/scroll_view.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/navigation/cover_piece.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/pieces/tabs/document_tabs_view.hpp"
#include "vuro/pieces/tabs/visibility.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

struct GridInput {
    std::vector<std::string> keys;
    std::size_t columns = 4;
    friend bool operator==(const GridInput&, const GridInput&) = default;
};

inline constexpr std::uint8_t kSheetNone = 0;
inline constexpr std::uint8_t kSheetSignIn = 1;

// The library pane and the sign-in sheet keep "none" as a value of their
// field; their sheets take it as no presentation.
std::optional<std::uint8_t> pane_presented(std::uint8_t pane) {
    return pane == kLibraryPaneClosed ? std::nullopt : std::optional<std::uint8_t>(pane);
}

// Mirrors `field` into a presentation signal both ways: the field's changes
// present or dismiss, and a dismissal from the platform side writes `none`
// back into the field.
template <class Field, class Presented, class ToPresented, class ToField>
vuro::Signal<Presented> presentation_mirror(vuro::Signal<Field> field, ToPresented to_presented, ToField to_field) {
    const vuro::Signal<Presented> presented = vuro::signal_new(to_presented(field.get_untracked()));
    vuro::effect_apply_on_change_new<Presented>([field, to_presented] { return to_presented(field.get()); },
                                                [presented](const Presented& now) { presented.set_if_changed(now); });
    vuro::effect_apply_on_change_new<Presented>([presented] { return presented.get(); },
                                                [field, to_field, to_presented](const Presented& now) {
                                                    if (to_presented(field.get_untracked()) != now)
                                                        field.set(to_field(now));
                                                });
    return presented;
}

// The sign-in sheet is presented for one prompt, by its id: a newer prompt
// arriving while it is up takes the one pending slot, and the sheet is built
// again for it (as built for the older one it would answer nothing). The
// prompt handler sets the request for every prompt, after counting it.
vuro::Signal<std::optional<std::uint64_t>> sign_in_presentation(const Browser& browser) {
    const auto shown = [browser] {
        (void)browser.sign_in_request.get();
        if (browser.sheet.get() != kSheetSignIn) return std::optional<std::uint64_t>();
        return std::optional<std::uint64_t>(signin_current_prompt_id());
    };
    const auto presented = vuro::signal_new(vuro::untrack(shown));
    vuro::effect_apply_on_change_new<std::optional<std::uint64_t>>(
        shown, [presented](const std::optional<std::uint64_t>& now) { presented.set_if_changed(now); });
    vuro::effect_apply_on_change_new<std::optional<std::uint64_t>>(
        [presented] { return presented.get(); },
        [sheet = browser.sheet](const std::optional<std::uint64_t>& now) {
            if (!now && sheet.get_untracked() == kSheetSignIn) sheet.set(kSheetNone);
        });
    return presented;
}

// The tab list with what it presents over itself (the overview as a cover,
// the library pane and the sign-in prompt as sheets) and its back step. The
// presentations take no room, so they sit beside the tabs in one stack.
struct TabListPresentations {
    Browser browser;
    vp::BoxedPiece tabs;

    vuro::NodeId build(vuro::NodeId parent) && {
        const vuro::Signal<bool> overview = vuro::signal_new(browser.overview_shown.get_untracked());
        tab_overview_shown_effect(browser, overview);
        vuro::effect_apply_on_change_new<bool>([overview] { return overview.get(); },
                                               [shown = browser.overview_shown](bool now) {
                                                   if (!now) shown.set_if_changed(false);
                                               });
        vp::CoverPiece<bool> overview_cover;
        overview_cover.presented = overview;
        overview_cover.background =
            vuro::SharedFn<vuro::Color(const bool&)>([](const bool&) { return vuro::app_theme_color(3); });
        overview_cover.content = [browser = browser](const bool&) { return browser_tab_grid(browser); };

        vp::CoverPiece<std::optional<std::uint8_t>> library_sheet;
        library_sheet.presented = presentation_mirror<std::uint8_t, std::optional<std::uint8_t>>(
            browser.library_pane, pane_presented,
            [](const std::optional<std::uint8_t>& pane) { return pane.value_or(kLibraryPaneClosed); });
        library_sheet.sheet = true;
        library_sheet.content = [browser = browser](const std::uint8_t& pane) { return library_pane(browser, pane); };

        vp::CoverPiece<std::optional<std::uint64_t>> sign_in_sheet;
        sign_in_sheet.presented = sign_in_presentation(browser);
        sign_in_sheet.sheet = true;
        sign_in_sheet.content = [browser = browser](const std::uint64_t&) { return browser_sign_in_dialog(browser); };

        const vuro::NodeId node = vp::render_piece(
            vp::decorate(vp::vstack(0, vuro::StackAlignment::Start, std::move(tabs), std::move(overview_cover),
                                    std::move(library_sheet), std::move(sign_in_sheet)))
                .fill(vp::FillAxis::Both),
            parent);
        install_back_step(node);
        return node;
    }

    // The system back goes back in the selected tab while it can.
    void install_back_step(vuro::NodeId node) const {
        const auto selected_can_go_back = [browser = browser] {
            const std::optional<BrowserTab> tab = browser_selected_tab(browser);
            return tab && browser_tab_can_go_back(*tab);
        };
        const std::uint64_t id = vuro::app_nav_register_back_handler(
            vuro::BackHandler{node, [] { return std::uint64_t{0}; }, [] { return true; }, selected_can_go_back,
                              [browser = browser] {
                                  if (const std::optional<BrowserTab> tab = browser_selected_tab(browser))
                                      browser_tab_go_back(*tab);
                              }});
        vuro::on_cleanup(vuro::reactive_current_owner(), [id] { vuro::app_nav_unregister(id); });
    }
};

// Lays its content out only while `shown` holds, and to nothing otherwise.
// A web view laid out to nothing hands its keyboard on, is no Tab stop and
// reads hidden, so a page under the error view or the start page takes no
// keys nobody sees.
struct ShownWhile {
    vp::FlagFn shown;
    vp::BoxedPiece content;

    vuro::NodeId build(vuro::NodeId parent) && {
        vp::VisibilityInput input;
        input.content = [content = std::move(content)](vuro::NodeId holder) mutable {
            return vp::build_boxed(std::move(content), holder);
        };
        input.condition = std::move(shown);
        return vp::piece_mount_with_visibility(std::move(input), parent);
    }
};

bool is_error_page_control(vuro::NodeId node, TabId id) {
    const std::optional<std::string> element = vuro::tree_element_id_of(node.pack());
    return element && (*element == vuro::tree_element_id_keyed_u64(kErrorRetryId, id).text ||
                       *element == vuro::tree_element_id_keyed_u64(kErrorVisitAnywayId, id).text);
}

// When the selected tab shows its error view and no control has the
// keyboard (the page beneath had it, or it went nowhere when the page was
// hidden), Try Again takes it, the error page's safe action: the keys reach
// what is shown. A control that has the keyboard, the address field where
// the user types on, keeps it. When the error view goes while one of its
// buttons has the keyboard, the page now shown takes it, rather than the
// first control of the window. Phase 0: this runs before the error view's
// buttons are removed.
void error_page_takes_keyboard(const Browser& browser, const BrowserTab& tab, std::string key, vp::FlagFn error_shown) {
    vuro::effect_apply_on_change_new<bool>(
        [selected = browser.selected_key, key = std::move(key), error_shown = std::move(error_shown)] {
            return selected.get() == key && error_shown();
        },
        [tab, id = tab.id](bool shown) {
            if (!shown) {
                const std::optional<vuro::NodeId> focused = vuro::tree_focused_node();
                if (focused && is_error_page_control(*focused, id)) browser_tab_focus_page(tab);
                return;
            }
            vuro::post_main([id] {
                if (vuro::tree_focused_node()) return;
                vuro::tree_layout_if_dirty();
                const auto retry = vuro::tree_find_element(vuro::tree_element_id_keyed_u64(kErrorRetryId, id).text);
                if (retry) vuro::tree_set_focused(*retry, true);
            });
        });
}

// The page handed its keyboard on when the start page came over it; once
// the selected tab shows its page again (Forward) and no control has the
// keyboard, the page takes it back, as it had it before.
void page_takes_keyboard_from_start_page(const Browser& browser, const BrowserTab& tab, std::string key) {
    vuro::effect_apply_on_change_new<bool>(
        [selected = browser.selected_key, key = std::move(key), on_start = tab.on_start_page, loaded = tab.loaded] {
            return selected.get() == key && loaded.get() && !on_start.get();
        },
        [tab](bool shown) {
            if (shown && !vuro::tree_focused_node()) browser_tab_focus_page(tab);
        });
}

}  // namespace

std::size_t browser_tab_grid_columns() { return view_compact_width() ? 2 : 4; }

bool browser_tab_strip_shown(const Browser& browser) {
    return !view_compact_width() && browser.tab_keys.get().size() >= 2;
}

vp::BoxedPiece browser_tab_page(const Browser& browser, std::string_view key) {
    const BrowserTab tab = browser_tab_new(browser, key);
    const auto error_shown = [tab] { return tab.load_error.get().has_value() && !tab.on_start_page.get(); };
    auto page = vp::dynamic_container(
        [loaded = tab.loaded] { return loaded.get(); },
        [browser, tab, error_shown] {
            return ShownWhile{[error_shown, on_start = tab.on_start_page] { return !error_shown() && !on_start.get(); },
                              browser_page_context_menu(browser, tab)};
        });
    auto error = vp::dynamic_container(error_shown, [tab] { return browser_load_error_view(tab); });
    error_page_takes_keyboard(browser, tab, std::string(key), error_shown);
    page_takes_keyboard_from_start_page(browser, tab, std::string(key));
    auto start = vp::dynamic_container([on_start = tab.on_start_page] { return on_start.get(); },
                                       [browser, tab] { return library_start_page(tab, browser); });
    return vp::box_piece(vp::decorate(std::move(page))
                             .fill(vp::FillAxis::Both)
                             .overlay(vp::decorate(std::move(error)).fill(vp::FillAxis::Both), 4)
                             .overlay(vp::decorate(std::move(start)).fill(vp::FillAxis::Both), 4));
}

vp::BoxedPiece browser_tab_strip(const Browser& browser) {
    auto tabs =
        vp::keyed_for_each([keys = browser.tab_keys] { return keys.get(); }, [](const std::string& key) { return key; },
                           [browser](const vp::CellSignals<std::string, std::string>& cell, vuro::NodeId parent) {
                               const std::string key = cell.key.get_untracked();
                               return vp::render_piece(browser_strip_tab(browser, key), parent);
                           });
    // More tabs than the width holds scroll sideways, and the selected tab
    // is scrolled into view whenever the selection changes; the request is
    // made on a later turn, once the tab it names is built and laid out
    // (revealing needs its frame).
    const vp::ScrollRequest reveal = vuro::signal_new(std::optional<vuro::ScrollTarget>());
    vuro::reactive_effect_new(
        [selected = browser.selected_key, reveal] {
            const std::optional<TabId> id = selected.get().and_then(browser_parse_tab_key);
            if (!id) return;
            vuro::post_main([reveal, target = vuro::tree_element_id_keyed_u64(kTabId, *id).text] {
                vuro::tree_layout_if_dirty();
                reveal.set(vuro::ScrollTarget{vuro::ScrollTarget::Element{target}});
            });
        },
        0);
    // The role goes on the row itself: the padding around it has no native
    // element of its own to carry one.
    auto row = vp::decorate(vp::hstack(4, vuro::StackAlignment::Center, std::move(tabs)))
                   .semantics([] { return chrome_role(kRoleTabList); })
                   .padding(6, 8, 4, 8);
    return vp::box_piece(vp::decorate(vp::ScrollView<decltype(row)>{std::move(row), reveal, 1})
                             .fixed_height(36)
                             .fill(vp::FillAxis::Horizontal)
                             .background(chrome_light_dark({0, 0, 0, 0.07}, {0, 0, 0, 0}))
                             .background(chrome_light_dark({0, 0, 0, 0}, {0, 0, 0, 0.35}))
                             .id(kTabStripId));
}

vp::BoxedPiece browser_tab_grid(const Browser& browser) {
    auto grid = vp::optional_content(
        [keys = browser.tab_keys]() -> std::optional<GridInput> {
            return GridInput{keys.get(), browser_tab_grid_columns()};
        },
        [browser](const GridInput& input) {
            vp::BoxedPieces rows;
            for (const auto& row : view_tab_grid_rows(input.keys, input.columns)) {
                vp::BoxedPieces cells;
                for (const auto& key : row) {
                    cells.push_back(
                        vp::box_piece(vp::decorate(browser_tab_card(browser, key)).fill(vp::FillAxis::Horizontal)));
                }
                // Empty cells hold the columns of a short last row, so its
                // cards keep the width of the others.
                while (cells.size() < input.columns) {
                    cells.push_back(vp::box_piece(
                        vp::decorate(vp::hstack(0, vuro::StackAlignment::Start)).fill(vp::FillAxis::Horizontal)));
                }
                rows.push_back(
                    vp::box_piece(vp::HorizontalStack<>{std::move(cells), {}, 12, vuro::StackAlignment::Start}));
            }
            auto column = vp::decorate(vp::VerticalStack<>{std::move(rows), 16, vuro::StackAlignment::Start})
                              .semantics([] { return chrome_role(kRoleTabList); })
                              .padding_all(16)
                              .fill(vp::FillAxis::Horizontal);
            // More rows than the window holds scroll.
            return vp::ScrollView<decltype(column)>{std::move(column), std::nullopt, 0};
        });
    auto open = view_command_new_tab(browser);
    // Spaced, so the button's label and the count never read as one text.
    auto header = vp::hstack(
        12, vuro::StackAlignment::Center,
        vp::decorate(chrome_button(chrome_piece_text("new_tab"), open, 5, chrome_symbol(0))).id(kOverviewNewId),
        vp::decorate(
            chrome_label(vp::PieceText::computed([keys = browser.tab_keys] { return view_tab_count_text(keys); })))
            .fill(vp::FillAxis::Horizontal)
            .id(kTabCountId),
        vp::decorate(chrome_button(chrome_piece_text("done"),
                                   vuro::SharedFn<void()>([shown = browser.overview_shown] { shown.set(false); }), 5))
            .id(kOverviewDoneId));
    return vp::box_piece(
        vp::decorate(vp::vstack(0, vuro::StackAlignment::Start,
                                vp::decorate(std::move(header)).padding(8, 16, 8, 16).background(chrome_theme_color(4)),
                                vp::decorate(std::move(grid)).fill(vp::FillAxis::Both).id(kTabGridId)))
            .fill(vp::FillAxis::Both)
            .id(kOverviewId));
}

vp::BoxedPiece browser_tab_list(const Browser& browser, std::optional<vuro::Signal<bool>> bars_built) {
    vp::DocumentTabsPiece tabs = vp::document_tabs_piece(
        chrome_piece_text("new_tab"), chrome_piece_text("close_tab"),
        vp::DocumentTabs{browser.tab_keys, browser.selected_key}, vp::DocumentTitle([browser](const std::string& key) {
            const auto id = browser_parse_tab_key(key);
            const auto tab = id ? signal_get_tab_map(browser, *id) : std::nullopt;
            return tab ? browser_tab_title(*tab) : std::string();
        }),
        vp::DocumentContent([browser](std::string key) { return browser_tab_page(browser, key); }));
    tabs.element_id = vuro::ElementId{std::string(kTabsId.id), &kTabsId};
    tabs.on_new = view_command_new_tab(browser);
    tabs.on_close = vp::DocumentClose([browser](const std::string& key) { browser_close_tab(browser, key); });
    // The view's strip is the window's tab strip: its strip view is handed
    // the browser's strip as the strip builder, and the layout places it
    // between the bars and the find bar.
    tabs.show_list = [browser, bars_built] {
        return (!bars_built || bars_built->get()) && browser_tab_strip_shown(browser);
    };
    tabs.strip = vp::StripView([](const vp::DocumentStrip& strip) { return view_document_strip(strip); });
    tabs.custom_strip =
        vp::CustomStrip([browser](const vp::DocumentStripContext&) { return browser_tab_strip(browser); });
    tabs.wrapper = [browser, bars_built](vp::BoxedPiece detail, vp::BoxedPiece strip) {
        return browser_chrome_layout(browser, std::move(detail), std::move(strip), bars_built);
    };
    return vp::box_piece(
        TabListPresentations{browser, vp::box_piece(vp::decorate(std::move(tabs)).fill(vp::FillAxis::Both))});
}

vp::BoxedPiece browser_chrome_layout(const Browser& browser, vp::BoxedPiece detail, vp::BoxedPiece strip,
                                     std::optional<vuro::Signal<bool>> bars_built) {
    const auto bars = [bars_built] { return !bars_built || bars_built->get(); };
    // The wide layout shows the library's navigation bar; hidden bars leave
    // the mini bar there.
    auto wide =
        vp::dynamic_container([bars] { return bars() && view_wide_navigation_visible(); },
                              [browser] {
                                  return vp::dynamic_container([hidden = browser.bars_hidden] { return hidden.get(); },
                                                               [browser] { return browser_mini_bar(browser); },
                                                               [browser] { return library_navigation_pane(browser); });
                              });
    auto top = vp::dynamic_container([bars] { return bars() && view_top_bar_visible(); },
                                     [browser] { return view_top_bar(browser); });
    auto find = vp::dynamic_container([bars, browser] { return bars() && view_find_bar_shown(browser); },
                                      [browser] { return browser_find_bar(browser); });
    auto suggestions = vp::dynamic_container([address = browser.address] { return view_suggestions_visible(address); },
                                             [browser] { return view_suggestion_panel(browser); });
    auto pages = vp::decorate(std::move(detail)).fill(vp::FillAxis::Both).overlay(std::move(suggestions), 1);
    auto bottom = vp::dynamic_container([bars, browser] { return bars() && view_compact_bottom_bar_shown(browser); },
                                        [browser] { return view_bottom_bar(browser); });
    return vp::box_piece(
        vp::decorate(vp::vstack(0, vuro::StackAlignment::Start, std::move(wide), std::move(top), std::move(strip),
                                std::move(find), vp::decorate(std::move(pages)).fill(vp::FillAxis::Both),
                                std::move(bottom)))
            .fill(vp::FillAxis::Both));
}

}  // namespace pellix
