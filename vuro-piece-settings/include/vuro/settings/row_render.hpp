// Turns a settings row into pieces. Rows of the kinds Toggle to Value become
// a settings card carrying the row's control, or (Link, Page) a clickable
// card; a Note is a secondary caption and a Custom row is the application's
// own piece. Controls follow the row's `enabled` source; Link, Page and
// Value rows ignore it.
#pragma once

#include <optional>

#include "vuro/settings/settings_row.hpp"
#include "vuro/settings/settings_surface.hpp"

namespace vuro::settings {

BoxedPiece row_render(const SharedPreferencesState& state, const SettingsRow& row);
// The card for the kinds Toggle to Value; none for Note and Custom.
std::optional<BoxedPiece> row_card_build(const SharedPreferencesState& state, const SettingsRow& row);

// The minus and plus buttons of a stepper; each is enabled while the row is
// and the value is inside its bound, and never steps past that bound.
std::pair<BoxedPiece, BoxedPiece> row_stepper_buttons(Signal<double> value, double step, double minimum, double maximum,
                                                      SharedFn<bool()> enabled, const std::optional<ElementId>& row_id);

// The control with the row's title as its accessibility label and its
// subtitle, when it has one, as its description.
BoxedPiece row_accessibility_label(const SettingsRow& row, BoxedPiece control);
// The control carrying the row's id; unchanged when the row has none.
BoxedPiece row_control_element_id(const std::optional<ElementId>& id, BoxedPiece control);

// A stepper's value as shown: toward zero, NaN as 0, saturating.
std::string stepper_value_text(double value);

}  // namespace vuro::settings
