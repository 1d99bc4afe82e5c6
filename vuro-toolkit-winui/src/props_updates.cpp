/*
 * Applies a property update to a native element, choosing the handling by the piece kind.
 * tk_update_props turns the kind's name into an index, and each built-in kind tests the boxed
 * update for the types it understands, ignoring others. Kinds without a case go to the renderer
 * registered under their name. Text fields also consult and update their own record, so that a
 * late write does not undo typing, and covers keep the layer list in step with what is on screen.
 */
#include "vuro/toolkit/props_updates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/list_records.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/text_field_selection.hpp"
#include "vuro/spec/assets.hpp"
#include "vuro/spec/piece_kind.hpp"
#include "vuro/toolkit/button_kind.hpp"
#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/element_factory.hpp"
#include "vuro/toolkit/label_runs.hpp"
#include "vuro/toolkit/list_native.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/native_props.hpp"
#include "vuro/toolkit/nav_records.hpp"
#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/toolkit/symbol_glyphs.hpp"
#include "vuro/toolkit/text_area.hpp"
#include "vuro/toolkit/toolkit_operations.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/toolkit/tree_native.hpp"
#include "vuro/toolkit/window_registry.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {
namespace {

// Calls `apply` only if the box holds exactly a T. Several calls in a row therefore act as
// alternatives, of which at most one matches, and a box of some other type passes through without
// effect.
template <class T, class F>
void when(const AnyBox& update, F&& apply) {
    if (const T* typed = update.get<T>()) apply(*typed);
}

// The native call takes signed 32-bit positions, so larger ones are cut to 2147483647 instead of
// wrapping: a `high` of 2^64-1, cast directly, would become -1.
void select_in_field(VuroXamlHandle handle, std::uint64_t low, std::uint64_t high) {
    const auto clamp = [](std::uint64_t v) {
        return static_cast<std::int32_t>(std::min<std::uint64_t>(v, 0x7FFFFFFF));
    };
    vuro_xaml_text_field_select(handle, clamp(low), clamp(high));
}

void update_label(VuroXamlHandle handle, const AnyBox& update) {
    when<LabelUpdate>(update, [&](const LabelUpdate& label) {
        std::visit(Overloaded{
                       [&](const LabelUpdate::Text& t) { vuro_xaml_label_set_text(handle, tk_c_text(t.text).c_str()); },
                       [&](const LabelUpdate::Tint& t) { vuro_xaml_label_set_color(handle, tk_pack_color(t.color)); },
                       [&](const LabelUpdate::Style& s) { tk_apply_label_style(handle, s.style); },
                       [&](const LabelUpdate::TextWithRuns& t) {
                           // Unlike the plain text case, runs are set together with the label's
                           // node; a label with no recorded node passes 0.
                           tk_label_set_runs(handle, tk_label_node(handle).value_or(0), t.text, t.runs);
                       },
                   },
                   label.value);
    });
}

void update_button(VuroXamlHandle handle, const AnyBox& update) {
    when<ButtonUpdate>(update, [&](const ButtonUpdate& button) {
        std::visit(
            Overloaded{
                [&](const ButtonUpdate::Title& t) {
                    // A title change sets the whole content again, second text included, so the
                    // button's icon-only state is looked up and passed along. The Label case below
                    // replaces the label text alone.
                    tk_apply_button_content(handle, t.title, t.second, tk_button_is_icon_only(handle));
                },
                [&](const ButtonUpdate::Label& l) { vuro_xaml_button_set_label(handle, tk_c_text(l.title).c_str()); },
                [&](const ButtonUpdate::Enabled& e) { vuro_xaml_set_enabled(handle, e.enabled); },
                [&](const ButtonUpdate::Checked& c) { vuro_xaml_button_set_highlight(handle, c.checked); },
                [&](const ButtonUpdate::Style& s) { tk_apply_button_kind(handle, s.style, s.tint); },
            },
            button.value);
    });
}

// Writes program text into a field unless that would overwrite newer typing. A field without a
// node has no record to compare with and is written directly.
void write_field_text(VuroXamlHandle handle, const PiecePropUpdate::Text& write) {
    if (write.flag) return;  // the field itself reported this text
    const std::optional<PackedNode> node = tk_field_node(handle);
    if (node) {
        // The field's record follows its reports at once, while the program
        // hears them later: a record unlike what the program heard is a key
        // typed since, which a text computed from the older text would undo.
        const std::optional<std::string> held = tk_field_text_held(*node);
        // If the program heard "ab" and the field now holds "abc", a write of "AB" is dropped and
        // the "c" survives. The check needs both values: when either is absent, the write goes
        // through.
        if (write.heard && held && *held != *write.heard) return;
        // The record takes the new text and the writing mark goes up before the native setter, so
        // code that runs during that call already sees both. Storing afterwards would leave the
        // old text in the record meanwhile.
        tk_field_text_store(*node, write.text);
        tk_field_writing(*node, true);
    }
    vuro_xaml_text_field_set_text(handle, tk_c_text(write.text).c_str());
    // Clears the mark set above; an early return added between the two would leave the field
    // marked as being written.
    if (node) tk_field_writing(*node, false);
}

void update_text_field(VuroXamlHandle handle, const AnyBox& update) {
    when<PiecePropUpdate>(update, [&](const PiecePropUpdate& field) {
        std::visit(Overloaded{
                       [&](const PiecePropUpdate::Text& t) { write_field_text(handle, t); },
                       [&](const PiecePropUpdate::Enabled& e) { vuro_xaml_set_enabled(handle, e.enabled); },
                       [&](const PiecePropUpdate::Wide& w) { select_in_field(handle, w.low, w.high); },
                   },
                   field.value);
    });
    // This form of selection needs a node and the consent of tk_field_selectable, while the Wide
    // update above selects without asking.
    when<TextFieldSelection>(update, [&](const TextFieldSelection& selection) {
        const std::optional<PackedNode> node = tk_field_node(handle);
        if (!node || !tk_field_selectable(*node, selection)) return;
        select_in_field(handle, selection.low, selection.high);
    });
    when<TextInputOptions>(update, [&](const TextInputOptions& options) {
        vuro_xaml_field_set_input_kind(handle, options.input_flag, options.keyboard, 0);
    });
    when<TextUpdate>(update, [&](const TextUpdate& text) {
        // The update must hold the Text alternative, because std::get throws for any other.
        vuro_xaml_text_field_set_placeholder(handle, tk_c_text(std::get<TextUpdate::Text>(text.value).text).c_str());
    });
}

void update_progress(VuroXamlHandle handle, const AnyBox& update) {
    when<ProgressUpdate>(update, [&](const ProgressUpdate& progress) {
        std::visit(Overloaded{
                       [](const ProgressUpdate::Indeterminate&) {},
                       [&](const ProgressUpdate::Value& v) {
                           // Limits the value to 0..1 before scaling to thousandths: 0.375 gives
                           // 375, 1.7 gives 1000 and -2 gives 0. NaN also gives 0, since it fails
                           // the `> 0` comparison.
                           const double fraction = v.value > 0 ? std::min(v.value, 1.0) : 0.0;
                           vuro_xaml_progress_set_value(handle, tk_clamp_i32(fraction * 1000));
                       },
                       [&](const ProgressUpdate::Active& a) { vuro_xaml_progress_ring_set_active(handle, a.active); },
                   },
                   progress.value);
    });
}

// Changes the tint or the source. A named source is tried as vector markup, then as a file, then
// as a glyph, and the first that answers is used; a Dynamic source changes nothing here.
void update_image(VuroXamlHandle handle, const AnyBox& update) {
    when<ImageUpdate>(update, [&](const ImageUpdate& image) {
        std::visit(Overloaded{
                       [&](const ImageUpdate::NoTint&) { vuro_xaml_image_set_tint(handle, 0, 0); },
                       [&](const ImageUpdate::Tint& t) { vuro_xaml_image_set_tint(handle, tk_pack_color(t.color), 1); },
                       [&](const ImageUpdate::Source& s) {
                           std::visit(Overloaded{
                                          [&](const ImageSource::Named& named) {
                                              if (auto vector = tk_vector_markup(named.name)) {
                                                  vuro_xaml_image_set_vector(handle, vector->c_str());
                                                  return;
                                              }
                                              auto path = spec_image_path_resolve(named.name);
                                              // The update does not say whether the name is a symbol's: a file wins.
                                              const std::string_view glyph = tk_icon_glyph(named.name);
                                              if (!path && !glyph.empty()) {
                                                  vuro_xaml_image_set_glyph(handle, std::string(glyph).c_str());
                                                  return;
                                              }
                                              // Reached with a resolved file, or with a name that
                                              // matched nothing, in which case the URI is set to
                                              // empty text.
                                              vuro_xaml_image_set_uri(handle, path ? path->string().c_str() : "");
                                          },
                                          [&](const ImageSource::Shared& shared) {
                                              // Without data the element keeps the picture it has.
                                              if (!shared.data) return;
                                              vuro_xaml_image_set_bytes(handle, shared.data->data(),
                                                                        tk_clamp_i32(double(shared.data->size())));
                                          },
                                          [&](const ImageSource::Static& fixed) {
                                              vuro_xaml_image_set_data(handle,
                                                                       reinterpret_cast<std::uintptr_t>(fixed.image));
                                          },
                                          [](const ImageSource::Dynamic&) {},
                                      },
                                      s.source.value);
                       },
                   },
                   image.value);
    });
}

// Both show variants set the background before tk_cover_show makes the cover visible, so it does
// not appear with its previous fill. Keep leaves everything as it is.
void update_cover(VuroXamlHandle handle, const AnyBox& update) {
    when<CoverUpdate>(update, [&](const CoverUpdate& cover) {
        std::visit(Overloaded{
                       [&](const CoverUpdate::ShowPage&) {
                           vuro_xaml_set_page_background(handle);
                           tk_cover_show(handle);
                       },
                       [&](const CoverUpdate::ShowColor& c) {
                           vuro_xaml_container_set_background(handle, tk_pack_color(c.color));
                           tk_cover_show(handle);
                       },
                       [](const CoverUpdate::Keep&) {},
                       [&](const CoverUpdate::Hide&) { tk_cover_hide(handle); },
                   },
                   cover.value);
    });
}

}  // namespace

