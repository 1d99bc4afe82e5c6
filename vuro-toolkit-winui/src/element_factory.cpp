/*
 * Builds the native element for a piece kind and registers it in the toolkit tables that later
 * updates and events use. The kind text becomes an index, build reads the props record that fits
 * it, and a helper creates the control with its node and callbacks. Kinds without a case here go
 * to registered renderers, and a placeholder stands for whatever could not be made. Navigation
 * depends on creation order: a navigation view leaves itself pending, and the next menu, list or
 * tree becomes its pane content. The menu functions at the end serve both creation and later
 * changes.
 */
#include "vuro/toolkit/element_factory.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/nav_records.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/spec/assets.hpp"
#include "vuro/spec/piece_kind.hpp"
#include "vuro/spec/placeholder.hpp"
#include "vuro/toolkit/button_kind.hpp"
#include "vuro/toolkit/column_conversions.hpp"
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
#include "vuro/toolkit/tree_binding.hpp"
#include "vuro/toolkit/tree_native.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {
namespace {

// The numbers must match those of spec_kind_index, because tk_create_element passes its result
// straight to the switch in build.
enum Kind : std::uint8_t {
    Container = 0,
    Label,
    Button,
    Toggle,
    Slider,
    TextField,
    TextArea,
    Picker,
    Divider,
    Scroll,
    Image,
    Progress,
    Canvas,
    Nav,
    NavPage,
    NavMenu,
    List,
    ListCell,
    Tree,
    Cover,
    Inspector,
    InspectorPane,
};

// ListCell has a number but no case in build, so it is left to renderers like the kinds past the
// end of the list.
bool factory_builds(std::uint8_t index) { return index <= InspectorPane && index != ListCell; }

// Props of another type are no failure here: the result is a plain container.
VuroXamlHandle make_container(const AnyBox& props) {
    VuroXamlHandle handle = vuro_xaml_container_new();
    const auto* container = props.get<ContainerProps>();
    if (!container) return handle;
    // The card call takes the radius itself, even when it is 0.
    if (container->style == ContainerStyle::Card) vuro_xaml_container_set_card(handle, container->corner_radius);
    if (container->style == ContainerStyle::PageBackground) vuro_xaml_set_page_background(handle);
    if (container->has_background != 0)
        vuro_xaml_container_set_background(handle, tk_pack_color(container->background));
    // A card already rounds its corners.
    if (container->corner_radius > 0 && container->style != ContainerStyle::Card) {
        vuro_xaml_container_set_corner(handle, container->corner_radius);
    }
    return handle;
}

std::optional<VuroXamlHandle> make_label(const AnyBox& props, PackedNode node) {
    const auto* label = props.get<LabelProps>();
    if (!label) return std::nullopt;
    VuroXamlHandle handle = vuro_xaml_label_new(tk_c_text(label->text).c_str(), label->wrap != 0 ? 1 : 0);
    tk_apply_label_style(handle, label->style);
    // The alignment is fixed for the layout direction at this moment; a later change of direction
    // does not pass through here.
    vuro_xaml_label_set_alignment(handle, tk_label_alignment(label->alignment, app_is_rtl()));
    if (label->secondary != 0) vuro_xaml_label_set_theme_style(handle);
    if (label->text_direction != 0) vuro_xaml_label_set_text_direction(handle, label->text_direction);
    if (label->max_lines != 0) vuro_xaml_label_set_max_lines(handle, label->max_lines);
    if (label->color) vuro_xaml_label_set_color(handle, tk_pack_color(*label->color));
    tk_label_insert(handle, node);
    // The label is entered in its table before the runs are set, since both work on the same
    // handle and node.
    if (label->runs) tk_label_set_runs(handle, node, label->text, label->runs);
    return handle;
}

std::optional<VuroXamlHandle> make_button(const AnyBox& props, PackedNode node) {
    const auto* button = props.get<ButtonProps>();
    if (!button) return std::nullopt;
    VuroXamlHandle handle = vuro_xaml_button_new(tk_c_text(button->title).c_str(), node, &tk_on_button_click);
    vuro_xaml_enable_focus(handle, node, &tk_on_focus);
    vuro_xaml_set_enabled(handle, button->enabled);
    vuro_xaml_button_set_highlight(handle, button->checked);
    // Style 0 maps to the default kind, so a new button needs no call for it.
    if (button->style != 0) tk_apply_button_kind(handle, button->style, button->tint);
    // Recorded even when there is no icon yet, so the choice is not lost if one is set later.
    tk_button_icon_only_set(handle, button->icon_only != 0);
    // Without an icon the title given at creation is enough. With one, the whole content is set
    // again, title included.
    if (button->icon) tk_apply_button_content(handle, button->title, button->icon, button->icon_only != 0);
    return handle;
}

std::optional<VuroXamlHandle> make_text_field(const AnyBox& props, PackedNode node) {
    const auto* field = props.get<TextFieldProps>();
    if (!field) return std::nullopt;
    // Every field re-installs the key callback, so it is in place whichever field came first.
    vuro_xaml_set_key_callback(&tk_on_key);
    VuroXamlHandle handle = vuro_xaml_text_field_new(tk_c_text(field->text).c_str(),
                                                     tk_c_text(field->placeholder).c_str(), node, &tk_on_field_text);
    vuro_xaml_enable_focus(handle, node, &tk_on_focus);
    vuro_xaml_set_enabled(handle, field->enabled);
    tk_field_insert(handle, node);
    // The text just given to the control is also kept under its node, so the two start out equal.
    tk_field_text_store(node, field->text);
    return handle;
}

// For a named image the forms are tried in order: vector file, font glyph for symbols, icon
// painted in one of the special modes, then image file. The order decides which form wins when a
// name has several. A dynamic source starts as an empty image.
VuroXamlHandle make_image(const ImageProps& image) {
    const std::int32_t fit = image.fit;
    const std::int32_t paint_mode = image_paint_mode(image);
    return std::visit(
        Overloaded{
            [&](const ImageSource::Named& named) {
                if (auto vector = tk_vector_markup(named.name)) {
                    return vuro_xaml_vector_icon_new(vector->c_str(), fit, tk_pack_optional_color(image.tint),
                                                     paint_mode);
                }
                // Symbols without a vector file of their own are drawn from the icon font.
                if (const std::string_view glyph = tk_icon_glyph(named.name); image.symbol != 0 && !glyph.empty()) {
                    return vuro_xaml_glyph_image_new(std::string(glyph).c_str(), fit,
                                                     tk_pack_optional_color(image.tint), paint_mode);
                }
                // A plain image takes no tint or paint mode, so a painted one needs the icon
                // element, which is given the name and not the resolved path.
                if (paint_mode != 0) {
                    return vuro_xaml_icon_new(tk_c_text(named.name).c_str(), fit, tk_pack_optional_color(image.tint),
                                              paint_mode);
                }
                auto path = spec_image_path_resolve(named.name);
                // A name that cannot be resolved still gives an element, with an empty address,
                // and so keeps its place in the layout.
                return vuro_xaml_image_new_from_uri(path ? path->string().c_str() : "", fit);
            },
            [&](const ImageSource::Shared& shared) {
                const std::string empty;
                // A null data pointer is treated as an image of zero bytes.
                const std::string& data = shared.data ? *shared.data : empty;
                return vuro_xaml_image_new_from_bytes(data.data(), tk_clamp_i32(static_cast<double>(data.size())), fit);
            },
            [&](const ImageSource::Static& fixed) {
                // Hands over the address of the static image, not its bytes, so the object must
                // outlive its use by the element.
                return vuro_xaml_image_new_from_data(reinterpret_cast<std::uintptr_t>(fixed.image), fit);
            },
            [&](const ImageSource::Dynamic&) { return vuro_xaml_image_new_from_uri("", fit); },
        },
        image.source.value);
}

VuroXamlHandle make_cover(const AnyBox& props, PackedNode node) {
    VuroXamlHandle handle = vuro_xaml_container_new();
    vuro_xaml_set_visible(handle, 0);  // covers start hidden
    // Registered before the props are read, so a cover without fitting props can be found by its
    // node too.
    tk_cover_insert(handle, node);
    const auto* cover = props.get<CoverProps>();
    if (!cover) {
        spec_warn_missing_renderer("vuro.cover", "xaml");
        return handle;
    }
    // The early return matters: a half-height cover neither holds the keyboard nor gets the Escape
    // handler set below.
    if (cover->half_height) {
        tk_layer_mark_half(handle);  // a sheet is dismissed by its own piece, not by Escape
        return handle;
    }
    // In front of the whole window, nothing behind it is for the keyboard,
    // so Escape is the way out of any such cover, as it is out of a sheet.
    vuro_xaml_cover_hold_keyboard(handle);
    vuro_xaml_cover_escape(handle, node, &tk_on_cover_escape);
    // A screen reader meets a sheet as a dialog, as it would a dialog window.
    if (cover->sheet) vuro_xaml_cover_read_as_dialog(handle);
    return handle;
}

VuroXamlHandle make_inspector(const AnyBox& props, PackedNode node) {
    InspectorProps inspector;
    // Works on a copy of the props, so missing ones simply leave the defaults of the record.
    if (const auto* given = props.get<InspectorProps>()) inspector = *given;
    VuroXamlHandle content = nullptr;
    VuroXamlHandle pane = nullptr;
    // The native call fills content and pane, so the table entry can be made only after it.
    VuroXamlHandle handle = vuro_xaml_inspector_new(node, inspector.width, inspector.open, inspector.leading,
                                                    &tk_on_inspector_size, &content, &pane);
    tk_inspector_insert(handle, content, pane, node);
    return handle;
}

// There are three outcomes: a native view with its own props, a native stack for a navigation
// piece in mode 1, or a plain container for a piece in another mode. The plain container gets no
// record and is never pending. Other props give nothing.
std::optional<VuroXamlHandle> make_nav(const AnyBox& props, PackedNode node) {
    NativeNavProps nav;
    if (const auto* own = props.get<NativeNavProps>()) {
        nav = *own;
    } else if (const auto* piece = props.get<NavNodeProps>()) {
        // A split or tab arrangement places its columns with the pieces' own
        // layout; a stack is the native view showing its top page.
        if (piece->effective_mode != 1) return vuro_xaml_container_new();
        nav.style = 1;
        nav.stacked = 1;
    } else {
        return std::nullopt;
    }
    VuroXamlHandle content = nullptr;
    // Kept in a local so that the pointer passed below stays valid during the call; without tabs
    // it is an empty text.
    const std::string add_label = nav.tabs ? tk_c_text(nav.tabs->add_label) : std::string();
    VuroXamlHandle handle = vuro_xaml_nav_new(node, &tk_on_nav_selection, &tk_on_nav_content_size, &tk_on_nav_back,
                                              &content, nav.style == 1, nav.right_to_left, nav.tabs.has_value(),
                                              nav.tabs ? nav.tabs->add_button : 0, add_label.c_str(), &tk_on_nav_item);
    // Just styles 2 and 3 choose a pane mode here; other styles keep the one the view was created
    // with.
    if (nav.style == 2 || nav.style == 3) vuro_xaml_nav_set_pane_mode(handle, nav.style);
    NavRecord record;
    record.node = node;
    record.content_token = handle;
    record.stacked = nav.stacked != 0;
    record.paged = nav.paged != 0;
    record.content_host = content;
    tk_nav_insert(handle, std::move(record));
    // The next navigation menu, list or tree created on this thread takes this handle. The view
    // must therefore be created before its pane content, with no unrelated list or tree in
    // between. Style 1 has no pane to fill and must not wait for one.
    if (nav.style != 1) tk_pending_host_nav_set(handle);
    return handle;
}

// A value must not cut its column: separators become spaces, NUL goes.
std::string nav_value(std::string_view text) {
    std::string value = tk_c_text(text);
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\n' || c == '\x1f' || c == '\r'; }, ' ');
    return value;
}

// Decimal packed ARGB, "0" without a colour.
std::string packed_text(const std::optional<Color>& color) {
    return color ? std::to_string(tk_pack_color(*color)) : std::string("0");
}

// Item columns cut at line feeds, one value per item.
std::string nav_column(const NativeNavMenu& menu, auto field) {
    std::string joined;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        // The separator depends on the index and not on what is already joined, so an empty first
        // value still keeps its line.
        if (i > 0) joined += '\n';
        joined += nav_value(field(menu.items[i]));
    }
    return joined;
}

