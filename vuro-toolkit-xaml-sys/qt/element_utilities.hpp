// Helpers behind the element utilities that other parts of the layer and
// its tests use: measurement, scroll viewers and the properties through
// which elements are recognised.
#pragma once

#include <optional>
#include <string_view>

#include <QSizeF>

class QScrollArea;
class QWidget;

namespace vuro::xaml::qt {

class CanvasWidget;

// The automation id of an element.
inline constexpr const char* automation_id_property = "vuro_automation_id";
// Set on the widget of a progress ring by its constructor.
inline constexpr const char* progress_ring_property = "vuro_progress_ring";
// The value of a slider, which the control itself moves over whole steps.
inline constexpr const char* slider_value_property = "vuro_slider_value";
// Set on the panel of a segmented or inline picker by its constructor.
inline constexpr const char* picker_property = "vuro_picker";
// The theme resource of the page background.
inline constexpr std::string_view page_background_resource = "ApplicationPageBackgroundThemeBrush";

// The size the element wants within the available size (negative: unlimited), at least its minimum.
QSizeF measure_element(QWidget* widget, double available_width, double available_height);

// A scroll viewer and its content canvas; vertical unless `horizontal`.
QScrollArea* new_scroll_viewer(CanvasWidget*& content, bool horizontal);

// The new vertical offset that shows the span, or none when it is already in view.
std::optional<int> reveal_offset(int offset, int viewport, int top, int height);

}  // namespace vuro::xaml::qt