// Moves the cover into the main window's layer, lists it, sizes it, shows it and then reports the
// size. It may be called for a cover that is already up: the same steps run again.
void tk_cover_show(VuroXamlHandle cover) {
    VuroXamlHandle layer = vuro_xaml_window_layer(tk_main_window());
    vuro_xaml_reparent(cover, layer);
    // The layer handle is fetched for this one reparenting and given up at once; nothing below may
    // use it.
    vuro_xaml_destroy(layer);
    // A cover without a recorded node stands under APP_NODE, both in the layer list and for the
    // event.
    const PackedNode node = tk_cover_node(cover).value_or(APP_NODE);
    // Removing first means that showing a listed cover again renews its entry instead of adding a
    // second one.
    tk_layers_remove(cover);
    tk_layers_push(cover, node);
    double width = 0;
    double height = 0;
    vuro_xaml_window_metrics(tk_main_window(), &width, &height);
    // If either measure is not positive, both are replaced by the stored main size, so width and
    // height come from the same source.
    if (width <= 0 || height <= 0) std::tie(width, height) = tk_main_size();
    double y = 0;
    double layer_height = height;
    if (tk_layer_is_half(cover)) {
        // A half layer sits at the bottom edge. For a height of 801 the layer is 400 high and
        // starts at 401, so the two add up to 801 with no gap.
        layer_height = std::floor(height * 0.5);
        y = std::round(height - layer_height);
    }
    vuro_xaml_set_frame(cover, 0, tk_clamp_i32(y), tk_clamp_i32(width), tk_clamp_i32(layer_height));
    vuro_xaml_set_visible(cover, 1);
    // Sent last, when frame and visibility are already set. It carries the layer's own height,
    // half for a half layer, and not the window's.
    tk_emit_event(node, PieceEvent::Resized{width, layer_height});
}

