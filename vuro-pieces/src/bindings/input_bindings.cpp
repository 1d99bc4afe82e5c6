#include "vuro/pieces/bindings/input_bindings.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <utility>

#include "vuro/base/text.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/node_records.hpp"
#include "vuro/core/text_field_selection.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

namespace {

void send_input_update(NodeId node, AnyBox update, bool relayout = false) {
    tree_update_props_boxed(node, std::move(update), relayout);
}

template <class MakeUpdate>
void bind_enabled(NodeId node, PieceFlag enabled, MakeUpdate make_update) {
    effect_apply_on_change_new<bool>([enabled = std::move(enabled)] { return piece_flag_read(enabled); },
                                     [node, make_update](bool on) { send_input_update(node, make_update(on)); });
}

void send_position(NodeId node, std::size_t position, bool menu) {
    send_input_update(node, AnyBox(ChoiceUpdate{ChoiceUpdate::Selected{position}}), menu);
}

// The selection of a field that went while it had the keyboard, kept for the
// field of the same request built in its place (the layout of another window
// width): the new field starts where the user left the old one, whether
// that is the range last asked for or a caret the keys moved since. By
// request trigger; `serial` tells a later hand-over from this one.
struct HeldSelection {
    std::uint64_t serial = 0;
    TextFieldSelection selection;
};
struct HeldSelectionTable {
    std::map<std::uint64_t, HeldSelection> by_request;
    std::uint64_t last_serial = 0;
};
struct HeldSelectionsTag {};
using HeldSelections = ThreadLocal<HeldSelectionTable, HeldSelectionsTag>;

std::optional<TextFieldSelection> native_field_selection(NodeId node) {
    // Only a field with the keyboard hands on, and a secure one never.
    std::optional<std::optional<NativeState>> native = try_with_tree([&](TreeHost& tree) -> std::optional<NativeState> {
        const std::optional<NodeStateSnapshot> state = tree.node_state_of(node);
        if (!state || state->focused == 0 || state->secure != 0) return std::nullopt;
        return tree.native_state_of(node);
    });
    if (!native || !*native) return std::nullopt;
    std::optional<std::string> text;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;
    for (const auto& [name, value] : (*native)->properties) {
        if (name == "text") text = value;
        if (name != "selection") continue;
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        const auto space = value.find(' ');
        if (space == std::string::npos) continue;
        const char* end = value.data() + value.size();
        if (std::from_chars(value.data(), value.data() + space, low).ec != std::errc() ||
            std::from_chars(value.data() + space + 1, end, high).ec != std::errc())
            continue;
        range = std::pair{std::min(low, high), std::max(low, high)};
    }
    if (!text || !range) return std::nullopt;
    return TextFieldSelection{range->first, range->second, std::move(*text)};
}

void hold_selection_of_leaving_field(NodeId node, std::uint64_t request_key) {
    std::optional<TextFieldSelection> selection = native_field_selection(node);
    if (!selection) return;
    HeldSelectionTable& table = HeldSelections::get();
    const std::uint64_t serial = ++table.last_serial;
    table.by_request[request_key] = HeldSelection{serial, std::move(*selection)};
    // Only a field built in the same round takes it; later ones start afresh.
    if (!reactive_poster_installed()) return;
    post_main([request_key, serial] {
        auto& held = HeldSelections::get().by_request;
        if (auto it = held.find(request_key); it != held.end() && it->second.serial == serial) held.erase(it);
    });
}

std::optional<TextFieldSelection> take_held(std::uint64_t request_key) {
    auto& held = HeldSelections::get().by_request;
    const auto it = held.find(request_key);
    if (it == held.end()) return std::nullopt;
    TextFieldSelection selection = std::move(it->second.selection);
    held.erase(it);
    return selection;
}

// The field that left may go before or after this one is built: taken now
// when it went first, else from the queue, where the round has ended.
void take_held_selection(OwnerKey owner, NodeId node, std::uint64_t request_key,
                         const std::shared_ptr<std::uint64_t>& steps) {
    if (!reactive_poster_installed()) return;
    post_main([owner, node, request_key, steps, step = *steps, now = take_held(request_key)]() mutable {
        if (!now) now = take_held(request_key);
        if (!now || !reactive_owner_alive(owner) || *steps != step) return;
        send_input_update(node, AnyBox(std::move(*now)));
    });
}

}  // namespace

