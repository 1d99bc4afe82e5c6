// A text field's panel (its base and frame) drawn once for each look it
// takes and then copied: a field repaints whole on every key, and the
// frame's antialiased outline cost far more than the text. The copy is the
// same pixels as the panel drawn in place wherever it is copied whole, on
// whole device pixels at a whole scale; anywhere else the panel is drawn as
// before.
#pragma once

class QStyle;

namespace vuro::xaml::qt {

// A style that draws as `base` does (and owns it), keeping the panels of
// line edits.
QStyle* with_kept_field_panels(QStyle* base);

}  // namespace vuro::xaml::qt