std::optional<VuroXamlHandle> make_nav_menu(const AnyBox& props, PackedNode node) {
    std::optional<NativeNavMenu> converted;
    if (const auto* piece = props.get<NavMenuItemsProps>())
        converted = tk_nav_menu_items(piece->columns, piece->ids, piece->selected_index);
    // The pointer refers either to the local conversion or into the props box, and both live until
    // the function returns.
    const NativeNavMenu* menu = converted ? &*converted : props.get<NativeNavMenu>();
    if (!menu) return std::nullopt;
    // Taking the handle also clears it, so a second menu becomes a list of its own instead of
    // filling the same view.
    if (auto host = tk_pending_host_nav_take()) {
        VuroXamlHandle placeholder = vuro_xaml_container_new();
        // Must come before the items are set: tk_nav_menu_set_items looks up this link to decide
        // between the navigation view and a plain list.
        tk_navmenu_host_insert(placeholder, *host);
        tk_nav_menu_set_items(placeholder, *menu);
        // -1 stands for no selection, here and in the other native selection calls.
        tk_nav_attach_menu(*host, node, menu->selected_index ? tk_clamp_i32(*menu->selected_index) : -1);
        return placeholder;
    }
    VuroXamlHandle list = vuro_xaml_navlist_new(node, &tk_on_index_selected, app_is_rtl() ? 1 : 0);
    // No host is linked to this handle, so the items take the plain list route.
    tk_nav_menu_set_items(list, *menu);
    return list;
}

