// The control entry points in the recording layer.

#include <algorithm>
#include <cmath>

#include "common/list_text.hpp"
#include "fake_state.hpp"
#include "vuro/xaml/fake_controls.hpp"

namespace vuro::xaml::fake {

namespace {

// Keeps a null pointer distinguishable from an empty text in the call log: null prints bare, an
// empty text as two quotes.
std::string quoted(const char* text) { return text == nullptr ? std::string("null") : fmt::format("\"{}\"", text); }
// Constructing a std::string from a null pointer is undefined, so null is turned into an empty
// text here. Properties therefore cannot tell null from empty; the call log can.
std::string text_of(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// The common frame of the setters below. The injected failure comes before the body, so a setter
// told to fail leaves the records as they were. The name must be the entry point's own, since it
// selects the injection.
template <class F>
void guarded(std::string_view name, F&& body) {
    entry_void(name, [&] {
        fail_if_injected(name);
        body();
    });
}

// A new control element of the kind, with its record; the call log line gets "-> #id".
VuroXamlHandle make(std::string_view name, std::string kind, ControlRecord record) {
    return entry<VuroXamlHandle>(name, nullptr, [&] {
        // Comes before the element is created, so an injected failure leaves no half-made control
        // behind.
        fail_if_injected(name);
        const int id = new_element(std::move(kind));
        element_at(id).control = true;
        // Stored before the handle is made, so whoever gets the handle finds the callbacks and
        // starting properties in place.
        state().controls.records[id] = std::move(record);
        VuroXamlHandle handle = new_handle(id);
        // Appends to the latest log line, which has to be the constructor's own; callers therefore
        // log first and call this straight after.
        state().calls.back() += fmt::format(" -> {}", ref(handle));
        return handle;
    });
}

// Finds the record when the element is one of the given kinds and answers null otherwise. The
// setters treat null as nothing to do, so a call on the wrong kind of element is logged but
// changes nothing. The pointer refers to the stored record, not to a copy.
ControlRecord* control(VuroXamlHandle handle, std::initializer_list<std::string_view> kinds) {
    const Element& element = element_of(handle);
    if (std::find(kinds.begin(), kinds.end(), element.kind) == kinds.end()) return nullptr;
    return &state().controls.records[element.id];
}

// Has no kind check, for the properties and registrations that an element of whatever kind may
// carry. An element without a record gets an empty one on first use.
ControlRecord& any_control(VuroXamlHandle handle) { return state().controls.records[element_of(handle).id]; }

// Adds an empty property when the key is missing, so even a comparison through this function
// leaves the key behind. The result refers to the stored text, and assigning to it changes the
// record.
std::string& prop(ControlRecord& record, std::string_view key) {
    auto it = record.props.find(key);
    if (it == record.props.end()) it = record.props.emplace(std::string(key), std::string()).first;
    return it->second;
}

// Options separated by line feeds, empty ones dropped, joined back with "|".
std::string options_of(const char* text) {
    // "Red", an empty line and "Blue" become "Red|Blue". Indices count the options that remain, so
    // Blue is index 1, not 2.
    std::string joined;
    for (std::string_view line : split_lines(list_text(text))) {
        if (line.empty()) continue;
        if (!joined.empty()) joined.push_back('|');
        joined.append(line);
    }
    return joined;
}

std::size_t option_count(const std::string& joined) {
    // One more than the number of bars: "Red|Blue" has one bar and two options. Empty text needs
    // its own case, or it would count as one option. The count relies on option texts that contain
    // no bar themselves.
    return joined.empty() ? 0 : static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '|')) + 1;
}

// Stays silent when there is no callback or when the control's active flag has been switched off.
// Only text fields are given such a flag; for the other text controls it is null and does not
// block the report. Callers pass a copy of the record, so the callback may change the stored one.
void report_text(const ControlRecord& record, const std::string& text) {
    if (record.text == nullptr || (record.active && !*record.active)) return;
    run_callback("text callback", [&] { record.text(record.ctx, text.c_str()); });
}

// Shared by pickers, which report an option index, and toggles, which report 0 or 1.
void report_index(const ControlRecord& record, std::int32_t value) {
    if (record.index != nullptr) run_callback("index callback", [&] { record.index(record.ctx, value); });
}

// Pads with zeros to a fixed width: year 2024, month 3, day 5 gives "2024-03-05". The date is not
// checked for validity.
std::string date_text(VuroCivilDate date) { return fmt::format("{:04}-{:02}-{:02}", date.year, date.month, date.day); }

}  // namespace

std::string control_prop(VuroXamlHandle handle, std::string_view key) {
    const ControlRecord& record = any_control(handle);
    // Searches instead of using the inserting helper, so reading an unwritten property does not
    // create it.
    auto it = record.props.find(key);
    return it == record.props.end() ? std::string() : it->second;
}

void user_click(VuroXamlHandle handle) {
    // Copied because the click handler may change this control, or create others, while the record
    // is in use.
    const ControlRecord record = any_control(handle);
    if (record.click != nullptr) run_callback("click callback", [&] { record.click(record.ctx); });
}

void user_text(VuroXamlHandle handle, const char* text) {
    ControlRecord& record = any_control(handle);
    // Stored before the report, so a callback that reads the property back sees the new text.
    // Typing the same text again is still reported, unlike a repeated call of the text setters.
    prop(record, "text") = text_of(text);
    report_text(ControlRecord(record), text_of(text));
}

void user_index(VuroXamlHandle handle, std::int32_t value) {
    ControlRecord& record = any_control(handle);
    // Toggles keep their state under "on", everything else under "selected". The value is stored
    // as given, without a check against the picker's options, so a test has to pass a valid index.
    prop(record, element_of(handle).kind == "toggle" ? "on" : "selected") = std::to_string(value);
    report_index(ControlRecord(record), value);
}

