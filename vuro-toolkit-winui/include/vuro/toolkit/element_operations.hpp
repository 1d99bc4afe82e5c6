// What the tree host asks of one live native element beyond creating and
// updating it: nesting, measuring and placing, releasing, gestures,
// cursors, accessibility, frame callbacks, secure fields, canvas drawing,
// images and text measurement, and reading back what the element shows.
// User-interface thread only; no table is borrowed across a native call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/core/geometry.hpp"
#include "vuro/core/image_record.hpp"
#include "vuro/core/node_appearance.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/core/platform_records.hpp"
#include "vuro/spec/canvas.hpp"
#include "vuro/spec/semantics.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// Inspector panes go into their pane, scroll views take children into their
// content host, navigation views take them as pages, every other parent
// takes them itself, at `position` among the children it holds.
void tk_attach_child(VuroXamlHandle parent, VuroXamlHandle child, std::size_t position);
void tk_detach_child(VuroXamlHandle parent, VuroXamlHandle child);

Size tk_measure_element(VuroXamlHandle element, std::string_view kind, ProposedSize proposal);
std::optional<double> tk_baseline(VuroXamlHandle element, std::string_view kind, double height);
void tk_place_element(VuroXamlHandle element, Rect frame);
// Sizes the element that stands in for this one, a scroll view's content
// host; an element with no stand-in is left alone.
void tk_set_element_size(VuroXamlHandle element, double width, double height);

// Forgets the element in every table (a window whose root it is closes),
// then destroys it.
void tk_release_element(VuroXamlHandle element);

// The native gesture kind of a framework gesture; pans of a scroll view are wheel turns.
std::int32_t tk_native_gesture(VuroXamlHandle element, GestureKind kind);
// Hooks each native gesture kind at most once per element.
void tk_enable_gesture(VuroXamlHandle element, PackedNode node, GestureKind kind);

std::int32_t tk_cursor_code(const Cursor& cursor);
void tk_set_semantics(VuroXamlHandle element, const Semantics& semantics);

// One frame callback, run on a posted turn after the next rendering tick;
// releasing the handle first cancels it.
FrameRequestHandle tk_request_frame(FrameCallback callback);

// Swaps the field between plain and secure; answers the new element when the
// native side rebuilt it (the old one is released here).
std::optional<VuroXamlHandle> tk_set_secure(VuroXamlHandle field, bool secure);

void tk_set_canvas_commands(VuroXamlHandle canvas, const std::vector<CanvasCommand>& commands);
// Renders offscreen into the image cache under `image_id`; none, or the error text.
std::optional<std::string> tk_render_offscreen(std::uint64_t image_id, const std::vector<CanvasCommand>& commands,
                                               double width, double height, double scale);
// PNG bytes of a cached image, scaled down to the size when one is given.
std::optional<std::vector<std::uint8_t>> tk_export_image(std::uint64_t image_id, std::optional<PixelSize> size);
// Stores encoded bytes natively; the image's facts, or none (and nothing kept)
// when its format or size cannot be read.
std::optional<ImageRecord> tk_register_image(std::uint64_t image_id, const std::vector<std::uint8_t>& bytes);

std::optional<TextMetrics> tk_measure_text(std::string_view text, const std::optional<std::string>& family, double size,
                                           std::uint16_t weight, bool italic);
std::vector<std::string> tk_font_families();

NativeState tk_read_native_state(VuroXamlHandle element);

}  // namespace vuro