// A list or tree made while a navigation view waits for content becomes that view's pane content.
VuroXamlHandle place_in_pending_nav(VuroXamlHandle element) {
    if (auto host = tk_pending_host_nav_take()) {
        tk_nav_managed_insert(element);
        // The element is still returned to the caller; the table entry just above marks it as
        // placed by the navigation view.
        vuro_xaml_nav_attach(*host, element);
    }
    return element;
}

VuroXamlHandle make_tree(const TreeProps& tree, PackedNode node) {
    VuroXamlHandle handle =
        vuro_xaml_tree_new(node, tree.row_height.value_or(36), tree.indent.value_or(16), tree.selectable, tree.multiple,
                           &tk_on_tree_expansion, &tk_on_tree_selection, &tk_tree_on_layout);
    tree_binding_register(handle, node);
    return handle;
}

// The element of a kind the factory builds, none when its props do not fit.
std::optional<VuroXamlHandle> build(std::uint8_t kind, const AnyBox& props, PackedNode node) {
    // In the cases written out here the props are checked before a native element is made, so an
    // empty result leaves nothing behind to destroy.
    switch (kind) {
        case Container: return make_container(props);
        case Label: return make_label(props, node);
        case Button: return make_button(props, node);
        case Toggle: {
            const auto* toggle = props.get<ToggleProps>();
            if (!toggle) return std::nullopt;
            VuroXamlHandle handle = vuro_xaml_toggle_new(toggle->on, node, &tk_on_toggle);
            vuro_xaml_enable_focus(handle, node, &tk_on_focus);
            vuro_xaml_set_enabled(handle, toggle->enabled);
            return handle;
        }
        case Slider: {
            const auto* slider = props.get<SliderProps>();
            if (!slider) return std::nullopt;
            VuroXamlHandle handle = vuro_xaml_slider_new(slider->value, slider->minimum, slider->maximum,
                                                         tk_slider_step(slider->step, slider->minimum, slider->maximum),
                                                         node, &tk_on_slider);
            vuro_xaml_enable_focus(handle, node, &tk_on_focus);
            vuro_xaml_set_enabled(handle, slider->enabled);
            return handle;
        }
        case TextField: return make_text_field(props, node);
        case TextArea: return tk_text_area_create(props, node);
        case Picker: return tk_picker_create(props, node);
        case Divider: {
            // The divider piece sends its axis as a bare byte (1: vertical).
            if (const auto* axis = props.get<std::uint8_t>()) return vuro_xaml_divider_new(*axis == 1 ? 1 : 0);
            const auto* divider = props.get<DividerProps>();
            // Still gives a divider, with 0 for its axis, after the warning.
            if (!divider) spec_warn_missing_renderer("vuro.divider", "xaml");
            return vuro_xaml_divider_new(divider ? divider->vertical : 0);
        }
        case Scroll: {
            // The scroll pieces send their axis as a bare byte (1: horizontal).
            const auto* axis = props.get<std::uint8_t>();
            const auto* scroll = props.get<ScrollProps>();
            // A bare byte wins over the full record, and with neither the axis is 0. Values other
            // than 1 count as not horizontal.
            const std::uint8_t horizontal = axis ? *axis : scroll ? scroll->axis : 0;
            VuroXamlHandle content = nullptr;
            VuroXamlHandle handle = vuro_xaml_scroll_new(&content, horizontal == 1 ? 1 : 0);
            // The native call returns two elements, the scroller and its inner content; the table
            // links them so that children can go into the content.
            tk_scroll_host_insert(handle, content);
            return handle;
        }
        case Image: {
            const auto* image = props.get<ImageProps>();
            if (!image) return std::nullopt;
            return make_image(*image);
        }
        case Progress: {
            const auto* progress = props.get<ProgressProps>();
            if (!progress) return std::nullopt;
            // The value is present here because tk_create_element has already turned progress
            // without one into a ring; calling build directly would need the same check. NaN is
            // replaced first because std::clamp would let it through.
            const double value = std::clamp(std::isnan(*progress->value) ? 0.0 : *progress->value, 0.0, 1.0);
            // The native bar counts in thousandths: 0.25 becomes 250.
            return vuro_xaml_progress_new(1, tk_clamp_i32(value * 1000));
        }
        case Canvas: {
            // A canvas needs no props at creation.
            VuroXamlHandle handle =
                vuro_xaml_canvas_new(node, &tk_on_canvas_key_query, &tk_on_canvas_text_query, &tk_on_canvas_input);
            vuro_xaml_enable_focus(handle, node, &tk_on_focus);
            tk_canvas_insert(handle);
            return handle;
        }
        case Nav: return make_nav(props, node);
        case NavPage: {
            VuroXamlHandle page = vuro_xaml_container_new();
            tk_nav_page_insert(page, node);
            return page;
        }
        case NavMenu: return make_nav_menu(props, node);
        case List: {
            // The list piece sends its own record; other callers hand the binding's directly.
            if (const auto* piece = props.get<ListProps>())
                return place_in_pending_nav(tk_list_create(node, tk_list_binding_props(*piece)));
            const auto* list = props.get<ListBindingProps>();
            if (!list) return std::nullopt;
            return place_in_pending_nav(tk_list_create(node, *list));
        }
        case Tree: {
            const auto* tree = props.get<TreeProps>();
            if (!tree) return std::nullopt;
            return place_in_pending_nav(make_tree(*tree, node));
        }
        case Cover: return make_cover(props, node);
        case Inspector: return make_inspector(props, node);
        case InspectorPane: {
            const auto* pane = props.get<InspectorPaneProps>();
            VuroXamlHandle handle = vuro_xaml_container_new();
            // Without fitting props the slot is registered as 0, just like one whose second value
            // is 0.
            tk_pane_slot_insert(handle, node, pane ? pane->second : 0);
            return handle;
        }
        // Also reached by ListCell, which then goes to the renderers.
        default: return std::nullopt;
    }
}

}  // namespace

