/*
 * Turns user actions on the running app into script steps, prints each as a line and, while
 * recording, keeps them and rewrites the script file after each one. Tree events and navigation
 * arrive through the hooks of recorder_install_hooks; both paths build a step, print it, store it,
 * publish and then bump the revision signal. State is thread local, so the hooks, the start
 * functions and the readers must run on the same thread to see the same recording. Functions here
 * borrow the state for short stretches and let go before calling helpers that borrow it again.
 */
#include "vuro/script/recorder.hpp"
#include "vuro/script/signal_writes.hpp"

#include <cstdio>
#include <utility>

#include "vuro/base/file.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/script/script_document.hpp"

namespace vuro::script {
namespace {

// steps and labels change together, entry by entry; the script renderer pairs them by index.
struct RecorderState {
    // Steps are stored and published only while this is set. With log_actions alone they are just
    // printed.
    bool recording = false;
    bool log_actions = false;
    std::vector<Step> steps;
    std::vector<std::optional<std::string>> labels;  // as long as steps
    // The turn in which that last step was recorded; a navigation soon after replaces the step. A
    // value here implies that steps is not empty.
    std::optional<std::uint64_t> input_gen;          // only after a tap, select or toggle
    // The element of the latest press, kept so that the tap event following it is not taken for a
    // second action.
    std::optional<std::string> last_tap_id;
    // Where the script is written; without one the recording stays in memory.
    std::optional<std::filesystem::path> path;
};

struct RecorderThread {
    RefCell<RecorderState> state;
    RecorderServices services = recorder_tree_services();
    std::optional<Signal<bool>> recording_signal;
    std::optional<Signal<std::uint64_t>> revision_signal;
};

RecorderThread& recorder_thread() {
    thread_local RecorderThread thread;
    return thread;
}

void bump_revision() { runner_signal_bump(recorder_revision_signal()); }

// Without a turn service the count is 0 throughout, so a navigation straight after a recorded tap,
// select or toggle falls inside its window.
std::uint64_t turn_count() {
    const RecorderServices& services = recorder_thread().services;
    return services.turn_count ? services.turn_count() : 0;
}

// A decoded scalar and its length in bytes; the text is well formed.
std::pair<char32_t, std::size_t> next_scalar(std::string_view text) {
    // The lead byte gives the length, and each following byte adds six bits: C3 A9 has length 2
    // and yields (3 << 6) | 29 hex = E9 hex, an "é". The text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length && i < text.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return {c, length};
}

// Whether next makes last pointless, so that it takes its place instead of being added. Typing
// "a", "ab", "abc" into one field leaves a single input step. Repeated taps and toggles all stay,
// as each has an effect of its own.
bool supersedes(const Step& last, const Step& next) {
    // Must come first: the std::get calls below throw if last holds another kind.
    if (last.index() != next.index()) return false;
    if (std::holds_alternative<step::Navigate>(next)) return true;
    if (const auto* select = std::get_if<step::Select>(&next)) return std::get<step::Select>(last).id == select->id;
    if (const auto* input = std::get_if<step::Input>(&next)) return std::get<step::Input>(last).id == input->id;
    return false;
}

// Kinds of step that may themselves cause a navigation. recorder_on_navigation replaces such a
// step when the route changes right after it.
bool opens_input_window(const Step& step) {
    return std::holds_alternative<step::Tap>(step) || std::holds_alternative<step::Select>(step) ||
           std::holds_alternative<step::Toggle>(step);
}

Step tap_step(const std::string& id) {
    step::Tap tap;
    tap.id = id;
    return tap;
}

// The step an event stands for, or none for kinds that are not recorded.
std::optional<Step> step_for_event(const std::string& id, const PieceEvent& event, bool secure) {
    return std::visit(Overloaded{
                          [&](const PieceEvent::Pressed&) -> std::optional<Step> { return tap_step(id); },
                          [&](const PieceEvent::Tap&) -> std::optional<Step> { return tap_step(id); },
                          [&](const PieceEvent::TextChanged& changed) -> std::optional<Step> {
                              step::Input input;
                              input.id = id;
                              // A secure field is masked here, before the step exists, so neither
                              // the printed line nor the script holds the text: "abc" becomes
                              // "***", one star per scalar.
                              input.text = secure ? std::string(count_scalars(changed.text), '*') : changed.text;
                              return input;
                          },
                          // A toggle replays as a toggle: a select with an index would not
                          // reach a switch or a check box.
                          [&](const PieceEvent::ToggleChanged& toggle) -> std::optional<Step> {
                              return step::Toggle{.id = id, .value = toggle.on != 0};
                          },
                          [&](const PieceEvent::SliderFinal& slider) -> std::optional<Step> {
                              return step::SetValue{.id = id, .value = slider.value};
                          },
                          [&](const PieceEvent::ItemSelected& selected) -> std::optional<Step> {
                              step::Select select;
                              select.id = id;
                              select.index = static_cast<std::int64_t>(selected.index);
                              return select;
                          },
                          [&](const PieceEvent::RowActivated& row) -> std::optional<Step> {
                              return step::Activate{.id = id, .index = row.index};
                          },
                          [](const auto&) -> std::optional<Step> { return std::nullopt; },
                      },
                      event.value);
}

// The start of the line in a step's YAML that carries its label as a comment. Kinds without a key
// have their label left out of the script, though the printed line still shows it.
std::optional<std::string> comment_key(const Step& step) {
    if (std::holds_alternative<step::Navigate>(step)) return "route:";
    if (std::holds_alternative<step::Tap>(step) || std::holds_alternative<step::Input>(step) ||
        std::holds_alternative<step::Activate>(step) || std::holds_alternative<step::Select>(step) ||
        std::holds_alternative<step::Toggle>(step))
        return "id:";
    return std::nullopt;
}

}  // namespace

// The default services, which look things up in the live tree. print is not set here, so
// recorder_print_step falls back to stdout.
RecorderServices recorder_tree_services() {
    RecorderServices services;
    services.element_id = [](std::uint64_t node) { return tree_element_id_of(node); };
    services.label = [](std::uint64_t node) -> std::optional<std::string> {
        std::optional<Semantics> semantics = tree_semantics_of(node);
        if (!semantics) return std::nullopt;
        return std::move(semantics->label);
    };
    services.secure = [](std::uint64_t node) { return tree_node_is_secure(node); };
    services.turn_count = [] { return tree_turn_count(); };
    return services;
}

void recorder_set_services(RecorderServices services) { recorder_thread().services = std::move(services); }

// Created on first use and kept for the thread, so each later caller gets the same signal.
Signal<bool> recorder_recording_signal() {
    RecorderThread& thread = recorder_thread();
    if (!thread.recording_signal) thread.recording_signal = signal_new(false);
    return *thread.recording_signal;
}

Signal<std::uint64_t> recorder_revision_signal() {
    RecorderThread& thread = recorder_thread();
    if (!thread.revision_signal) thread.revision_signal = signal_new(std::uint64_t{0});
    return *thread.revision_signal;
}

// Both callbacks use the state of whichever thread they run on. They may be installed before
// anything is recorded, since they return at once unless recording or logging is on.
void recorder_install_hooks() {
    tree_set_event_observer(
        EventObserver([](std::uint64_t node, const PieceEvent& event) { recorder_on_node_event(node, event); }));
    app_nav_set_path_listener(PathListener(recorder_on_navigation));
}

// Recording is switched on before the hooks go in, and the signals change last, when the recording
// is already in place.
void recorder_start_from_env(std::filesystem::path path) {
    recorder_start(std::move(path));
    recorder_install_hooks();
    runner_signal_set_flag(recorder_recording_signal(), true);
    bump_revision();
}

// Prints actions without storing them. A recording already under way is left as it is.
void recorder_start_log_actions() {
    recorder_thread().state.borrow_mut()->log_actions = true;
    recorder_install_hooks();
}

// Begins a new recording, or only changes the path if one is running, in which case its steps are
// kept. With a path, the script is written at once, so the file exists before the first action.
void recorder_start(std::optional<std::filesystem::path> path) {
    {
        auto state = recorder_thread().state.borrow_mut();
        if (!state->recording) {
            state->steps.clear();
            state->labels.clear();
            state->input_gen.reset();
            state->path.reset();
            state->recording = true;
        }
        // Comes after the reset above, which would otherwise clear the new path.
        if (path) state->path = std::move(path);
    }
    recorder_publish();
}

// Records one tree event. Nodes without an element id and kinds of event without a step are
// dropped early, before they touch last_tap_id.
void recorder_on_node_event(std::uint64_t node, const PieceEvent& event) {
    RecorderThread& thread = recorder_thread();
    {
        auto state = thread.state.borrow_mut();
        if (!state->recording && !state->log_actions) return;
    }
    // A copy, so the lookups below keep using one set even if a service replaces the thread's
    // services while it runs. None of them is called with the state borrowed.
    const RecorderServices services = thread.services;
    const std::optional<std::string> id = services.element_id ? services.element_id(node) : std::nullopt;
    if (!id) return;
    const bool secure = event.is<PieceEvent::TextChanged>() && services.secure && services.secure(node);
    std::optional<Step> step = step_for_event(*id, event, secure);
    if (!step) return;
    std::optional<std::string> label = services.label ? services.label(node) : std::nullopt;
    const std::uint64_t turn = turn_count();

    bool recording = false;
    {
        auto state = thread.state.borrow_mut();
        // The interpreter's own tap arrives as a plain tap and then a tap at a
        // point; only the first is an action of its own.
        if (event.is<PieceEvent::Tap>() && state->last_tap_id == id) {
            // Released by hand so that bump_revision runs without a borrow, as it does on the
            // other paths.
            state.release();
            bump_revision();
            return;
        }
        if (event.is<PieceEvent::Pressed>()) {
            // Only a press arms the check above. Another recorded kind of event in between clears
            // it, so a later tap on the same element counts again.
            state->last_tap_id = id;
        } else {
            state->last_tap_id.reset();
        }
        recording = state->recording;
    }
    recorder_print_step(*step, label, recording);
    if (recording) {
        // Worked out before the step is moved away on the next line.
        const bool opens_window = opens_input_window(*step);
        recorder_push_step(std::move(*step), std::move(label));
        {
            auto state = thread.state.borrow_mut();
            // Set after the push, which keeps the rule that input_gen implies a last step. A step
            // of another kind closes the window.
            state->input_gen = opens_window ? std::optional<std::uint64_t>(turn) : std::nullopt;
        }
        recorder_publish();
    }
    bump_revision();
}

// Records a route change. If it follows a tap, select or toggle closely, the navigation takes that
// step's place, since replaying both would navigate twice.
void recorder_on_navigation(std::string_view route, std::optional<std::string_view> label_view) {
    RecorderThread& thread = recorder_thread();
    bool recording = false;
    {
        auto state = thread.state.borrow_mut();
        if (!state->recording && !state->log_actions) return;
        recording = state->recording;
    }
    Step step = step::Navigate{std::string(route)};
    std::optional<std::string> label = label_view ? std::optional<std::string>(std::string(*label_view)) : std::nullopt;
    recorder_print_step(step, label, recording);
    if (recording) {
        const std::uint64_t turn = turn_count();
        bool replaced = false;
        {
            auto state = thread.state.borrow_mut();
            if (state->input_gen) {
                if (state->steps.empty()) panic("input_gen implies a last step");
                if (state->labels.empty()) panic("labels align with steps");
                // A count that went backwards is taken as 0 instead of wrapping to a huge number.
                const std::uint64_t since = turn > *state->input_gen ? turn - *state->input_gen : 0;
                // The same turn or the next one still counts: a tap in turn 41 is replaced by a
                // navigation in turn 42, but stays if the navigation comes in turn 43.
                if (since <= 1 && opens_input_window(state->steps.back())) {
                    state->steps.back() = step;
                    state->labels.back() = label;
                    replaced = true;
                }
            }
        }
        // The push may still merge: supersedes lets a navigation replace one directly before it,
        // so a chain of redirects leaves only the last route.
        if (!replaced) recorder_push_step(std::move(step), std::move(label));
        // One action explains at most one navigation, so the window closes whether or not it was
        // used.
        recorder_thread().state.borrow_mut()->input_gen.reset();
        recorder_publish();
    }
    bump_revision();
}

// Trims the label and turns each run of white space, line breaks included, into one space: "  Save
// file " becomes "Save file". Malformed UTF-8 is repaired first, because next_scalar needs
// well-formed text.
std::string recorder_normalise_label(std::string_view label) {
    const std::string text = utf8_lossy(label);
    std::string out;
    std::string_view rest = text;
    bool in_word = false;
    while (!rest.empty()) {
        const auto [c, length] = next_scalar(rest);
        if (is_white_space(c)) {
            in_word = false;
        } else {
            // The space is written when the next word begins, not when a word ends, so none trails
            // at the end.
            if (!in_word && !out.empty()) out += ' ';
            in_word = true;
            out += rest.substr(0, length);
        }
        rest.remove_prefix(length);
    }
    return out;
}

// Builds the printed line without a line break. Missing values get a readable stand: an empty
// route shows as "/", a toggle without a value as "on", an input without text as an empty string.
std::string recorder_step_line(const Step& step, const std::optional<std::string>& label, bool recording) {
    std::string line = recording ? "vuro record ▸ " : "vuroscript ▸ ";
    std::visit(
        Overloaded{
            [&](const step::Tap& tap) { line += "tap " + tap.id; },
            [&](const step::Input& input) {
                line += "input " + input.id + " = " + debug_string(input.text.value_or(""));
            },
            [&](const step::SetValue& set) { line += "set_value " + set.id + " = " + format_f64(set.value); },
            [&](const step::Activate& activate) {
                line += "activate " + activate.id + " = " + std::to_string(activate.index);
            },
            [&](const step::Select& select) { line += "select " + select.id + " = " + std::to_string(select.index); },
            [&](const step::Toggle& toggle) {
                line += "toggle " + toggle.id + " = " + (toggle.value.value_or(true) ? "on" : "off");
            },
            [&](const step::Navigate& navigate) {
                line += "navigate → " + (navigate.route.empty() ? std::string("/") : navigate.route);
            },
            [&](const auto&) { line += ser_step_op_name(step); },
        },
        step);
    if (label) line += "  \"" + recorder_normalise_label(*label) + "\"";
    return line;
}

void recorder_print_step(const Step& step, const std::optional<std::string>& label, bool recording) {
    const std::string line = recorder_step_line(step, label, recording) + "\n";
    // Held as a copy, so the function stays alive while it runs even if it replaces the services.
    const SharedFn<void(std::string_view)> print = recorder_thread().services.print;
    if (print) {
        print(line);
        return;
    }
    // Write errors are dropped: the log must never stop the app.
    static_cast<void>(std::fwrite(line.data(), 1, line.size(), stdout));
    static_cast<void>(std::fflush(stdout));
}

// Adds a step with its label, or overwrites the last pair if the new step supersedes it. Both
// vectors change in the same way on either path, and nothing is published; the caller does that.
void recorder_push_step(Step step, std::optional<std::string> label) {
    auto state = recorder_thread().state.borrow_mut();
    if (!state->steps.empty() && supersedes(state->steps.back(), step)) {
        if (state->labels.empty()) panic("labels align with steps");
        state->steps.back() = std::move(step);
        state->labels.back() = std::move(label);
        return;
    }
    state->steps.push_back(std::move(step));
    state->labels.push_back(std::move(label));
}

// Adds each label as a comment to the YAML of its step. It works on the finished text, counting
// lines that begin with "- " at the left edge as steps, so it depends on steps_to_script_yaml
// starting each step that way and in order.
std::string recorder_render_script(const std::vector<Step>& steps,
                                   const std::vector<std::optional<std::string>>& labels) {
    const std::string yaml = steps_to_script_yaml(steps);
    std::string out;
    std::optional<std::size_t> step_number;
    bool commented = false;
    std::string_view rest = yaml;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        out += line;
        if (line.starts_with("- ")) {
            // The first item gives 0, so step_number indexes steps and labels directly; it is
            // empty before the first item.
            step_number = step_number ? *step_number + 1 : 0;
            commented = false;
        }
        if (step_number && !commented && *step_number < steps.size() && *step_number < labels.size() &&
            labels[*step_number]) {
            const std::optional<std::string> key = comment_key(steps[*step_number]);
            // On a line of blanks the search finds nothing, and the minimum turns that into an
            // empty view instead of a position out of range.
            std::string_view trimmed = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
            if (key && trimmed.starts_with(*key)) {
                // Normalising removes line breaks, so the label cannot run past its comment line.
                // Quotes are dropped so that only the outer pair remains: a line "id: save"
                // labelled Save becomes id: save # "Save".
                std::string label = recorder_normalise_label(*labels[*step_number]);
                std::erase(label, '"');
                out += " # \"" + label + "\"";
                // Only the first matching line of a step gets the label, even if a later line
                // begins with the same key.
                commented = true;
            }
        }
        out += '\n';
    }
    return out;
}

// Writes the whole script, not just the latest step, because a step may have replaced the one
// before it. The text is rendered under the borrow and written after its release.
void recorder_publish() {
    std::optional<std::filesystem::path> path;
    std::string text;
    {
        auto state = recorder_thread().state.borrow_mut();
        if (!state->path) return;
        path = state->path;
        text = recorder_render_script(state->steps, state->labels);
    }
    // A failed write is dropped: the next action writes the whole recording again.
    static_cast<void>(write_file_atomic(*path, text));
}

// Returns a copy, so the caller's list does not change as recording goes on.
std::vector<Step> recorder_steps() { return recorder_thread().state.borrow_mut()->steps; }

}  // namespace vuro::script
