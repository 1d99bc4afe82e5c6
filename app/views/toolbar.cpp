/*
 * Builds both address bars, the bottom bar and the load progress line as trees of pieces whose
 * closures hold their own copy of the Browser and read its state when run. The two address bars
 * share one field builder and one wrapper that lays the progress line over their row, and both
 * swap buttons on the same editing signal. Load progress takes one path: a helper reads it from
 * the selected tab, a container shows the drawing while there is a value, and the canvas struct
 * passes the draw call to the free drawing function.
 */
#include "views/toolbar.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "actions/chrome_handlers.hpp"
#include "actions/chrome_labels.hpp"
#include "actions/chrome_menus.hpp"
#include "actions/chrome_predicates.hpp"
#include "actions/commands.hpp"
#include "browser/address_field.hpp"
#include "browser/navigation.hpp"
#include "browser/page_tasks.hpp"
#include "browser/tab_closing.hpp"
#include "browser/tab_set.hpp"
#include "browser/window_effects.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "pellix/model/address_forms.hpp"
#include "views/address_bar_views.hpp"
#include "views/chrome_pieces.hpp"
#include "views/page_actions.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/pieces/basic/canvas.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/menus/menu_button.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;

// Colour parts run from 0 to 1, so byte values are written over 255: 242.0 / 255 is about 0.949.
// The compact bar uses this pair too, so the bars match.
constexpr vuro::Color kBottomBarLight{242.0 / 255, 242.0 / 255, 247.0 / 255, 1};
constexpr vuro::Color kBottomBarDark{28.0 / 255, 28.0 / 255, 30.0 / 255, 1};
// The compact field must stand out from the bar behind it: white on 242 grey in light, 58 on 28
// grey in dark.
constexpr vuro::Color kCompactFieldLight{1, 1, 1, 1};
constexpr vuro::Color kCompactFieldDark{58.0 / 255, 58.0 / 255, 60.0 / 255, 1};

using MenuFn = vuro::SharedFn<vp::PieceMenuItems()>;

// A bottom bar button. Its fill goes on last, over the context menu's
// wrapper: the row sees only a button's outer node when it shares the width.
vp::BoxedPiece toolbar_button(std::string_view title, std::uint8_t symbol, const vuro::ElementIdDeclaration& id,
                              vuro::SharedFn<void()> action, vp::PieceFlag enabled, std::optional<MenuFn> menu = {}) {
    // The action and the enabled flag are moved into the button here, so neither may be used
    // further down.
    auto button = vp::decorate(
        chrome_icon_button(chrome_piece_text(title), std::move(action), 5, chrome_symbol(symbol), std::move(enabled)));
    // Without a menu no context menu wrapper is added. Both branches must end in the same fill and
    // id, or buttons with and without a menu would differ in width or lose their id.
    if (!menu) return vp::box_piece(std::move(button).fill(vp::FillAxis::Horizontal).id(id));
    return vp::box_piece(std::move(button).context_menu_fn(std::move(*menu)).fill(vp::FillAxis::Horizontal).id(id));
}

// Shown while the address field is (or is not) being edited.
template <class F>
vp::BoxedPiece editing_only(const Browser& browser, bool editing, F content) {
    // Comparing with the wanted state lets one helper serve both cases: with `editing` false the
    // content shows while the signal is false, with true while it is true. The read is tracked, so
    // a change of the signal swaps the content.
    return vp::box_piece(vp::dynamic_container(
        [bar = browser.address, editing] { return bar.editing.get() == editing; }, std::move(content)));
}

// The field row with the progress line laid over it.
template <class Row>
vp::BoxedPiece address_piece(const Browser& browser, Row row, double inset) {
    // The inset goes on both sides and keeps the line's ends in from the row's rounded corners; a
    // caller that changes its corner radius should look at its inset too.
    auto line = vp::decorate(browser_progress_line(browser)).padding(0, inset, 0, inset);
    return vp::box_piece(
        vp::decorate(std::move(row)).overlay(std::move(line), 7).fill(vp::FillAxis::Horizontal).id(kAddressBarId));
}

// Empty without a selected tab; otherwise what that tab's progress signal holds. The line's
// visibility, its drawing and its spoken label all use this one reading, so they agree on which
// tab is meant.
std::optional<double> selected_progress(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    if (!tab) return std::nullopt;
    return tab->progress.get();
}

// Keeps its own Browser because the canvas draws long after the building function has returned.
// The drawing itself stays in a free function, which can be called without a piece.
struct ProgressDrawing {
    Browser browser;
    void draw(std::vector<vuro::CanvasCommand>& commands, const vuro::Rect& area) const {
        bind_load_progress_canvas(browser, commands, area);
    }
};

}  // namespace

// The test for a tab must come first, since the page test and the address lookup both dereference
// it.
std::string browser_resting_address_text(const Browser& browser) {
    const auto tab = browser_selected_tab(browser);
    if (!tab || !browser_tab_shows_page(*tab)) return {};
    return addr_display_address(browser_tab_public_url(*tab), false);
}