// The event comes after the cover has been hidden and unlisted, so a handler finds it gone
// already. There is no test for whether it was showing: each call sends CoverClosed.
void tk_cover_hide(VuroXamlHandle cover) {
    vuro_xaml_set_visible(cover, 0);
    tk_layers_remove(cover);
    tk_emit_event(tk_cover_node(cover).value_or(APP_NODE), PieceEvent::CoverClosed{});
}

// Every case returns, so a built-in kind never reaches the renderer lookup, even when its update
// had a type the case ignores. Indexes 8, 9, 12, 14 and 17 have no case and fall through to it.
void tk_update_props(VuroXamlHandle handle, std::string_view kind, const AnyBox& update,
                     const std::optional<AnimationSpec>& animation) {
    switch (spec_kind_index(kind)) {
        case 0:  // container
            when<ContainerBackground>(update, [&](const ContainerBackground& container) {
                const auto [duration, easing] = tk_transition(animation);
                // A container whose background is absent animates to packed colour 0 and ignores
                // the colour field.
                const std::uint32_t packed = container.present != 0 ? tk_pack_color(container.color) : 0;
                vuro_xaml_container_animate_background(handle, packed, duration, easing);
            });
            return;
        case 1: update_label(handle, update); return;
        case 2: update_button(handle, update); return;
        case 3:  // toggle
            when<FlagUpdate>(update, [&](const FlagUpdate& flag) {
                // `which` picks the property and `value` is its new state: enabled if `which` is
                // set, otherwise on or off.
                if (flag.which) {
                    vuro_xaml_set_enabled(handle, flag.value);
                } else {
                    vuro_xaml_toggle_set_on(handle, flag.value);
                }
            });
            return;
        case 4:  // slider
            when<SliderUpdate>(update, [&](const SliderUpdate& slider) {
                // Only one of the two fields counts per update, so an enabled change leaves the
                // slider's value alone.
                if (slider.is_enabled) {
                    vuro_xaml_set_enabled(handle, slider.enabled);
                } else {
                    vuro_xaml_slider_set_value(handle, slider.value);
                }
            });
            return;
        case 5: update_text_field(handle, update); return;
        case 6: tk_text_area_update(handle, update); return;
        case 7: tk_picker_update(handle, update); return;
        case 10: update_image(handle, update); return;
        case 11: update_progress(handle, update); return;
        case 13:  // nav: the tab strip, header texts, the page shown, page order and the back property; the rest is the tree's
            when<NavPartVisible>(update, [&](const NavPartVisible& part) {
                vuro_xaml_nav_set_tab_strip_visible(handle, part.visible ? 1 : 0);
            });
            when<NavNodeUpdate>(update, [&](const NavNodeUpdate& nav) {
                const auto set_header = [&](const std::string& text) {
                    // The title is stored in the record first, where tk_nav_show_top reads it
                    // again later. A view without a record gets no native header change either.
                    if (auto view = tk_nav_set_title(handle, text))
                        vuro_xaml_nav_set_header(*view, tk_c_text(text).c_str());
                };
                std::visit(Overloaded{
                               [&](const NavNodeUpdate::Header& header) { set_header(header.title); },
                               [&](const NavNodeUpdate::Title& title) { set_header(title.text); },
                               [&](const NavNodeUpdate::ShowPage& page) {
                                   // The cap keeps a huge index positive. Cast directly, 2^64-1
                                   // would become -1 and select the first page; capped, it is
                                   // later clamped to the last page of a view that is not stacked.
                                   tk_nav_show_page(handle, static_cast<std::int64_t>(
                                                                std::min<std::uint64_t>(page.index, INT64_MAX)));
                               },
                               [&](const NavNodeUpdate::PageOrder& order) {
                                   // This changes the record's order only; no page is shown or
                                   // hidden until a later call applies visibility.
                                   tk_nav_reorder_pages(handle, {order.indexes.begin(), order.indexes.end()});
                               },
                               [&](const NavNodeUpdate::GateShown& gate) {
                                   vuro_xaml_nav_set_back_enabled(handle, gate.shown ? 1 : 0);
                               },
                               [](const auto&) {},
                           },
                           nav.value);
            });
            return;
        case 15:  // nav menu: a new item list, or a selection alone
            when<NativeNavMenu>(update, [&](const NativeNavMenu& items) { tk_nav_menu_set_items(handle, items); });
            // The column form is first converted to the item list that the native form above
            // already carries, and both end in the same setter.
            when<NavMenuItemsUpdate>(update, [&](const NavMenuItemsUpdate& items) {
                tk_nav_menu_set_items(handle, tk_nav_menu_items(items.columns, items.ids, items.selected_index));
            });
            when<NavMenuUpdate>(update, [&](const NavMenuUpdate& menu) {
                // Select is the one alternative acted on here; others leave the menu unchanged.
                if (const auto* select = std::get_if<NavMenuUpdate::Select>(&menu.value)) {
                    tk_nav_menu_select(handle, select->index);
                }
            });
            return;
        case 16:
            when<ListCommand>(update, [&](const ListCommand& command) { tk_list_command(handle, command); });
            return;
        case 18:
            when<TreeCommand>(update, [&](const TreeCommand& command) { tk_tree_command(handle, command); });
            return;
        case 19: update_cover(handle, update); return;
        default: break;
    }
    // A kind with no registered renderer, or a renderer without an update function, ignores the
    // update silently.
    if (auto renderer = tk_renderer_find(kind); renderer && renderer->update) renderer->update(handle, update);
}

}  // namespace vuro
