/*
 * Mounts the toggle, picker, slider and text field nodes and ties each to its signal. Every
 * `build` reads the starting values untracked, mounts a leaf node with them, attaches a handler
 * that writes the user's input to the signal, and then follows the signal and the enabled state
 * for later changes. The handlers write with `set_if_changed`, so an event that repeats the
 * current value changes nothing and the two directions do not chase each other.
 */
#include "row_controls.hpp"

#include <algorithm>
#include <cmath>

#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/prefs/late_effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::settings::detail {

namespace {

std::uint8_t flag(bool on) { return on ? 1 : 0; }

// Sends each later value the read gives to the node.
template <class Read, class Make>
void follow(NodeId node, Read read, Make make) {
    // `make` wraps the value in the update type that the node's kind takes, so the node and the
    // update have to match.
    vuro::detail::late_effect_new(std::move(read), [node, make = std::move(make)](auto value) {
        tree_update_prop_layout(node, AnyBox(make(std::move(value))));
    });
}

double to_fraction(double value, double minimum, double maximum) {
    // Written as a negation so that a NaN bound, like an empty range, gives 0 instead of a
    // division by zero or a NaN.
    if (!(maximum > minimum)) return 0;
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

double from_fraction(double fraction, double minimum, double maximum, std::optional<double> step) {
    double value = minimum + fraction * (maximum - minimum);
    // Steps count from the minimum, not from zero: in 5 to 20 with step 4, the fraction 0.5 gives
    // 12.5 and snaps to 13. The fraction 1 snaps to 21, which the clamp brings back to 20.
    if (step && *step > 0) value = minimum + std::round((value - minimum) / *step) * *step;
    return std::clamp(value, minimum, maximum);
}

void follow_enabled(NodeId node, const EnabledFn& enabled, auto make) {
    follow(node, [enabled] { return enabled(); }, std::move(make));
}

}  // namespace

NodeId ToggleControl::build(NodeId parent) && {
    const NodeId node = app_mount_leaf_node(
        parent, "vuro.toggle", AnyBox(ToggleProps{flag(value.get_untracked()), flag(untrack(enabled))}), {}, 0);
    // The handler keeps its own copy of the signal, as the control is a temporary that does not
    // outlive the build.
    tree_attach_event_handler(node, [value = value](const PieceEvent& event) {
        if (const auto* changed = std::get_if<PieceEvent::ToggleChanged>(&event.value))
            value.set_if_changed(changed->on != 0);
    });
    // The first field of the update tells the two flags apart: false for the toggle's value, true
    // for its enabled state.
    follow(node, [value = value] { return value.get(); }, [](bool on) { return FlagUpdate{false, flag(on)}; });
    follow_enabled(node, enabled, [](bool on) { return FlagUpdate{true, flag(on)}; });
    return node;
}

NodeId PickerControl::build(NodeId parent) && {
    PickerProps props{untrack(options), selected.get_untracked(), flag(untrack(enabled))};
    const NodeId node = app_mount_leaf_node(parent, "vuro.picker", AnyBox(std::move(props)), {}, style);
    tree_attach_event_handler(node, [selected = selected](const PieceEvent& event) {
        if (const auto* chosen = std::get_if<PieceEvent::ItemSelected>(&event.value))
            selected.set_if_changed(static_cast<std::size_t>(chosen->index));
    });
    follow(node, [selected = selected] { return selected.get(); },
           [](std::size_t index) { return ChoiceUpdate{ChoiceUpdate::Selected{index}}; });
    // The options are followed apart from the selection, so texts that change, with the language
    // for example, do not touch the chosen index.
    follow(node, [options = options] { return options(); },
           [](std::vector<std::string> texts) { return ChoiceUpdate{ChoiceUpdate::Options{std::move(texts)}}; });
    follow_enabled(node, enabled, [](bool on) { return ChoiceUpdate{ChoiceUpdate::Enabled{flag(on)}}; });
    return node;
}

NodeId SliderControl::build(NodeId parent) && {
    const double low = minimum;
    const double high = maximum;
    // The node works in fractions from 0 to 1 while the signal holds the real value: 50 in a range
    // of 0 to 200 is mounted as 0.25, and a move to 0.5 writes 100 when there is no step.
    const NodeId node = app_mount_leaf_node(
        parent, "vuro.slider",
        AnyBox(SliderProps{to_fraction(value.get_untracked(), low, high), flag(untrack(enabled))}), {}, 0);
    tree_attach_event_handler(node, [value = value, low, high, step = step](const PieceEvent& event) {
        if (const auto* moved = std::get_if<PieceEvent::SliderChanged>(&event.value))
            value.set_if_changed(from_fraction(moved->value, low, high, step));
    });
    follow(node, [value = value] { return value.get(); },
           [low, high](double v) { return SliderUpdate{false, 0, to_fraction(v, low, high)}; });
    follow_enabled(node, enabled, [](bool on) { return SliderUpdate{true, flag(on), 0}; });
    return node;
}

NodeId TextFieldControl::build(NodeId parent) && {
    TextFieldProps props{value.get_untracked(), untrack(placeholder), flag(untrack(enabled))};
    const NodeId node = app_mount_leaf_node(parent, "vuro.text_field", AnyBox(std::move(props)), {}, secure ? 8 : 0);
    tree_attach_event_handler(node, [value = value](const PieceEvent& event) {
        if (const auto* typed = std::get_if<PieceEvent::TextChanged>(&event.value)) value.set_if_changed(typed->text);
    });
    follow(node, [value = value] { return value.get(); },
           [](std::string text) { return PiecePropUpdate{PiecePropUpdate::Text{std::move(text), 0}}; });
    // The placeholder travels as a `TextUpdate` and the field's content as a `PiecePropUpdate`;
    // that difference in type keeps a new placeholder from replacing what was typed.
    follow(node, [placeholder = placeholder] { return placeholder(); },
           [](std::string text) { return TextUpdate{TextUpdate::Text{std::move(text)}}; });
    follow_enabled(node, enabled, [](bool on) { return PiecePropUpdate{PiecePropUpdate::Enabled{flag(on)}}; });
    return node;
}

}  // namespace vuro::settings::detail