// Does more than build a piece: the two address effects are set up first, on each call. The field
// then works on the bar's own text signal, and typed text is also passed to the query handler.
vp::BoxedPiece browser_address_field(const Browser& browser) {
    address_text_effect(browser);
    address_editing_effect(browser);
    const AddressBar bar = browser.address;
    vp::TextFieldPiece field;
    field.text = bar.text;
    field.on_text = vuro::SharedFn<void(const std::string&)>(
        [bar, browser](const std::string& text) { browser_address_query_changed(bar, browser, text); });
    field.placeholder = vp::PieceText::computed([] { return view_address_placeholder_text(); });
    field.on_submit = view_command_address_submit(bar, browser);
    // The range is computed from the bar when the closure is called, not fixed while the field is
    // built.
    field.selection = vp::TextSelectionRequest{bar.selection_changed,
                                               vuro::SharedFn<std::pair<std::uint64_t, std::uint64_t>()>([bar] {
                                                   // The pair is unpacked and built again because the
                                                   // request wants exactly two 64-bit unsigned numbers.
                                                   const auto [start, end] = view_address_position_pair(bar);
                                                   return std::pair<std::uint64_t, std::uint64_t>(start, end);
                                               })};
    // The field keeps Tab while its suggestions show, to step through them.
    const vuro::SharedFn<bool()> suggestions_shown([bar] {
        // Both reads are untracked, so asking this question subscribes nobody to the signals.
        // Editing with an empty list answers false, and so does a filled list once editing has
        // ended.
        return bar.editing.get_untracked() &&
               !bar.suggestions.with_untracked([](const auto& rows) { return rows.empty(); });
    });
    // Focus is tied to the same signal that `editing_only` tests, so the field's focus and the
    // buttons around it follow one state.
    return vp::box_piece(vp::decorate(std::move(field))
                             .focused(bar.editing)
                             .on_key([browser](std::string_view key,
                                               std::uint8_t modifiers) { bind_address_key(browser, key, modifiers); },
                                     suggestions_shown)
                             .accessibility_label(chrome_piece_text("settings_address_bar"))
                             .fill(vp::FillAxis::Horizontal)
                             .id(kAddressId));
}

// The buttons have no spacing and each fills horizontally, so they divide the row's width between
// them. The order of the calls is the order in the row.
vp::BoxedPiece browser_bottom_bar(const Browser& browser) {
    vp::BoxedPieces buttons;
    // Availability is given as a closure so that it can be asked again as the state changes; the
    // plain `true` of the library and tabs buttons is fixed.
    buttons.push_back(toolbar_button("back", 15, kBackId, view_command_back(browser),
                                     vp::FlagFn([browser] { return view_back_available(browser); })));
    buttons.push_back(toolbar_button("forward", 16, kForwardId, view_command_forward(browser),
                                     vp::FlagFn([browser] { return view_forward_available(browser); })));
    // The action type returns nothing, so the sheet call's result is dropped on purpose.
    auto share = vuro::SharedFn<void()>([browser] { (void)library_page_actions_sheet(browser); });
    buttons.push_back(toolbar_button("share", 10, kShareId, std::move(share),
                                     vp::FlagFn([browser] { return view_page_actions_available(browser); }),
                                     MenuFn([browser] { return browser_more_menu(browser); })));
    // The library button has no menu of its own.
    buttons.push_back(toolbar_button("show_library", 56, kLibraryId, view_command_show_library(browser, 0), true));
    buttons.push_back(toolbar_button("show_all_tabs", 55, kTabsButtonId, view_command_show_tab_overview(browser), true,
                                     MenuFn([browser] { return browser_tabs_menu_items(browser); })));
    return vp::box_piece(vp::decorate(vp::HorizontalStack<>{std::move(buttons), {}, 0, vuro::StackAlignment::Center})
                             .fixed_height(44)
                             .padding(0, 8, 2, 8)
                             .background(chrome_light_dark(kBottomBarLight, kBottomBarDark)));
}

// Only appends to `commands`, and appends nothing without a progress value.
void bind_load_progress_canvas(const Browser& browser, std::vector<vuro::CanvasCommand>& commands,
                               const vuro::Rect& area) {
    const std::optional<double> progress = selected_progress(browser);
    if (!progress) return;
    // The clamp keeps the bar inside the area. With a width of 200, progress 0.25 gives 50 and 1.3
    // gives 200; right to left, the 50 wide bar starts at 200 - 50 = 150.
    const double width = area.width * std::clamp(*progress, 0.0, 1.0);
    // The line grows from where the bar's text starts: from the right in a
    // right-to-left window, whose canvas draws as given, not mirrored.
    const double left = vuro::app_is_rtl() ? area.width - width : 0;
    commands.push_back(
        {vuro::CanvasCommand::FillShape{vuro::CanvasShape{vuro::CanvasShape::Rect{left, 0, width, area.height}},
                                        vuro::CanvasPaint{vuro::CanvasPaint::Solid{vuro::app_theme_color(0)}}}});
}