// Stores the value and reports it with the caller's phase, even when it equals the present one.
// The programmatic setter reports phase 0.
void user_slide(VuroXamlHandle handle, double value, std::int32_t phase) {
    ControlRecord& record = any_control(handle);
    prop(record, "value") = fmt::format("{}", value);
    const ControlRecord copy = record;
    if (copy.slider != nullptr) run_callback("slider callback", [&] { copy.slider(copy.ctx, value, phase); });
}

// Passes the colour to the callback without storing it; the "color" property changes through the
// constructor and the setter.
void user_color(VuroXamlHandle handle, double red, double green, double blue, double alpha) {
    const ControlRecord record = any_control(handle);
    if (record.color != nullptr)
        run_callback("colour callback", [&] { record.color(record.ctx, red, green, blue, alpha); });
}

// Stores the date as text but hands the callback its year, month and day as separate numbers.
void user_date(VuroXamlHandle handle, VuroCivilDate date) {
    ControlRecord& record = any_control(handle);
    prop(record, "date") = date_text(date);
    const ControlRecord copy = record;
    if (copy.date != nullptr)
        run_callback("date callback", [&] { copy.date(copy.ctx, date.year, date.month, date.day); });
}

// Reports the exact seconds, even within the minute already stored. The programmatic setter
// compares by minutes and makes no report.
void user_time(VuroXamlHandle handle, std::int64_t seconds) {
    ControlRecord& record = any_control(handle);
    prop(record, "time") = std::to_string(seconds);
    const ControlRecord copy = record;
    if (copy.time != nullptr) run_callback("time callback", [&] { copy.time(copy.ctx, seconds); });
}

void user_link(VuroXamlHandle handle, std::size_t index) {
    const ControlRecord record = any_control(handle);
    // The index covers plain runs too, since each added run stores an entry; a run with an empty
    // target is not a link, so clicking it does nothing.
    if (index >= record.links.size() || record.links[index].target.empty()) return;
    // One handler serves the links of all labels. The context that tells them apart travels with
    // the run.
    VuroXamlTextCallback handler = state().controls.link_handler;
    const LinkRun run = record.links[index];
    if (handler != nullptr) run_callback("link callback", [&] { handler(run.ctx, run.target.c_str()); });
}

void raise_focus(VuroXamlHandle handle, std::int32_t state_value) {
    // Iterates over a copy, because a callback may register another focus watch and so reallocate
    // the original list.
    const std::vector<FocusWatch> watches = any_control(handle).focus;
    for (const auto& watch : watches) {
        // The flag is shared with the field and read at each turn. If an earlier callback in this
        // loop replaces the field's handle, the old registrations still waiting are skipped. A
        // watch without a flag stays active.
        if (watch.active && !*watch.active) continue;
        if (watch.callback != nullptr) run_callback("focus callback", [&] { watch.callback(watch.ctx, state_value); });
    }
}