void bind_toggle_enabled(NodeId node, PieceFlag enabled) {
    bind_enabled(node, std::move(enabled), [](bool on) { return AnyBox(vuro::FlagUpdate{true, on}); });
}

void bind_slider_enabled(NodeId node, PieceFlag enabled) {
    bind_enabled(node, std::move(enabled), [](bool on) { return AnyBox(SliderUpdate{true, on, 0}); });
}

void bind_text_field_enabled(NodeId node, PieceFlag enabled) {
    bind_enabled(node, std::move(enabled),
                 [](bool on) { return AnyBox(PiecePropUpdate{PiecePropUpdate::Enabled{on}}); });
}

void bind_toggle_value(NodeId node, Signal<bool> on, bool seed) {
    effect_apply_on_change_new<bool>([on] { return on.get(); },
                                     [node](bool value) {
                                         send_input_update(node, AnyBox(vuro::FlagUpdate{false, value}));
                                     },
                                     seed);
}

void bind_slider_value(NodeId node, Signal<double> value, double seed) {
    effect_apply_on_change_new<double>([value] { return value.get(); },
                                       [node](double now) {
                                           send_input_update(node, AnyBox(SliderUpdate{false, 0, now}));
                                       },
                                       seed);
}

PickerChoices picker_choices_collect(const PickerOptions& options) {
    const auto collect = [](const std::vector<PickerOption>& list) {
        PickerChoices choices;
        choices.values.reserve(list.size());
        choices.labels.reserve(list.size());
        for (const PickerOption& option : list) {
            choices.values.push_back(option.value);
            const TextFn* label = option.label.callable();
            choices.labels.push_back(label != nullptr ? (*label)() : *option.label.owned());
        }
        return choices;
    };
    if (const auto* fn = std::get_if<SharedFn<std::vector<PickerOption>()>>(&options)) return collect((*fn)());
    return collect(std::get<std::vector<PickerOption>>(options));
}

std::optional<std::size_t> picker_position(const std::vector<std::uint64_t>& values,
                                           std::optional<std::uint64_t> value) {
    if (!value) return std::nullopt;
    const auto found = std::find(values.begin(), values.end(), *value);
    if (found == values.end()) return std::nullopt;
    return static_cast<std::size_t>(found - values.begin());
}

void bind_picker_enabled(NodeId node, PieceFlag enabled, PickerValues values, bool seed) {
    effect_apply_on_change_new<bool>(
        [enabled = std::move(enabled), values] { return piece_flag_read(enabled) && !values->borrow()->empty(); },
        [node](bool on) { send_input_update(node, AnyBox(ChoiceUpdate{ChoiceUpdate::Enabled{on}})); }, seed);
}

void bind_picker_options(NodeId node, PickerOptions options, PickerValues values,
                         Signal<std::optional<std::uint64_t>> selection, bool menu, std::vector<std::string> seed) {
    effect_apply_on_change_new<std::vector<std::string>>(
        [options = std::move(options), values] {
            PickerChoices choices = picker_choices_collect(options);
            values->replace(std::move(choices.values));
            return std::move(choices.labels);
        },
        [node, values, selection, menu](const std::vector<std::string>& labels) {
            send_input_update(node, AnyBox(ChoiceUpdate{ChoiceUpdate::Options{labels}}), true);
            const std::optional<std::size_t> position = picker_position(*values->borrow(), selection.get_untracked());
            if (position) send_position(node, *position, menu);
        },
        std::move(seed));
}

void bind_picker_selection(NodeId node, PickerValues values, Signal<std::optional<std::uint64_t>> selection, bool menu,
                           std::size_t seed) {
    // None: the value is not among the options, and nothing was sent for it.
    effect_apply_on_change_new<std::optional<std::size_t>>(
        [values, selection] { return picker_position(*values->borrow(), selection.get()); },
        [node, menu](const std::optional<std::size_t>& position) {
            if (position) send_position(node, *position, menu);
        },
        std::optional<std::size_t>(seed));
}