vp::BoxedPiece browser_progress_line(const Browser& browser) {
    auto progress = [browser] { return selected_progress(browser); };
    // The name and role go on the drawing itself: given to the frame around
    // it, they reached no screen reader.
    auto line = vp::dynamic_container(
        [progress] { return progress().has_value(); },
        [browser, progress] {
            return vp::decorate(vp::CanvasPiece<ProgressDrawing>{ProgressDrawing{browser}}).semantics([progress] {
                vp::SemanticsSpec spec = chrome_role(kRoleProgressBar);
                // The label is computed on reading, so the spoken percentage follows the load. The
                // cast cuts off the fraction: 0.478 is read as 47. Should the value be gone by
                // then, 0 stands in.
                spec.label = vp::PieceText::computed([progress] {
                    return chrome_text_numbers("load_progress",
                                               {{"percent", static_cast<std::int64_t>(progress().value_or(0) * 100)}});
                });
                return spec;
            });
        });
    // The frame, with its height and id, stays when nothing loads; only the drawing inside comes
    // and goes.
    return vp::box_piece(
        vp::decorate(std::move(line)).fixed_height(2.5).fill(vp::FillAxis::Horizontal).id(kProgressId));
}

vp::BoxedPiece browser_top_bar(const Browser& browser) {
    const AddressBar bar = browser.address;
    // The closure always returns a value, so there is an icon in every state; the optional only
    // fits the container's form.
    auto leading = vp::optional_content(
        [bar, browser] { return std::optional<AddressIconState>(view_address_icon_state(bar, browser)); },
        [](const AddressIconState& state) { return view_address_leading_icon(state); });
    // While not editing, the first test fails and the text is not read, so text changes then do
    // not run this condition again.
    auto clear = vp::dynamic_container(
        [bar] { return bar.editing.get() && !bar.text.get().empty(); },
        [bar, browser] {
            // The state can be constant because the container has already tested for editing and
            // for text.
            return view_address_trailing_button(AddressTrailingState{true, true, false, false}, bar, browser);
        });
    auto row = vp::decorate(vp::hstack(10, vuro::StackAlignment::Center, std::move(leading),
                                       browser_address_field(browser), std::move(clear)))
                   .fixed_height(40)
                   .padding(0, 14, 0, 10)
                   .background(chrome_theme_color(4))
                   .corner_radius(20);
    vp::BoxedPieces items;
    // While not editing the row holds home, address and tab buttons; while editing, address and
    // cancel. The address piece fills the width that is left.
    items.push_back(editing_only(browser, false, [browser] {
        return vp::box_piece(
            vp::decorate(chrome_button(chrome_piece_text("home"), view_command_home(browser), 5, chrome_symbol(19)))
                .id(kHomeId));
    }));
    items.push_back(address_piece(browser, std::move(row), 18));
    items.push_back(editing_only(browser, false, [browser] { return view_tab_buttons(browser); }));
    items.push_back(editing_only(browser, true, [bar, browser] { return view_address_cancel_button(bar, browser); }));
    return vp::box_piece(vp::decorate(vp::HorizontalStack<>{std::move(items), {}, 4, vuro::StackAlignment::Center})
                             .fixed_height(56)
                             .padding(0, 4, 0, 4)
                             .background(chrome_theme_color(3)));
}

vp::BoxedPiece browser_compact_bar(const Browser& browser) {
    const AddressBar bar = browser.address;
    // Unlike the clear button of the top bar, this one stays in the row and gets its state through
    // a closure, worked out from the compact address state.
    auto trailing = view_address_end_button(vuro::SharedFn<AddressTrailingState()>([browser] {
                                                return view_trailing_state_of(view_compact_address_state(browser));
                                            }),
                                            bar, browser);
    // The resting address covers the field until editing starts.
    auto field =
        vp::decorate(browser_address_field(browser))
            .overlay(vp::decorate(editing_only(browser, false, [browser] { return view_address_resting(browser); }))
                         .fill(vp::FillAxis::Horizontal),
                     4)
            .fill(vp::FillAxis::Horizontal);
    // The page menu button leaves the group during editing, which gives its width to the field.
    auto group =
        vp::decorate(vp::hstack(4, vuro::StackAlignment::Center,
                                editing_only(browser, false, [browser] { return view_page_menu_button(browser); }),
                                std::move(field), std::move(trailing)))
            .fixed_height(44)
            .padding(0, 6, 0, 10)
            .background(chrome_light_dark(kCompactFieldLight, kCompactFieldDark))
            .corner_radius(12)
            .fill(vp::FillAxis::Horizontal);
    vp::BoxedPieces items;
    items.push_back(address_piece(browser, std::move(group), 14));
    items.push_back(editing_only(browser, true, [bar, browser] { return view_address_cancel_button(bar, browser); }));
    return vp::box_piece(vp::decorate(vp::HorizontalStack<>{std::move(items), {}, 10, vuro::StackAlignment::Center})
                             .padding(8, 20, 6, 20)
                             .background(chrome_light_dark(kBottomBarLight, kBottomBarDark)));
}

}  // namespace pellix