// Calls the matching registrations in the order they were made, from a copy of the list so that a
// handler may add more.
void raise_gesture(VuroXamlHandle handle, std::int32_t kind, std::int32_t phase, double x, double y, double a,
                   double b) {
    const std::vector<GestureWatch> watches = any_control(handle).gestures;
    for (const auto& watch : watches) {
        // Registration stores kinds outside 1 to 7 as 0, so such a watch is reached by raising
        // kind 0, not the number it was registered with.
        if (watch.kind != kind || watch.callback == nullptr) continue;
        run_callback("gesture callback", [&] { watch.callback(watch.ctx, phase, x, y, a, b); });
    }
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

VuroXamlHandle vuro_xaml_label_new(const char* text, int32_t wrap) {
    record("vuro_xaml_label_new", "{}, {}", quoted(text), wrap);
    ControlRecord label;
    // std::to_string turns the comparison into "0" or "1", so a wrap of 5 is stored as "1". The
    // flags built this way below read the same.
    label.props = {{"text", text_of(text)}, {"wrap", std::to_string(wrap != 0)}};
    return make("vuro_xaml_label_new", "label", std::move(label));
}

// Plain text replaces styled runs completely: the run list and links go too, so an old link index
// no longer finds a target.
void vuro_xaml_label_set_text(VuroXamlHandle handle, const char* text) {
    record("vuro_xaml_label_set_text", "{}, {}", ref(handle), quoted(text));
    guarded("vuro_xaml_label_set_text", [&] {
        if (ControlRecord* label = control(handle, {"label"})) {
            prop(*label, "text") = text_of(text);
            prop(*label, "runs").clear();
            label->links.clear();
        }
    });
}

void vuro_xaml_label_runs_clear(VuroXamlHandle handle, VuroCtx ctx) {
    record("vuro_xaml_label_runs_clear", "{}, {}", ref(handle), ctx);
    // This context is shared by the whole layer, not kept per label. Runs added later take it
    // until the next clear, so a label's runs must follow their own clear before another label is
    // cleared.
    state().controls.link_context = ctx;
    guarded("vuro_xaml_label_runs_clear", [&] {
        if (ControlRecord* label = control(handle, {"label"})) {
            prop(*label, "text").clear();
            prop(*label, "runs").clear();
            label->links.clear();
        }
    });
}

// Appends a run to the label: its text joins the "text" property, its style bits go into "runs",
// and its target into the links. Colours and size appear in the call log alone.
void vuro_xaml_label_runs_add(VuroXamlHandle handle, const char* text, int32_t flags, uint32_t color,
                              uint32_t highlight, int32_t size, const char* link) {
    record("vuro_xaml_label_runs_add", "{}, {}, {}, 0x{:08X}, 0x{:08X}, {}, {}", ref(handle), quoted(text), flags,
           color, highlight, size, quoted(link));
    guarded("vuro_xaml_label_runs_add", [&] {
        ControlRecord* label = control(handle, {"label"});
        if (label == nullptr) return;
        prop(*label, "text") += text_of(text);
        std::string& runs = prop(*label, "runs");
        // Text "Hi" with flags 0x81 gives "[Hi:1]", as only the low seven bits are kept. Later
        // runs are set off by a space.
        runs += fmt::format("{}[{}:{}]", runs.empty() ? "" : " ", text_of(text), flags & 0x7F);
        // Added for runs without a link as well, with an empty target, so positions in this list
        // match run positions. The context is captured now, so a later clear of another label does
        // not alter it.
        label->links.push_back(LinkRun{text_of(link), state().controls.link_context});
    });
}

void vuro_xaml_label_link_handler(VuroXamlTextCallback callback) {
    record("vuro_xaml_label_link_handler", "{}", callback != nullptr ? "fn" : "null");
    // Replaces the handler for links already present too, since it is looked up at the click; null
    // turns link reports off.
    state().controls.link_handler = callback;
}

// 1 means centre and 2 right; other values, negative ones included, fall back to left.
void vuro_xaml_label_set_alignment(VuroXamlHandle handle, int32_t alignment) {
    record("vuro_xaml_label_set_alignment", "{}, {}", ref(handle), alignment);
    guarded("vuro_xaml_label_set_alignment", [&] {
        if (ControlRecord* label = control(handle, {"label"}))
            prop(*label, "alignment") = alignment == 1 ? "center" : alignment == 2 ? "right" : "left";
    });
}

// A colour whose top byte is zero clears the property: 0x00FF0000 stores an empty text, while
// 0x80FF0000 is kept as "0x80FF0000".
void vuro_xaml_label_set_color(VuroXamlHandle handle, uint32_t color) {
    record("vuro_xaml_label_set_color", "{}, 0x{:08X}", ref(handle), color);
    guarded("vuro_xaml_label_set_color", [&] {
        if (ControlRecord* label = control(handle, {"label"}))
            prop(*label, "color") = color > 0x00FFFFFFu ? fmt::format("0x{:08X}", color) : std::string();
    });
}

// A weight of zero or less becomes 400. The flags are formatted as bools here, so they read as
// words: size 14.5, weight 0, italic 1, tabular 0 gives "14.5 400 true false".
void vuro_xaml_label_set_font(VuroXamlHandle handle, double size, int32_t weight, int32_t italic, int32_t tabular) {
    record("vuro_xaml_label_set_font", "{}, {}, {}, {}, {}", ref(handle), size, weight, italic, tabular);
    guarded("vuro_xaml_label_set_font", [&] {
        if (ControlRecord* label = control(handle, {"label"}))
            prop(*label, "font") =
                fmt::format("{} {} {} {}", size, weight > 0 ? weight : 400, italic != 0, tabular != 0);
    });
}

void vuro_xaml_label_set_font_family(VuroXamlHandle handle, const char* family) {
    record("vuro_xaml_label_set_font_family", "{}, {}", ref(handle), quoted(family));
    guarded("vuro_xaml_label_set_font_family", [&] {
        // A null family is stored as empty text, the same as an empty name.
        if (ControlRecord* label = control(handle, {"label"})) prop(*label, "family") = text_of(family);
    });
}

void vuro_xaml_label_set_theme_style(VuroXamlHandle handle) {
    record("vuro_xaml_label_set_theme_style", "{}", ref(handle));
    guarded("vuro_xaml_label_set_theme_style", [&] {
        if (ControlRecord* label = control(handle, {"label"})) prop(*label, "style") = "secondary";
    });
}

void vuro_xaml_label_set_selectable(VuroXamlHandle handle, int32_t on) {
    record("vuro_xaml_label_set_selectable", "{}, {}", ref(handle), on);
    guarded("vuro_xaml_label_set_selectable", [&] {
        if (ControlRecord* label = control(handle, {"label"})) prop(*label, "selectable") = std::to_string(on != 0);
    });
}

// Keeps the direction number as given, without mapping or range check.
void vuro_xaml_label_set_text_direction(VuroXamlHandle handle, int32_t direction) {
    record("vuro_xaml_label_set_text_direction", "{}, {}", ref(handle), direction);
    guarded("vuro_xaml_label_set_text_direction", [&] {
        if (ControlRecord* label = control(handle, {"label"}))
            prop(*label, "text_direction") = std::to_string(direction);
    });
}

// Stores the line count unclamped, so zero and negative values can be read back as passed.
void vuro_xaml_label_set_max_lines(VuroXamlHandle handle, int32_t lines) {
    record("vuro_xaml_label_set_max_lines", "{}, {}", ref(handle), lines);
    guarded("vuro_xaml_label_set_max_lines", [&] {
        if (ControlRecord* label = control(handle, {"label"})) prop(*label, "max_lines") = std::to_string(lines);
    });
}

// The click callback and its context are fixed here; the button setters below leave both alone.
VuroXamlHandle vuro_xaml_button_new(const char* label, VuroCtx ctx, VuroXamlCtxCallback click) {
    record("vuro_xaml_button_new", "{}, {}", quoted(label), ctx);
    ControlRecord button;
    button.props = {{"label", text_of(label)}};
    button.ctx = ctx;
    button.click = click;
    return make("vuro_xaml_button_new", "button", std::move(button));
}

void vuro_xaml_button_set_label(VuroXamlHandle handle, const char* label) {
    record("vuro_xaml_button_set_label", "{}, {}", ref(handle), quoted(label));
    guarded("vuro_xaml_button_set_label", [&] {
        ControlRecord* button = control(handle, {"button"});
        if (button == nullptr) return;
        prop(*button, "label") = text_of(label);
        // A plain label replaces earlier icon content, so the icon is dropped and the button no
        // longer counts as icon-only.
        prop(*button, "icon").clear();
        prop(*button, "icon_only") = std::to_string(0);
    });
}

// Chooses one icon from the three sources: the glyph wins over the vector, and the vector over the
// image. With glyph "A" and image "b" the property is "glyph:A". A vector is stored just as the
// word "vector", since its text is in the call log.
void vuro_xaml_button_set_content(VuroXamlHandle handle, const char* label, const char* glyph, const char* image_name,
                                  const char* vector_text, int32_t icon_only) {
    record("vuro_xaml_button_set_content", "{}, {}, {}, {}, {}, {}", ref(handle), quoted(label), quoted(glyph),
           quoted(image_name), quoted(vector_text), icon_only);
    guarded("vuro_xaml_button_set_content", [&] {
        ControlRecord* button = control(handle, {"button"});
        if (button == nullptr) return;
        std::string icon;
        if (!text_of(glyph).empty()) {
            icon = fmt::format("glyph:{}", glyph);
        } else if (!text_of(vector_text).empty()) {
            icon = "vector";
        } else if (!text_of(image_name).empty()) {
            icon = fmt::format("image:{}", image_name);
        }
        // Icon-only needs an icon; without one the request is ignored, because the button would
        // have neither icon nor label to show.
        const bool only = icon_only != 0 && !icon.empty();
        prop(*button, "label") = text_of(label);
        prop(*button, "icon") = icon;
        prop(*button, "icon_only") = std::to_string(only ? 1 : 0);
        // An icon-only button hides its label, so the label moves to the tooltip; otherwise the
        // tooltip is cleared.
        prop(*button, "tooltip") = only ? text_of(label) : std::string();
        // The label serves as accessible name only while the low eight flag bits of the handle are
        // zero. Once they are set, a new label leaves the name alone.
        if ((handle->flags & 0xFF) == 0) prop(*button, "accessible_name") = text_of(label);
    });
}

// Kinds outside 0 to 4 become 0. The two colours are kept for kind 3 alone, so changing to another
// kind clears them.
void vuro_xaml_button_set_kind(VuroXamlHandle handle, int32_t kind, uint32_t background, uint32_t foreground) {
    record("vuro_xaml_button_set_kind", "{}, {}, 0x{:08X}, 0x{:08X}", ref(handle), kind, background, foreground);
    guarded("vuro_xaml_button_set_kind", [&] {
        ControlRecord* button = control(handle, {"button"});
        if (button == nullptr) return;
        prop(*button, "kind") = std::to_string(kind >= 0 && kind <= 4 ? kind : 0);
        prop(*button, "colors") = kind == 3 ? fmt::format("0x{:08X} 0x{:08X}", background, foreground) : std::string();
    });
}

void vuro_xaml_button_set_highlight(VuroXamlHandle handle, int32_t on) {
    record("vuro_xaml_button_set_highlight", "{}, {}", ref(handle), on);
    guarded("vuro_xaml_button_set_highlight",
            [&] { prop(any_control(handle), "highlight") = std::to_string(on != 0); });
}

// Creates the field together with an active flag, which is shared by the record and the table of
// handles. Switching the flag off in one place silences reports and focus watches tied to the old
// handle.
VuroXamlHandle vuro_xaml_text_field_new(const char* text, const char* placeholder, VuroCtx ctx,
                                        VuroXamlTextCallback callback) {
    record("vuro_xaml_text_field_new", "{}, {}, {}", quoted(text), quoted(placeholder), ctx);
    ControlRecord field;
    field.props = {{"text", text_of(text)}, {"placeholder", text_of(placeholder)}, {"secure", "0"}};
    field.ctx = ctx;
    field.text = callback;
    field.active = std::make_shared<bool>(true);
    // Taken before the record is moved into make, after which the local field no longer holds it.
    auto active = field.active;
    VuroXamlHandle handle = make("vuro_xaml_text_field_new", "text_field", std::move(field));
    // Keyed by handle, not by element, because a secure switch gives the same element a second
    // handle. A failed creation adds no entry.
    if (handle != nullptr) state().controls.field_active[handle] = active;
    return handle;
}

void vuro_xaml_text_field_set_text(VuroXamlHandle handle, const char* text) {
    record("vuro_xaml_text_field_set_text", "{}, {}", ref(handle), quoted(text));
    guarded("vuro_xaml_text_field_set_text", [&] {
        ControlRecord* field = control(handle, {"text_field"});
        // Unchanged text returns early without a report, so a binding that writes back the text it
        // was just told does not loop.
        if (field == nullptr || prop(*field, "text") == text_of(text)) return;
        prop(*field, "text") = text_of(text);
        // A programmatic change is reported like typing. The stored text is updated first, so a
        // nested call with the same text ends at the check above.
        report_text(ControlRecord(*field), text_of(text));
    });
}

void vuro_xaml_text_field_set_placeholder(VuroXamlHandle handle, const char* placeholder) {
    record("vuro_xaml_text_field_set_placeholder", "{}, {}", ref(handle), quoted(placeholder));
    guarded("vuro_xaml_text_field_set_placeholder", [&] {
        if (ControlRecord* field = control(handle, {"text_field"})) prop(*field, "placeholder") = text_of(placeholder);
    });
}

void vuro_xaml_text_field_select(VuroXamlHandle handle, int32_t start, int32_t end) {
    record("vuro_xaml_text_field_select", "{}, {}, {}", ref(handle), start, end);
    guarded("vuro_xaml_text_field_select", [&] {
        if (ControlRecord* field = control(handle, {"text_field"}))
            prop(*field, "selection") = fmt::format("{},{}", start, end);
    });
}

// Answers 0 for an element that is not a text field; 0 is also the fallback given to the entry
// wrapper.
int32_t vuro_xaml_field_is_secure(VuroXamlHandle handle) {
    record("vuro_xaml_field_is_secure", "{}", ref(handle));
    return entry("vuro_xaml_field_is_secure", 0, [&] {
        ControlRecord* field = control(handle, {"text_field"});
        return field != nullptr && prop(*field, "secure") == "1" ? 1 : 0;
    });
}

// Switches the field between plain and secure and returns a new handle for the same element. Null
// means no new handle: the old one was already replaced, the element is not a text field, the
// state already matches, or the call failed. After success the old handle's registrations are
// silent and the new context and callbacks take over.
VuroXamlHandle vuro_xaml_field_set_secure(VuroXamlHandle handle, int32_t secure, VuroCtx ctx,
                                          VuroXamlTextCallback callback, VuroXamlFocusCallback focus) {
    record("vuro_xaml_field_set_secure", "{}, {}, {}", ref(handle), secure, ctx);
    return entry<VuroXamlHandle>("vuro_xaml_field_set_secure", nullptr, [&]() -> VuroXamlHandle {
        auto old_active = state().controls.field_active.find(handle);
        ControlRecord* field = control(handle, {"text_field"});
        // A handle that a switch already replaced no longer stands for the field.
        if (old_active == state().controls.field_active.end() || !*old_active->second || field == nullptr)
            return nullptr;
        const std::string wanted = secure != 0 ? "1" : "0";
        // Already in the wanted state, so the present handle, callback and context stay in force.
        if (prop(*field, "secure") == wanted) return nullptr;
        // Switched in place and first: a failure after this never shows the characters.
        prop(*field, "secure") = wanted;
        // An injected failure here leaves the new secure state in place while the old handle, its
        // flag and its callback still work.
        fail_if_injected("vuro_xaml_field_set_secure");
        *old_active->second = false;
        // The record belongs to the element, so later reports go to the new context and callback,
        // whichever handle is used.
        field->ctx = ctx;
        field->text = callback;
        // A new flag, not the old one set back to true: older focus watches hold the old flag and
        // must stay off.
        field->active = std::make_shared<bool>(true);
        // Earlier focus watches are not carried over, so the new handle gets its own, tied to the
        // new flag.
        field->focus.push_back(FocusWatch{ctx, focus, field->active});
        VuroXamlHandle fresh = new_handle(handle->element);
        // The flags live on the handle, so they are copied; otherwise an accessible name noted
        // there would be forgotten by the switch.
        fresh->flags = handle->flags;
        // The old handle keeps its entry with a false flag, which is how a second switch through
        // it is recognised and refused.
        state().controls.field_active[fresh] = field->active;
        state().calls.back() += fmt::format(" -> {}", ref(fresh));
        return fresh;
    });
}

void vuro_xaml_field_set_input_kind(VuroXamlHandle handle, int32_t read_only, int32_t kind, int32_t no_autocorrect) {
    record("vuro_xaml_field_set_input_kind", "{}, {}, {}, {}", ref(handle), read_only, kind, no_autocorrect);
    guarded("vuro_xaml_field_set_input_kind", [&] {
        if (ControlRecord* field = control(handle, {"text_field"}))
            prop(*field, "input") = fmt::format("{} {} {}", read_only != 0, kind, no_autocorrect != 0);
    });
}

// Takes the placeholder before the text, the reverse of the text field. No active flag is set, so
// the area's handle is never retired the way a text field's is.
VuroXamlHandle vuro_textarea_xaml_new(const char* placeholder, const char* text, VuroCtx ctx,
                                      VuroXamlTextCallback callback) {
    record("vuro_textarea_xaml_new", "{}, {}, {}", quoted(placeholder), quoted(text), ctx);
    ControlRecord area;
    area.props = {
        {"text", text_of(text)}, {"placeholder", text_of(placeholder)}, {"selectable", "1"}, {"editable", "1"}};
    area.ctx = ctx;
    area.text = callback;
    return make("vuro_textarea_xaml_new", "text_area", std::move(area));
}

void vuro_textarea_xaml_set_editable(VuroXamlHandle handle, int32_t editable) {
    record("vuro_textarea_xaml_set_editable", "{}, {}", ref(handle), editable);
    guarded("vuro_textarea_xaml_set_editable", [&] {
        if (ControlRecord* area = control(handle, {"text_area"}))
            prop(*area, "editable") = std::to_string(editable != 0);
    });
}

void vuro_textarea_xaml_set_selectable(VuroXamlHandle handle, int32_t selectable) {
    record("vuro_textarea_xaml_set_selectable", "{}, {}", ref(handle), selectable);
    guarded("vuro_textarea_xaml_set_selectable", [&] {
        if (ControlRecord* area = control(handle, {"text_area"}))
            prop(*area, "selectable") = std::to_string(selectable != 0);
    });
}

void vuro_textarea_xaml_set_spellcheck(VuroXamlHandle handle, int32_t on) {
    record("vuro_textarea_xaml_set_spellcheck", "{}, {}", ref(handle), on);
    guarded("vuro_textarea_xaml_set_spellcheck", [&] {
        if (ControlRecord* area = control(handle, {"text_area"})) prop(*area, "spellcheck") = std::to_string(on != 0);
    });
}

void vuro_textarea_xaml_set_text(VuroXamlHandle handle, const char* text) {
    record("vuro_textarea_xaml_set_text", "{}, {}", ref(handle), quoted(text));
    guarded("vuro_textarea_xaml_set_text", [&] {
        ControlRecord* area = control(handle, {"text_area"});
        // The same rule as for text fields: equal text is neither stored nor reported, which ends
        // an echo from the callback.
        if (area == nullptr || prop(*area, "text") == text_of(text)) return;
        prop(*area, "text") = text_of(text);
        report_text(ControlRecord(*area), text_of(text));
    });
}

// Builds the cleaned option list first, since the starting selection is checked against it. Styles
// other than 0 and 1 are stored as 2.
VuroXamlHandle vuro_picker_xaml_new(int32_t style, const char* options, int32_t selected, VuroCtx ctx,
                                    VuroXamlIntCallback callback) {
    record("vuro_picker_xaml_new", "{}, {}, {}, {}", style, quoted(options), selected, ctx);
    ControlRecord picker;
    const std::string joined = options_of(options);
    // With two options the valid indices are 0 and 1; a selection of 2 or of -1 is stored as -1,
    // meaning none. The sign is tested before the cast, which would turn a negative index into a
    // huge one.
    const bool in_range = selected >= 0 && static_cast<std::size_t>(selected) < option_count(joined);
    picker.props = {{"style", std::to_string(style == 0   ? 0
                                             : style == 1 ? 1
                                                          : 2)},
                    {"options", joined},
                    {"selected", std::to_string(in_range ? selected : -1)},
                    {"enabled", "1"}};
    picker.ctx = ctx;
    picker.index = callback;
    return make("vuro_picker_xaml_new", "picker", std::move(picker));
}

// Replaces the options and fits the selection to them without reporting the adjustment to the
// callback.
void vuro_picker_xaml_set_options(VuroXamlHandle handle, const char* options) {
    record("vuro_picker_xaml_set_options", "{}, {}", ref(handle), quoted(options));
    guarded("vuro_picker_xaml_set_options", [&] {
        ControlRecord* picker = control(handle, {"picker"});
        if (picker == nullptr) return;
        const std::string joined = options_of(options);
        const auto count = static_cast<std::int32_t>(option_count(joined));
        // Relies on "selected" holding a number, as the constructor and the index functions write
        // it.
        const std::int32_t selected = std::stoi(prop(*picker, "selected"));
        prop(*picker, "options") = joined;
        // With three options a selection of 4 becomes 2, and -1 becomes 0. An empty list keeps the
        // old number, because clamping needs an upper bound of at least 0.
        if (count > 0) prop(*picker, "selected") = std::to_string(std::clamp(selected, 0, count - 1));
    });
}

void vuro_picker_xaml_set_selected(VuroXamlHandle handle, int32_t index) {
    record("vuro_picker_xaml_set_selected", "{}, {}", ref(handle), index);
    guarded("vuro_picker_xaml_set_selected", [&] {
        ControlRecord* picker = control(handle, {"picker"});
        // An index outside the list, -1 included, is ignored, so this call cannot clear a
        // selection.
        if (picker == nullptr || index < 0 || static_cast<std::size_t>(index) >= option_count(prop(*picker, "options")))
            return;
        // Selecting the present option again is not reported.
        if (prop(*picker, "selected") == std::to_string(index)) return;
        prop(*picker, "selected") = std::to_string(index);
        // Reported after storing, so a callback that sets the same index again stops at the check
        // above.
        report_index(ControlRecord(*picker), index);
    });
}

void vuro_picker_xaml_set_enabled(VuroXamlHandle handle, int32_t enabled) {
    record("vuro_picker_xaml_set_enabled", "{}, {}", ref(handle), enabled);
    guarded("vuro_picker_xaml_set_enabled", [&] {
        if (ControlRecord* picker = control(handle, {"picker"}))
            prop(*picker, "enabled") = std::to_string(enabled != 0);
    });
}

VuroXamlHandle vuro_xaml_toggle_new(int32_t on, VuroCtx ctx, VuroXamlIntCallback callback) {
    record("vuro_xaml_toggle_new", "{}, {}", on, ctx);
    ControlRecord toggle;
    toggle.props = {{"on", std::to_string(on != 0)}};
    toggle.ctx = ctx;
    toggle.index = callback;
    return make("vuro_xaml_toggle_new", "toggle", std::move(toggle));
}

// Treats any non-zero value as on and reports a change as exactly 1 or 0, so passing 5 to an off
// toggle stores "1" and reports 1. Setting the state it already has does nothing.
void vuro_xaml_toggle_set_on(VuroXamlHandle handle, int32_t on) {
    record("vuro_xaml_toggle_set_on", "{}, {}", ref(handle), on);
    guarded("vuro_xaml_toggle_set_on", [&] {
        ControlRecord* toggle = control(handle, {"toggle"});
        const std::string wanted = std::to_string(on != 0);
        if (toggle == nullptr || prop(*toggle, "on") == wanted) return;
        prop(*toggle, "on") = wanted;
        report_index(ControlRecord(*toggle), on != 0 ? 1 : 0);
    });
}

VuroXamlHandle vuro_xaml_slider_new(double value, double minimum, double maximum, double step, VuroCtx ctx,
                                    VuroXamlSliderCallback callback) {
    record("vuro_xaml_slider_new", "{}, {}, {}, {}, {}", value, minimum, maximum, step, ctx);
    ControlRecord slider;
    // The range is kept as text and the value is not clamped to it. A step of zero, below zero or
    // NaN is stored as "default".
    slider.props = {{"value", fmt::format("{}", value)},
                    {"range", fmt::format("{} {}", minimum, maximum)},
                    {"step", step > 0 ? fmt::format("{}", step) : std::string("default")}};
    slider.ctx = ctx;
    slider.slider = callback;
    return make("vuro_xaml_slider_new", "slider", std::move(slider));
}

void vuro_xaml_slider_set_value(VuroXamlHandle handle, double value) {
    record("vuro_xaml_slider_set_value", "{}, {}", ref(handle), value);
    guarded("vuro_xaml_slider_set_value", [&] {
        ControlRecord* slider = control(handle, {"slider"});
        if (slider == nullptr) return;
        const std::string wanted = fmt::format("{}", value);
        // Compares the formatted texts. NaN is excluded because it is unequal even to itself,
        // while its text would match; so setting NaN again is reported again.
        if (!std::isnan(value) && prop(*slider, "value") == wanted) return;
        prop(*slider, "value") = wanted;
        const ControlRecord copy = *slider;
        // A programmatic change carries phase 0; other phases come from the user's side.
        if (copy.slider != nullptr) run_callback("slider callback", [&] { copy.slider(copy.ctx, value, 0); });
    });
}

// A determinate indicator is a bar with a value. An indeterminate one is an active ring of size
// 20, a different element kind, and its value argument is ignored.
VuroXamlHandle vuro_xaml_progress_new(int32_t determinate, int32_t value) {
    record("vuro_xaml_progress_new", "{}, {}", determinate, value);
    ControlRecord progress;
    if (determinate != 0) {
        // The scale runs from 0 to 1000, so 1200 is stored as 1000 and -5 as 0.
        progress.props = {{"value", std::to_string(std::clamp(value, 0, 1000))}};
        return make("vuro_xaml_progress_new", "progress_bar", std::move(progress));
    }
    progress.props = {{"active", "1"}, {"size", "20"}};
    return make("vuro_xaml_progress_new", "progress_ring", std::move(progress));
}

void vuro_xaml_progress_set_value(VuroXamlHandle handle, int32_t value) {
    record("vuro_xaml_progress_set_value", "{}, {}", ref(handle), value);
    guarded("vuro_xaml_progress_set_value", [&] {
        // Limited to bars: on an indeterminate indicator, which is a ring, the call is logged and
        // has no other effect.
        if (ControlRecord* bar = control(handle, {"progress_bar"}))
            prop(*bar, "value") = std::to_string(std::clamp(value, 0, 1000));
    });
}

VuroXamlHandle vuro_xaml_progress_ring_new(int32_t large, int32_t active) {
    record("vuro_xaml_progress_ring_new", "{}, {}", large, active);
    ControlRecord ring;
    // 48 for a large ring and 32 for a normal one, against the 20 of the ring made for
    // indeterminate progress.
    ring.props = {{"active", std::to_string(active != 0)}, {"size", large != 0 ? "48" : "32"}};
    return make("vuro_xaml_progress_ring_new", "progress_ring", std::move(ring));
}

void vuro_xaml_progress_ring_set_active(VuroXamlHandle handle, int32_t active) {
    record("vuro_xaml_progress_ring_set_active", "{}, {}", ref(handle), active);
    guarded("vuro_xaml_progress_ring_set_active", [&] {
        // Also works on the ring that vuro_xaml_progress_new makes, since both share the kind.
        if (ControlRecord* ring = control(handle, {"progress_ring"}))
            prop(*ring, "active") = std::to_string(active != 0);
    });
}

VuroXamlHandle vuro_xaml_divider_new(int32_t vertical) {
    record("vuro_xaml_divider_new", "{}", vertical);
    ControlRecord divider;
    divider.props = {{"vertical", std::to_string(vertical != 0)}};
    return make("vuro_xaml_divider_new", "divider", std::move(divider));
}

// Notes the request in a property without calling the focus callbacks; a test raises those
// separately.
void vuro_xaml_set_focused(VuroXamlHandle handle, int32_t focused) {
    record("vuro_xaml_set_focused", "{}, {}", ref(handle), focused);
    guarded("vuro_xaml_set_focused", [&] { prop(any_control(handle), "focused") = std::to_string(focused != 0); });
}

void vuro_xaml_enable_focus(VuroXamlHandle handle, VuroCtx ctx, VuroXamlFocusCallback callback) {
    record("vuro_xaml_enable_focus", "{}, {}", ref(handle), ctx);
    guarded("vuro_xaml_enable_focus", [&] {
        if (handle == nullptr) return;
        // Looked up by handle, so a watch made on a text field ends when a secure switch retires
        // that handle. A handle without an entry gives a null flag, and its watch stays active.
        auto it = state().controls.field_active.find(handle);
        auto active = it == state().controls.field_active.end() ? nullptr : it->second;
        // Registrations add up: enabling focus twice gives two callbacks for each raise.
        any_control(handle).focus.push_back(FocusWatch{ctx, callback, active});
    });
}

void vuro_xaml_enable_gesture(VuroXamlHandle handle, VuroCtx ctx, int32_t kind, VuroXamlGestureCallback callback) {
    record("vuro_xaml_enable_gesture", "{}, {}, {}", ref(handle), ctx, kind);
    guarded("vuro_xaml_enable_gesture", [&] {
        // Kinds 1 to 7 are kept and others become 0, so a kind of 9 is stored as 0. Repeated
        // registrations are all kept.
        any_control(handle).gestures.push_back(GestureWatch{ctx, kind >= 1 && kind <= 7 ? kind : 0, callback});
    });
}

// Leaves just a log line; the focus callback is not stored, so raise_focus does not reach it.
void vuro_xaml_set_tab_stop(VuroXamlHandle handle, int32_t tab_stop, VuroCtx ctx, VuroXamlFocusCallback) {
    record("vuro_xaml_set_tab_stop", "{}, {}, {}", ref(handle), tab_stop, ctx);
}

VuroXamlHandle vuro_colorpicker_xaml_new(double red, double green, double blue, double alpha, int32_t alpha_enabled,
                                         const char* title, VuroCtx ctx, VuroXamlColorCallback callback) {
    record("vuro_colorpicker_xaml_new", "{}, {}, {}, {}, {}, {}, {}", red, green, blue, alpha, alpha_enabled,
           quoted(title), ctx);
    ControlRecord picker;
    // The four components are joined by spaces in the order red, green, blue, alpha. Whether alpha
    // may be edited is visible in the call log only.
    picker.props = {{"color", fmt::format("{} {} {} {}", red, green, blue, alpha)}, {"title", text_of(title)}};
    picker.ctx = ctx;
    picker.color = callback;
    return make("vuro_colorpicker_xaml_new", "color_picker", std::move(picker));
}

// Changes the stored colour without calling the colour callback, unlike the slider and text
// setters.
void vuro_colorpicker_xaml_set_color(VuroXamlHandle handle, double red, double green, double blue, double alpha) {
    record("vuro_colorpicker_xaml_set_color", "{}, {}, {}, {}, {}", ref(handle), red, green, blue, alpha);
    guarded("vuro_colorpicker_xaml_set_color", [&] {
        if (ControlRecord* picker = control(handle, {"color_picker"}))
            prop(*picker, "color") = fmt::format("{} {} {} {}", red, green, blue, alpha);
    });
}

// Search boxes share the text callback with fields and areas, so user_text works on them
// unchanged.
VuroXamlHandle vuro_search_xaml_new(const char* placeholder, const char* text, VuroCtx ctx,
                                    VuroXamlTextCallback callback) {
    record("vuro_search_xaml_new", "{}, {}, {}", quoted(placeholder), quoted(text), ctx);
    ControlRecord search;
    search.props = {{"placeholder", text_of(placeholder)}, {"text", text_of(text)}};
    search.ctx = ctx;
    search.text = callback;
    return make("vuro_search_xaml_new", "search", std::move(search));
}

void vuro_search_xaml_set_text(VuroXamlHandle handle, const char* text) {
    record("vuro_search_xaml_set_text", "{}, {}", ref(handle), quoted(text));
    guarded("vuro_search_xaml_set_text", [&] {
        ControlRecord* search = control(handle, {"search"});
        // Equal text ends the call, so a callback that sets the text it received does not start
        // another report.
        if (search == nullptr || prop(*search, "text") == text_of(text)) return;
        prop(*search, "text") = text_of(text);
        report_text(ControlRecord(*search), text_of(text));
    });
}

VuroXamlHandle vuro_combo_xaml_new(const char* items, const char* text, const char* placeholder, VuroCtx ctx,
                                   VuroXamlTextCallback callback) {
    record("vuro_combo_xaml_new", "{}, {}, {}, {}", quoted(items), quoted(text), quoted(placeholder), ctx);
    ControlRecord combo;
    // The text is free and need not be one of the options, so no selected index is kept.
    combo.props = {{"options", options_of(items)}, {"text", text_of(text)}, {"placeholder", text_of(placeholder)}};
    combo.ctx = ctx;
    combo.text = callback;
    return make("vuro_combo_xaml_new", "combo", std::move(combo));
}

void vuro_combo_xaml_set_items(VuroXamlHandle handle, const char* items) {
    record("vuro_combo_xaml_set_items", "{}, {}", ref(handle), quoted(items));
    guarded("vuro_combo_xaml_set_items", [&] {
        // Changing the choices leaves the typed text alone, even when it is no longer among them.
        if (ControlRecord* combo = control(handle, {"combo"})) prop(*combo, "options") = options_of(items);
    });
}

// Stores the text without a report, unlike the setters of fields, areas and search boxes.
void vuro_combo_xaml_set_text(VuroXamlHandle handle, const char* text) {
    record("vuro_combo_xaml_set_text", "{}, {}", ref(handle), quoted(text));
    guarded("vuro_combo_xaml_set_text", [&] {
        if (ControlRecord* combo = control(handle, {"combo"})) prop(*combo, "text") = text_of(text);
    });
}

// The minimum and maximum go into the log line and are not enforced or stored, so a date outside
// them is accepted. The log shows "none" for a bound whose flag is 0.
VuroXamlHandle vuro_datetime_xaml_date_new(int32_t inline_calendar, VuroCivilDate value, int32_t has_minimum,
                                           VuroCivilDate minimum, int32_t has_maximum, VuroCivilDate maximum,
                                           VuroCtx ctx, VuroXamlDateCallback callback) {
    record("vuro_datetime_xaml_date_new", "{}, {}, {}, {}, {}", inline_calendar, date_text(value),
           has_minimum != 0 ? date_text(minimum) : "none", has_maximum != 0 ? date_text(maximum) : "none", ctx);
    ControlRecord picker;
    picker.props = {{"date", date_text(value)}};
    picker.ctx = ctx;
    picker.date = callback;
    // The form decides the element kind; both kinds carry the same "date" property and callback.
    return make("vuro_datetime_xaml_date_new", inline_calendar != 0 ? "calendar" : "date_picker", std::move(picker));
}

void vuro_datetime_xaml_date_set(VuroXamlHandle handle, VuroCivilDate date) {
    record("vuro_datetime_xaml_date_set", "{}, {}", ref(handle), date_text(date));
    guarded("vuro_datetime_xaml_date_set", [&] {
        // Accepts both forms of the date control. The callback is not called, so a programmatic
        // date is silent.
        if (ControlRecord* picker = control(handle, {"calendar", "date_picker"}))
            prop(*picker, "date") = date_text(date);
    });
}

VuroXamlHandle vuro_datetime_xaml_time_new(int64_t seconds, VuroCtx ctx, VuroXamlTimeCallback callback) {
    record("vuro_datetime_xaml_time_new", "{}, {}", seconds, ctx);
    ControlRecord picker;
    // Keeps the full seconds, even though the setter below compares whole minutes.
    picker.props = {{"time", std::to_string(seconds)}};
    picker.ctx = ctx;
    picker.time = callback;
    return make("vuro_datetime_xaml_time_new", "time_picker", std::move(picker));
}

void vuro_datetime_xaml_time_set(VuroXamlHandle handle, int64_t seconds) {
    record("vuro_datetime_xaml_time_set", "{}, {}", ref(handle), seconds);
    guarded("vuro_datetime_xaml_time_set", [&] {
        ControlRecord* picker = control(handle, {"time_picker"});
        // Times within one minute count as equal: 3600 and 3659 both give 60, so the stored value
        // stays, while 3660 gives 61 and replaces it. Parsing relies on "time" holding a number,
        // as the constructor and user_time write it.
        if (picker == nullptr || std::stoll(prop(*picker, "time")) / 60 == seconds / 60) return;
        // Stores the new seconds without calling the time callback.
        prop(*picker, "time") = std::to_string(seconds);
    });
}

}  // extern "C"