NativeNavMenu tk_nav_menu_items(const NavMenuColumns& columns, const std::vector<std::string>& ids,
                                std::optional<std::uint32_t> selected_index) {
    // The titles decide the number of items, and other columns may be shorter: with three titles
    // and two ids, the third item has an empty id. Surplus entries in the other columns are
    // ignored.
    NativeNavMenu menu;
    menu.selected_index = selected_index;
    for (std::size_t i = 0; i < columns.titles.size(); ++i) {
        NativeNavMenu::Item item;
        item.title = columns.titles[i];
        if (i < ids.size()) item.id = ids[i];
        if (i < columns.section_titles.size() && columns.section_titles[i]) item.header = *columns.section_titles[i];
        if (i < columns.symbols.size()) item.image = columns.symbols[i];
        if (i < columns.symbol_colors.size()) item.image_color = columns.symbol_colors[i];
        if (i < columns.accessory_symbols.size()) item.accessory = columns.accessory_symbols[i];
        if (i < columns.accessory_colors.size()) item.accessory_color = columns.accessory_colors[i];
        menu.items.push_back(std::move(item));
    }
    return menu;
}

// Replaces all items and the selection of a menu. A placeholder linked to a navigation view
// forwards everything to that view; any other handle is treated as a native list, which takes
// titles and headers but no symbols, colours or ids.
void tk_nav_menu_set_items(VuroXamlHandle menu, const NativeNavMenu& items) {
    const std::int32_t selected = items.selected_index ? tk_clamp_i32(*items.selected_index) : -1;
    const std::string titles = nav_column(items, [](const auto& item) { return item.title; });
    const std::string headers = nav_column(items, [](const auto& item) { return item.header; });
    if (auto host = tk_navmenu_host(menu)) {
        std::string ids;
        std::string tab_titles;
        std::vector<std::optional<std::string>> leading;
        std::vector<std::optional<std::string>> trailing;
        // Tab titles and ids are joined with \x1f here, whereas the item columns use line feeds.
        // The native calls expect different separators, so the two title texts cannot be shared.
        for (std::size_t i = 0; i < items.items.size(); ++i) {
            if (i > 0) {
                ids += '\x1f';
                tab_titles += '\x1f';
            }
            ids += nav_value(items.items[i].id);
            tab_titles += nav_value(items.items[i].title);
            leading.push_back(items.items[i].image);
            trailing.push_back(items.items[i].accessory);
        }
        // Each symbol goes both as an image file and as a vector icon; the view prefers the vector.
        const std::string leading_images = tk_join_texts(tk_image_paths(leading), "\n");
        const std::string leading_vectors = tk_join_texts(tk_markup_column_values(leading), "\n");
        const std::string leading_colors =
            nav_column(items, [](const auto& item) { return packed_text(item.image_color); });
        const std::string trailing_images = tk_join_texts(tk_image_paths(trailing), "\n");
        const std::string trailing_vectors = tk_join_texts(tk_markup_column_values(trailing), "\n");
        const std::string trailing_colors =
            nav_column(items, [](const auto& item) { return packed_text(item.accessory_color); });
        vuro_xaml_nav_set_tabs(*host, tab_titles.c_str(), ids.c_str());
        vuro_xaml_nav_set_items(*host, titles.c_str(), leading_images.c_str(), leading_vectors.c_str(),
                                leading_colors.c_str(), trailing_images.c_str(), trailing_vectors.c_str(),
                                trailing_colors.c_str(), headers.c_str());
        // The selection follows the items because it is an index into them. It is then noted in
        // the toolkit's own record as well, to keep the two in step.
        vuro_xaml_nav_set_selected(*host, selected);
        tk_nav_set_selected(*host, selected);
        return;
    }
    std::size_t header_count = 0;
    // Headers take up no item index, so their number is counted apart from the items and stored
    // next to it.
    for (const auto& item : items.items) header_count += item.header.empty() ? 0 : 1;
    vuro_xaml_navlist_set_items(menu, titles.c_str(), headers.c_str());
    vuro_xaml_navlist_set_selected(menu, selected);
    tk_navlist_insert(menu, items.items.size(), header_count);
}