void text_input_apply(NodeId node, const TextInputOptions& options) {
    tree_set_secure(node, options.secure != 0);
    send_input_update(node, AnyBox(options));
}

void bind_text_field_config(NodeId node, PieceFlag secure, PieceFlag input_flag, TextInputOptions seed) {
    effect_apply_on_change_new<TextInputOptions>(
        [secure = std::move(secure), input_flag = std::move(input_flag), fixed = seed] {
            TextInputOptions options = fixed;
            options.secure = piece_flag_read(secure);
            options.input_flag = piece_flag_read(input_flag);
            return options;
        },
        [node](const TextInputOptions& options) { text_input_apply(node, options); }, seed);
}

void bind_text_field_text(NodeId node, Signal<std::string> text, std::shared_ptr<TextFieldCells> cells,
                          std::string seed) {
    *cells->heard.borrow_mut() = seed;
    effect_apply_on_change_new<std::string>(
        [text] { return text.get(); },
        [node, cells](const std::string& now) {
            const std::optional<std::string> reported = std::exchange(*cells->reported.borrow_mut(), std::nullopt);
            if (reported == now) {
                send_input_update(node, AnyBox(PiecePropUpdate{PiecePropUpdate::Text{now, 1}}));
                return;
            }
            // The program replaced the text: the user's unfinished edit is void.
            *cells->pending.borrow_mut() = std::nullopt;
            text_field_write(node, *cells, now);
        },
        std::move(seed),
        [cells](const std::string& applied, const std::string& now) {
            // A report not taken yet is what the field shows: the text can go
            // to a key's text and back within one round (completed again for
            // one more letter), and the field then lacks what it went back to.
            const auto reported = cells->reported.borrow();
            return applied == now && (!*reported || **reported == now);
        });
}

void text_field_selection_step(OwnerKey owner, NodeId node,
                               const SharedFn<std::pair<std::uint64_t, std::uint64_t>()>& range,
                               const Signal<std::string>& text, const std::shared_ptr<std::uint64_t>& steps) {
    if (!reactive_owner_alive(owner)) return;
    const std::uint64_t step = ++*steps;
    const auto [anchor, focus] = range();
    std::string computed_for = text.get_untracked();
    const std::uint64_t count = count_scalars(computed_for);
    const std::uint64_t a = std::min<std::uint64_t>(anchor, count);
    const std::uint64_t b = std::min<std::uint64_t>(focus, count);
    const TextFieldSelection selection{std::min(a, b), std::max(a, b), std::move(computed_for)};
    // At once, so that no key typed before a posted step lands beside a text
    // the program just put in; and again after the native event in progress,
    // which may still move the caret (the click that focused the field
    // places it after the focus report). The field takes either only while
    // it holds the text the range was computed for. A later step replaces
    // the repeat: the same text can come back with another range (completed
    // again after a key), and the older range would swallow the next key.
    send_input_update(node, AnyBox(selection));
    post_main([owner, node, selection, steps, step] {
        if (reactive_owner_alive(owner) && *steps == step) send_input_update(node, AnyBox(selection));
    });
}

void bind_text_field_selection(NodeId node, TextSelectionRequest request, Signal<std::string> text) {
    const OwnerKey owner = reactive_current_owner();
    const std::uint64_t request_key = request.trigger.key.pack();
    on_cleanup(owner, [node, request_key] { hold_selection_of_leaving_field(node, request_key); });
    reactive_effect_new(
        [node, owner, request_key, trigger = request.trigger, range = std::move(request.range), text,
         first = std::make_shared<bool>(true), steps = std::make_shared<std::uint64_t>(0)] {
            reactive_track(trigger.key);
            if (std::exchange(*first, false)) {
                take_held_selection(owner, node, request_key, steps);
                return;
            }
            // A new request outdates what a field that went had.
            HeldSelections::get().by_request.erase(request_key);
            auto step = [owner, node, range, text, steps] {
                text_field_selection_step(owner, node, range, text, steps);
            };
            // Inside a drain the step waits for the end of the round.
            if (auto now = untrack([&] { return run_or_defer(std::move(step)); })) (*now)();
        },
        1);
}

}  // namespace vuro::pieces
