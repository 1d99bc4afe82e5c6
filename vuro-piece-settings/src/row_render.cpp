/*
 * Turns a `SettingsRow` into the piece shown for it. `row_render` first asks `row_card_build`,
 * which makes a card for every kind but notes and custom rows; those two are rendered without one.
 * Kinds with a control go through the accessory helpers, which bind it to the row's signal and
 * give it the row's name, description and id, while links and pages make the whole card the thing
 * to press. Closures hold copies of the texts, signals and sources they need, not references to
 * the row.
 */
#include "vuro/settings/row_render.hpp"

#include <cmath>
#include <limits>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/basic/stacks.hpp"
#include "vuro/pieces/input/picker.hpp"
#include "vuro/pieces/input/slider.hpp"
#include "vuro/pieces/input/text_field.hpp"
#include "vuro/pieces/input/toggle.hpp"
#include "vuro/pieces/menus/dialogs.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/settings/card_row.hpp"
#include "vuro/settings/settings_ids.hpp"
#include "vuro/settings/surface_handlers.hpp"

namespace vuro::settings {

namespace {

using pieces::box_piece;
using pieces::decorate;
using pieces::struct_piece_text_clone;
using pieces::struct_piece_text_resolve;

// A row without a condition is always enabled. The source is read on every call, so whoever calls
// this inside a tracked read follows it.
SharedFn<bool()> enabled_fn(const SettingsRow& row) {
    if (!row.enabled) return [] { return true; };
    return [source = *row.enabled] { return bool_source_read(source); };
}

pieces::PieceFlag enabled_flag(const SettingsRow& row) { return pieces::FlagFn(enabled_fn(row)); }

// The picker holds the chosen option's value; the row holds its index. The
// options' values are their indexes, so each side follows the other's
// later changes as they are.
Signal<std::optional<std::uint64_t>> picker_selection(const Signal<std::size_t>& selected) {
    const auto selection = signal_new(std::optional<std::uint64_t>(selected.get_untracked()));
    effect_watch_new([selected] { return selected.get(); },
                     [selection](std::size_t index) { selection.set_if_changed(index); });
    effect_watch_new([selection] { return selection.get(); },
                     [selected](std::optional<std::uint64_t> value) {
                         // An empty selection leaves the row's index as it was, since an index has
                         // no way to say that nothing is chosen.
                         if (value) selected.set_if_changed(static_cast<std::size_t>(*value));
                     });
    return selection;
}

// The row's title names its control and its subtitle describes it, as a
// clickable card's do: the subtitle drawn beside a switch is otherwise
// never read with it. What `semantics` takes: called once.
auto row_semantics(const SettingsRow& row) {
    pieces::SemanticsSpec spec;
    spec.label = struct_piece_text_clone(row.title);
    if (row.subtitle) spec.hint = struct_piece_text_clone(*row.subtitle);
    // The closure moves its spec out, so a second call would return an emptied one.
    return [spec = std::move(spec)]() mutable { return std::move(spec); };
}

template <class P>
BoxedPiece with_row_id(const std::optional<ElementId>& id, P piece) {
    return row_control_element_id(id, box_piece(std::move(piece)));
}

// The row's title as the accessibility label, then the row's id, on the control.
template <class P>
BoxedPiece labelled_control(const SettingsRow& row, P control) {
    // The name goes on first and the id is wrapped around it.
    return row_control_element_id(row.element_id, row_accessibility_label(row, box_piece(std::move(control))));
}

pieces::LabelPiece secondary_label(PieceText text, std::uint8_t style) {
    pieces::LabelPiece label{.text = std::move(text)};
    label.style.style = style;
    label.secondary = true;
    return label;
}

std::string resolve(const std::optional<PieceText>& text) { return text ? struct_piece_text_resolve(*text) : ""; }

// The framework's confirmation puts the cancelling button first, where the
// keyboard starts, so an Enter at once does not run a destructive action. It
// stands over the window of the row's button, Settings or one of its pages.
Task<void> confirm_then_run(std::string title, std::string message, std::optional<std::string> confirm_label,
                            SharedFn<void()> action, std::optional<NodeId> window) {
    pieces::ConfirmDialog dialog{.message = std::move(title),
                                 .confirm_label = confirm_label.value_or(l10n_framework_text("vuro_ok")),
                                 .cancel_label = l10n_framework_text("vuro_cancel"),
                                 .detail = std::move(message),
                                 .destructive = true,
                                 .window = window};
    // The action runs after a yes and on no other answer.
    if (co_await pieces::piece_confirm_future_box(std::move(dialog))) action();
}

SharedFn<void()> action_press(const SettingsRow& row, const SettingsAction& kind) {
    // Without a message there is nothing to ask, and the button gets the action itself.
    if (!kind.confirm_message) return kind.action;
    // The window is looked up while the row is being built, when the current view is the row's
    // own, and kept for the press. The texts are kept unresolved and read at the press, so the
    // dialog speaks the language in use at that time.
    return [title = struct_piece_text_clone(row.title), message = *kind.confirm_message, label = kind.confirm_label,
            action = kind.action, window = app_window_of_view()] {
        std::optional<std::string> confirm;
        if (label) confirm = struct_piece_text_resolve(*label);
        app_spawn_local(confirm_then_run(struct_piece_text_resolve(title), struct_piece_text_resolve(message),
                                         std::move(confirm), action, window));
    };
}

BoxedPiece action_accessory(const SettingsRow& row, const SettingsAction& kind) {
    const SharedFn<bool()> enabled = enabled_fn(row);
    const std::optional<BoolSource> busy = kind.busy;
    // An action without a busy source is never busy, so the button then depends on the enabled
    // state alone.
    const auto busy_now = [busy] { return busy && bool_source_read(*busy); };
    pieces::ButtonPiece button{.label = struct_piece_text_clone(row.title),
                               .action = action_press(row, kind),
                               .enabled = pieces::FlagFn([enabled, busy_now] { return enabled() && !busy_now(); })};
    // The subtitle is drawn on the card beside the button, which a reader
    // on the button would otherwise never hear.
    BoxedPiece button_piece =
        row_control_element_id(row.element_id, box_piece(decorate(std::move(button)).semantics(row_semantics(row))));
    // The stack with the progress indicator is made just for actions that can be busy; the
    // indicator stands before the button and comes and goes with the source.
    if (!busy) return button_piece;
    auto indicator = pieces::dynamic_container(busy_now, [] { return pieces::ProgressPiece{}; });
    pieces::BoxedPieces children;
    children.push_back(box_piece(std::move(indicator)));
    children.push_back(std::move(button_piece));
    return box_piece(pieces::HorizontalStack<>{.children = std::move(children), .spacing = 8});
}

// The slider fills the width it is given but keeps at least 140. With a format, a label after it
// shows the formatted value; the stack then has to fill as well, or the slider inside would have
// no spare width to take.
BoxedPiece slider_accessory(const SettingsRow& row, const SettingsSlider& kind) {
    pieces::SliderPiece slider{kind.step, kind.value, kind.minimum, kind.maximum, enabled_flag(row)};
    auto sized =
        decorate(std::move(slider)).semantics(row_semantics(row)).fill(pieces::FillAxis::Horizontal).min_width(140);
    if (row.element_id) sized = std::move(sized).id(*row.element_id);  // on the slider's own node
    BoxedPiece control = box_piece(std::move(sized));
    if (!kind.format) return control;
    pieces::BoxedPieces children;
    children.push_back(std::move(control));
    children.push_back(box_piece(secondary_label(
        PieceText::computed([format = *kind.format, value = kind.value] { return format(value.get()); }), 6)));
    return box_piece(decorate(pieces::HorizontalStack<>{.children = std::move(children), .spacing = 8})
                         .fill(pieces::FillAxis::Horizontal));
}

BoxedPiece stepper_accessory(const SettingsRow& row, const SettingsStepper& kind) {
    // The two buttons get ids derived from the row's, and the row's own id goes on the number
    // between them, so all three can be found apart.
    auto [minus, plus] =
        row_stepper_buttons(kind.value, kind.step, kind.minimum, kind.maximum, enabled_fn(row), row.element_id);
    pieces::LabelPiece shown{.text =
                                 PieceText::computed([value = kind.value] { return stepper_value_text(value.get()); })};
    pieces::BoxedPieces children;
    children.push_back(std::move(minus));
    children.push_back(with_row_id(row.element_id, std::move(shown)));
    children.push_back(std::move(plus));
    return box_piece(pieces::HorizontalStack<>{.children = std::move(children), .spacing = 8});
}

BoxedPiece value_accessory(const SettingsRow& row, const SettingsValue& kind) {
    pieces::LabelPiece label = secondary_label(struct_piece_text_clone(kind.value), 6);
    if (!kind.copyable) return with_row_id(row.element_id, std::move(label));
    // The tap hands over the text itself and not the string shown, so a dynamic value can still be
    // read when it is copied.
    auto copying = decorate(std::move(label)).on_tap([text = struct_piece_text_clone(kind.value)] {
        bind_settings_copy_value(text);
    });
    return with_row_id(row.element_id, std::move(copying));
}

}  // namespace

BoxedPiece row_accessibility_label(const SettingsRow& row, BoxedPiece control) {
    return box_piece(decorate(std::move(control)).semantics(row_semantics(row)));
}

BoxedPiece row_control_element_id(const std::optional<ElementId>& id, BoxedPiece control) {
    // A row without an id gets its control back unwrapped.
    if (!id) return control;
    return box_piece(decorate(std::move(control)).id(*id));
}

// Drops the fraction toward zero, so 2.7 and -2.7 show as 2 and -2. NaN shows as 0.
std::string stepper_value_text(double value) {
    if (std::isnan(value)) return "0";
    // As a double this literal rounds up to 2 to the power 63, one past the largest 64-bit
    // integer. Casting a value that large is undefined, so both ends are answered before the cast.
    constexpr double kHigh = 9223372036854775807.0;
    if (value >= kHigh) return std::to_string(std::numeric_limits<std::int64_t>::max());
    if (value <= -kHigh) return std::to_string(std::numeric_limits<std::int64_t>::min());
    return std::to_string(static_cast<std::int64_t>(value));
}

// Makes the two buttons of a stepper. A press reads the value at that moment and writes the next
// one, held to the bound on its side; the enabled flags read the value tracked, so a button goes
// grey when its bound is reached and comes back when the value moves away.
std::pair<BoxedPiece, BoxedPiece> row_stepper_buttons(Signal<double> value, double step, double minimum, double maximum,
                                                      SharedFn<bool()> enabled,
                                                      const std::optional<ElementId>& row_id) {
    pieces::ButtonPiece minus{
        .label = "\u2212",
        .action = SharedFn<void()>([value, step, minimum] {
            const double lowered = value.get_untracked() - step;
            // The last step may be a short one: from 1 with step 5 and a minimum of 0, the value
            // goes to 0 and not to -4.
            value.set(std::isnan(minimum) ? lowered : std::max(lowered, minimum));
        }),
        .enabled = pieces::FlagFn([value, minimum, enabled] { return enabled() && value.get() > minimum; })};
    pieces::ButtonPiece plus{
        .label = "+",
        .action = SharedFn<void()>([value, step, maximum] {
            const double raised = value.get_untracked() + step;
            value.set(std::isnan(maximum) ? raised : std::min(raised, maximum));
        }),
        .enabled = pieces::FlagFn([value, maximum, enabled] { return enabled() && maximum > value.get(); })};
    if (!row_id) return {box_piece(std::move(minus)), box_piece(std::move(plus))};
    // Keyed by the row's id, so the buttons of two steppers on one page do not share an id.
    return {box_piece(decorate(std::move(minus)).id(tree_element_id_keyed_str(kIdPrefDecrement, row_id->text))),
            box_piece(decorate(std::move(plus)).id(tree_element_id_keyed_str(kIdPrefIncrement, row_id->text)))};
}

// Builds the card for a row, or returns nothing for a note or a custom row. The props carry the
// texts as they read now, which the card is created with; `title_text` and `subtitle_text` keep
// the sources so that `CardRow::build` can follow them.
std::optional<BoxedPiece> row_card_build(const SharedPreferencesState& state, const SettingsRow& row) {
    CardRow card;
    card.props.title = struct_piece_text_resolve(row.title);
    card.props.subtitle = resolve(row.subtitle);
    card.title_text = struct_piece_text_clone(row.title);
    if (row.subtitle) card.subtitle_text = struct_piece_text_clone(*row.subtitle);
    bool id_on_card = false;
    // The visitor has no catch-all, so a new row kind does not compile until it is given a case
    // here. Each case reports whether it made a card.
    const bool built = std::visit(
        Overloaded{
            [&](const SettingsToggle& kind) {
                card.accessory = labelled_control(row, pieces::TogglePiece{kind.value, enabled_flag(row)});
                return true;
            },
            [&](const SettingsChoice& kind) {
                std::vector<pieces::PickerOption> options;
                for (std::size_t i = 0; i < kind.labels.size(); ++i)
                    options.push_back({i, struct_piece_text_clone(kind.labels[i])});
                pieces::PickerPiece picker{.options = std::move(options),
                                           .selection = picker_selection(kind.selected),
                                           .enabled = enabled_flag(row),
                                           .style = static_cast<std::uint8_t>(kind.segmented ? 1 : 0)};
                card.accessory = labelled_control(row, std::move(picker));
                return true;
            },
            [&](const SettingsSlider& kind) {
                card.accessory = slider_accessory(row, kind);
                return true;
            },
            [&](const SettingsStepper& kind) {
                card.accessory = stepper_accessory(row, kind);
                return true;
            },
            [&](const SettingsTextField& kind) {
                pieces::TextFieldPiece field{.text = kind.value, .enabled = enabled_flag(row)};
                if (kind.placeholder) field.placeholder = struct_piece_text_clone(*kind.placeholder);
                if (kind.secure) {
                    field.secure = true;
                    field.keyboard = 8;
                }
                // Named on its own node, or a reader would go by the placeholder's example.
                auto sized = decorate(std::move(field))
                                 .semantics(row_semantics(row))
                                 .fill(pieces::FillAxis::Horizontal)
                                 .min_width(160);
                if (row.element_id) sized = std::move(sized).id(*row.element_id);  // on the field's own node
                card.accessory = box_piece(std::move(sized));
                return true;
            },
            [&](const SettingsAction& kind) {
                card.accessory = action_accessory(row, kind);
                card.props.critical = kind.critical;
                // The button already carries the title, so a card with a subtitle shows that
                // alone. The text source is cleared along with the prop, or a later change of a
                // dynamic subtitle would send the title back to the card.
                if (row.subtitle) {
                    card.props.title.clear();
                    card.title_text = PieceText(std::string());
                }
                return true;
            },
            [&](const SettingsLink& kind) {
                card.props.glyph = kGlyphOpenLink;
                card.props.clickable = true;
                // The address is copied into the closure, which the card keeps for its taps after
                // the row passed in here may be gone.
                card.action = SharedFn<void()>([url = kind.url] { tree_open_url_external(url); });
                // There is no accessory to carry the id, so the card itself takes it.
                id_on_card = true;
                return true;
            },
            [&](const SettingsPage& kind) {
                card.props.glyph = kGlyphOpenPage;
                card.props.clickable = true;
                // The title goes along as a text source, not a resolved string, so the page that
                // opens is handed the same text the row has.
                card.action = SharedFn<void()>([state, title = struct_piece_text_clone(row.title), page = kind.page] {
                    bind_settings_page_open(state, title, page);
                });
                id_on_card = true;
                return true;
            },
            [&](const SettingsValue& kind) {
                card.accessory = value_accessory(row, kind);
                return true;
            },
            [](const SettingsNote&) { return false; },
            [](const SettingsCustom&) { return false; },
        },
        row.kind);
    // Nothing was built for a note or a custom row; the half-filled card is dropped and
    // `row_render` takes over.
    if (!built) return std::nullopt;
    if (id_on_card) return with_row_id(row.element_id, std::move(card));
    return box_piece(std::move(card));
}

// The order matters: once the card is refused and the row is not custom, a note is what remains,
// and its title is drawn as a secondary label.
BoxedPiece row_render(const SharedPreferencesState& state, const SettingsRow& row) {
    if (std::optional<BoxedPiece> card = row_card_build(state, row)) return std::move(*card);
    if (const auto* custom = std::get_if<SettingsCustom>(&row.kind))
        return with_row_id(row.element_id, custom->build());
    return with_row_id(row.element_id, secondary_label(struct_piece_text_clone(row.title), 8));
}

}  // namespace vuro::settings