// Moves the selection without sending the items again, along the same two routes as
// tk_nav_menu_set_items.
void tk_nav_menu_select(VuroXamlHandle menu, std::optional<std::uint32_t> index) {
    const std::int32_t selected = index ? tk_clamp_i32(*index) : -1;
    if (auto host = tk_navmenu_host(menu)) {
        vuro_xaml_nav_set_selected(*host, selected);
        tk_nav_set_selected(*host, selected);
    } else {
        vuro_xaml_navlist_set_selected(menu, selected);
    }
}

// Gives 0 for left, 1 for centre and 2 for right. Leading (0) is 0 from left to right and 2 from
// right to left; trailing (2) is the reverse: 2, then 0. Unknown values count as leading.
std::int32_t tk_label_alignment(std::uint8_t alignment, bool right_to_left) {
    if (alignment == 1) return 1;
    const bool leading = alignment != 2;
    return leading == right_to_left ? 2 : 0;
}

// Without a step the range is cut into 1000 parts: 0 to 100 gives 0.1. An empty range gives 0,
// which like a negative step is raised to 1e-9. NaN needs its own test because it compares false
// with any limit.
double tk_slider_step(std::optional<double> step, double minimum, double maximum) {
    const double chosen = step.value_or((maximum - minimum) / 1000);
    return chosen < 1e-9 || std::isnan(chosen) ? 1e-9 : chosen;
}

