// Creation props and property updates of the piece kinds whose state the
// tree host mirrors. The host recognises them by exact type identity and
// reads only the fields below; the toolkit reads the whole value. Values of
// any other type reach the toolkit unmirrored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <memory>

#include "vuro/spec/color.hpp"

namespace vuro {

// Held behind a shared pointer so that this header does not need the run type.
struct LabelRun;
using SharedLabelRuns = std::shared_ptr<const std::vector<LabelRun>>;

// A label's text style, stored and handed back unchanged by the host.
struct LabelStyle {
    std::uint8_t text_style = 0;  // 0-12; 11 and 12 carry a size, 12 a font family
    double size = 0;
    std::string font_family;
    std::uint8_t italic = 0;
    std::uint8_t second_style = 0;
    std::uint8_t weight = 255;  // 255: none
    friend bool operator==(const LabelStyle&, const LabelStyle&) = default;
};

struct LabelProps {  // "vuro.label"
    std::string text;
    LabelStyle style;
    // What the host does not mirror; the toolkit draws it.
    std::optional<Color> color{};  // none: the theme's text colour
    double size_factor = 1.0;
    std::uint8_t third_flag = 0;
    SharedLabelRuns runs{};  // none: no runs
    std::uint32_t field = 0;
    std::uint8_t secondary = 0;  // the theme's secondary text brush, under the label's own colour
    std::uint8_t wrap = 0;
    std::uint8_t max_lines = 0;       // a wrapping label's most lines, the last elided; 0: no limit
    std::uint8_t alignment = 0;       // 0 leading, 1 centre, 2 trailing
    std::uint8_t text_direction = 0;  // 0 the layout's, 1 left to right, 2 the text's first strong letter's
};
struct NavMenuProps {  // "vuro.nav_menu"
    std::optional<std::uint32_t> selected_index;
};
struct ButtonProps {  // "vuro.button"
    std::string title;
    std::uint8_t enabled = 1;
    std::uint8_t checked = 0;  // highlighted
    std::uint8_t style = 0;    // 3: tinted with `tint`
    std::optional<Color> tint{};
    std::optional<std::string> icon{};
    std::uint8_t icon_only = 0;
};
struct ToggleProps {  // "vuro.toggle"
    std::uint8_t on = 0;
    std::uint8_t enabled = 1;
};
struct SliderProps {  // "vuro.slider"
    double value = 0;
    std::uint8_t enabled = 1;
    std::optional<double> step{};  // none: the toolkit divides the range into 1000 steps
    double minimum = 0;
    double maximum = 1;
};
struct TextFieldProps {  // "vuro.text_field"
    std::string text;
    std::string placeholder;
    std::uint8_t enabled = 1;
};
struct ProgressProps {  // "vuro.progress"; no value: indeterminate
    std::optional<double> value;
    std::uint8_t active = 1;
    std::uint8_t large = 0;  // a ring of 48 units instead of 32
};
struct PickerProps {  // "vuro.picker"
    std::vector<std::string> options;
    std::uint64_t selected = 0;
    std::uint8_t enabled = 1;
    std::vector<std::uint64_t> tags{};  // carried for the application; nothing reads them
    std::uint8_t style = 0;             // 0: a drop-down menu; else all options shown at once
};
// A text field's input settings, sent as a "vuro.text_field" update after
// the secure flag has gone through `tree_set_secure` (which may rebuild the
// native field). The field does not enforce `max_length`: its handler does.
struct TextInputOptions {
    std::optional<std::uint32_t> max_length{};
    std::uint8_t secure = 0;
    std::uint8_t input_flag = 0;   // handed to the native field's input kind as its read-only flag
    std::uint8_t input_extra = 0;  // carried, not read
    std::uint8_t keyboard = 0;     // 0-11, the toolkit's keyboard table
    friend bool operator==(const TextInputOptions&, const TextInputOptions&) = default;
};
struct TextAreaProps {  // "vuro.text_area"
    std::string text;
    std::string placeholder = {};
    std::uint32_t min_lines = 1;
    std::uint32_t max_lines = 0;  // 0: no maximum
    std::uint8_t editable = 1;
    std::uint8_t selectable = 1;
    std::uint8_t spellcheck = 1;
};

struct LabelUpdate {
    struct Text {
        std::string text;
    };
    struct Tint {
        Color color;
    };
    struct Style {
        LabelStyle style;
    };
    struct TextWithRuns {
        std::string text;
        SharedLabelRuns runs;
    };
    std::variant<Text, Tint, Style, TextWithRuns> value;
};
struct ButtonUpdate {
    struct Title {
        std::string title;
        std::optional<std::string> second;
    };
    struct Label {
        std::string title;
    };
    struct Enabled {
        std::uint8_t enabled = 0;
    };
    struct Checked {
        std::uint8_t checked = 0;
    };
    struct Style {
        std::uint8_t style = 0;
        std::optional<Color> tint;
    };
    std::variant<Title, Label, Enabled, Checked, Style> value;
};
struct FlagUpdate {
    bool which = false;  // set: enabled; clear: checked
    std::uint8_t value = 0;
};
struct SliderUpdate {
    bool is_enabled = false;
    std::uint8_t enabled = 0;
    double value = 0;
};
struct ChoiceUpdate {
    struct Selected {
        std::uint64_t index = 0;
    };
    struct Options {
        std::vector<std::string> options;
    };
    struct Enabled {
        std::uint8_t enabled = 0;
    };
    std::variant<Selected, Options, Enabled> value;
};
struct TextUpdate {
    struct Text {
        std::string text;
    };
    std::variant<Text> value;
};
struct ProgressUpdate {
    struct Indeterminate {};
    struct Value {
        double value = 0;
    };
    struct Active {
        std::uint8_t active = 0;
    };
    std::variant<Indeterminate, Value, Active> value;
};
// The pieces' common property update.
struct PiecePropUpdate {
    // `flag`: the echo of the field's own report, which leaves the field alone.
    // `heard`: the text the program last heard from the field or put into it;
    // a field holding anything else has an edit the program has not heard yet,
    // keeps it and drops the write (the program hears the edit next and writes
    // again from it). None: the text replaces whatever the field holds.
    struct Text {
        std::string text;
        std::uint8_t flag = 0;
        std::optional<std::string> heard{};
    };
    struct Enabled {
        std::uint8_t enabled = 0;
    };
    struct Wide {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
    };
    std::variant<Text, Enabled, Wide> value;
};
struct NavMenuUpdate {
    struct Items {
        std::optional<std::uint32_t> selected_index;
    };
    struct RowValues {
        std::vector<std::pair<std::uint64_t, std::optional<double>>> values;
    };
    struct Select {
        std::optional<std::uint32_t> index;
    };
    std::variant<Items, RowValues, Select> value;
};

}  // namespace vuro
