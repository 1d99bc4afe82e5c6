// The toolkit's per-thread record of native facts that the node tree does
// not hold: which element belongs to which node (for the kinds whose
// callbacks need the way back), the window layers in the order shown, the
// installed event sink, the text last known to be in each field, the loaded
// nodes awaiting their layout flush and the button menu providers.
//
// Only the user-interface thread touches it. Each table sits behind its own
// cell, every operation borrows only the cells it names for its own duration
// and none calls program or native code while holding one, so a native
// callback raised by a native call made here cannot meet a held cell.
// Reaching the state while the thread is being torn down stops.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/backend/events.hpp"
#include "vuro/core/context_menu.hpp"
#include "vuro/core/text_field_selection.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// Node ids are packed (generation high, index low), the value handed to the
// native layer as an element's context.
using PackedNode = std::uint64_t;

// Events that belong to no node.
inline constexpr PackedNode APP_NODE = ~std::uint64_t{0};

struct MenuProviderEntry {
    VuroXamlHandle handle = nullptr;
    SharedMenuProvider provider;
};

struct WindowLayer {
    VuroXamlHandle handle = nullptr;
    PackedNode node = 0;
};

// Event sink and loaded nodes.
void tk_set_event_sink(NativeEventSink sink);
std::optional<NativeEventSink> tk_event_sink();
// True when the set was empty before, i.e. the caller must post the flush.
bool tk_loaded_add(PackedNode node);
// The whole set, ascending, leaving it empty.
std::vector<PackedNode> tk_loaded_take();

// Window layers, in the order shown.
void tk_layers_push(VuroXamlHandle handle, PackedNode node);
// Removes every entry with that handle, keeping the order of the others.
void tk_layers_remove(VuroXamlHandle handle);
std::vector<WindowLayer> tk_layers();
bool tk_layer_mark_half(VuroXamlHandle handle);
bool tk_layer_is_half(VuroXamlHandle handle);

void tk_main_size_set(double width, double height);
std::pair<double, double> tk_main_size();

// Element-to-node tables.
void tk_label_insert(VuroXamlHandle handle, PackedNode node);
std::optional<PackedNode> tk_label_node(VuroXamlHandle handle);
void tk_field_insert(VuroXamlHandle handle, PackedNode node);
std::optional<PackedNode> tk_field_node(VuroXamlHandle handle);
void tk_cover_insert(VuroXamlHandle handle, PackedNode node);
std::optional<PackedNode> tk_cover_node(VuroXamlHandle handle);
void tk_scroll_host_insert(VuroXamlHandle scroll, VuroXamlHandle content_host);
std::optional<VuroXamlHandle> tk_scroll_host(VuroXamlHandle scroll);
void tk_canvas_insert(VuroXamlHandle handle);
bool tk_is_canvas(VuroXamlHandle handle);
void tk_gesture_code_add(VuroXamlHandle handle, std::int32_t code);
std::vector<std::int32_t> tk_gesture_codes(VuroXamlHandle handle);
// The caller mirrors the flag with vuro_xaml_track_element.
void tk_track_set(VuroXamlHandle handle, bool on);
bool tk_is_tracked(VuroXamlHandle handle);
// Title updates do not carry the icon-only flag, so the button's creation
// flag is kept here for them.
void tk_button_icon_only_set(VuroXamlHandle handle, bool on);
bool tk_button_is_icon_only(VuroXamlHandle handle);
// A callback kept for an element until the element is released.
using ElementCallback = SharedFn<void()>;
void tk_set_element_callback(VuroXamlHandle handle, ElementCallback callback);
std::optional<ElementCallback> tk_element_callback(VuroXamlHandle handle);
// Forgets every table entry of a destroyed element.
void tk_element_forget(VuroXamlHandle handle);

// Field texts: the text the native field holds, as the program last put
// it in or the field last reported it.
void tk_field_text_store(PackedNode node, std::string text);
// True when `text` equals the stored text; otherwise stores it. Outside the
// program's own write it is a key, even one that left the text as it was
// (typed over the same selected character), which the program never hears.
bool tk_field_text_changed(PackedNode node, std::string_view text);
std::optional<std::string> tk_field_text_held(PackedNode node);
// Whether a selection may go in: the field holds the text it was computed
// for, and a range short of the whole text also needs that text as the
// program last wrote it, with no key since. Keys can arrive at the same text
// again (the user types out a completed rest), with the caret where the
// range was not computed for; the whole text is one range wherever they
// left the caret.
bool tk_field_selectable(PackedNode node, const TextFieldSelection& selection);
// Brackets the program's own write, whose report is no key.
void tk_field_writing(PackedNode node, bool writing);

// Button menu providers.
std::optional<MenuProviderEntry> tk_menu_provider(PackedNode node);
// Whether the node's entry still names `handle`; asked after the provider ran.
bool tk_menu_provider_unchanged(PackedNode node, VuroXamlHandle handle);
// The previous entry, for the caller to release outside the cell.
std::optional<MenuProviderEntry> tk_menu_provider_set(PackedNode node, VuroXamlHandle handle,
                                                      SharedMenuProvider provider);
std::optional<MenuProviderEntry> tk_menu_provider_remove(PackedNode node);

// Two-pane inspectors: each pane's host, and which pane node fills each slot.
void tk_inspector_insert(VuroXamlHandle inspector, VuroXamlHandle first_host, VuroXamlHandle second_host,
                         PackedNode node);
// A pane element created for `node`, destined for slot 0 or 1.
void tk_pane_slot_insert(VuroXamlHandle pane, PackedNode node, std::uint8_t slot);
// Places a pane child into the host of its slot (vuro_xaml_add_child) and
// records its node; false when the child is not a pane of this inspector.
bool tk_pane_add(VuroXamlHandle inspector, VuroXamlHandle child);
// The pane host holding the child, for removing it.
std::optional<VuroXamlHandle> tk_pane_host(VuroXamlHandle inspector, VuroXamlHandle child);
// The node of a pane element.
std::optional<PackedNode> tk_pane_slot_node(VuroXamlHandle pane);
// Pane 1 is the second slot, any other value the first.
std::optional<PackedNode> tk_pane_node(PackedNode inspector, std::int32_t pane);

// What the image cache knows of an image put into it.
struct ImageInfo {
    double width = 0;
    double height = 0;
    double scale = 1.0;
    std::uint8_t format = 255;  // 0 PNG, 1 JPEG, 2 WebP, 3 GIF, 4 BMP, 5 TIFF, 6 HEIF, 255 unknown
    bool may_be_transparent = true;
};
// Records the image; transparency is assumed unless the format is JPEG or BMP.
void tk_image_info_set(std::uint64_t image_id, double width, double height, std::uint8_t format);
std::optional<ImageInfo> tk_image_info(std::uint64_t image_id);
void tk_image_info_remove(std::uint64_t image_id);

}  // namespace vuro