void tk_apply_label_style(VuroXamlHandle label, const LabelStyle& style) {
    const NativeLabelFont font = tk_label_font(style);
    vuro_xaml_label_set_font(label, font.size, font.weight, style.italic, style.second_style);
    // A family name takes effect for text style 12 alone; other styles keep the font set just
    // above.
    if (style.text_style == 12 && !style.font_family.empty()) {
        vuro_xaml_label_set_font_family(label, tk_c_text(tk_native_font_family(style.font_family)).c_str());
    }
}

// Creates the element in a fixed order: progress ring, built-in kind, registered renderer,
// placeholder. The caller thus gets an element to place even for an unknown kind or unfit props.
VuroXamlHandle tk_create_element(std::string_view kind, const AnyBox& props, PackedNode node) {
    const std::uint8_t index = spec_kind_index(kind);
    // Indeterminate progress is a ring, which never reports Loaded.
    if (index == Progress) {
        const auto* progress = props.get<ProgressProps>();
        // Returns before the loaded callback is attached, so nothing may wait for that event from
        // a ring.
        if (progress && !progress->value) return vuro_xaml_progress_ring_new(progress->large, progress->active);
    }
    std::optional<VuroXamlHandle> handle = build(index, props, node);
    if (!handle) {
        // Renderers are asked just for kinds without a case in build. A built-in kind with unfit
        // props goes straight to the placeholder, so a renderer cannot take it over.
        if (!factory_builds(index)) {
            if (auto renderer = tk_renderer_find(kind); renderer && renderer->create) {
                // The renderer's element is returned as it is, without the loaded callback that
                // built-in elements get below.
                return renderer->create(props, node);
            }
        }
        return tk_placeholder_element(kind);
    }
    vuro_xaml_on_control_loaded(*handle, node, &tk_on_control_loaded);
    return *handle;
}

}  // namespace vuro
