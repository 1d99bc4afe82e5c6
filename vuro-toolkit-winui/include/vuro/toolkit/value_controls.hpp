// The renderers of the value controls that the element factory does not
// build: colour picker, search field, combo box, time and date pickers.
// Each reports its value to its node (a named value, or the text) and sizes
// itself at least to its minimum. Texts holding a NUL go to the native side
// empty rather than cut short.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "vuro/toolkit/renderer_registry.hpp"
#include "vuro/xaml/controls.h"

namespace vuro {

struct ColorProps {  // "vuro.piece.colorpicker"
    std::string title;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool alpha_enabled = false;
};
struct ColorUpdate {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
};

struct SearchProps {  // "vuro.piece.searchfield"
    std::string text;
    std::string placeholder;
};
struct SearchUpdate {
    std::string text;
};

struct ComboProps {  // "vuro.piece.combobox"
    std::vector<std::string> items;
    std::string text;
    std::string placeholder;
};
struct ComboUpdate {
    struct Items {
        std::vector<std::string> items;
    };
    struct Text {
        std::string text;
    };
    std::variant<Items, Text> value;
};

struct TimeProps {  // "vuro.piece.timepicker"
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};
struct TimeUpdate {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
};

struct PickerDate {
    std::int32_t year = 1970;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
};
struct DateProps {  // "vuro.piece.datepicker"
    PickerDate value;
    std::optional<PickerDate> minimum;
    std::optional<PickerDate> maximum;
    std::uint8_t style = 0;  // 2: an inline calendar
};
struct DateUpdate {
    PickerDate date;
};

// The five registrations below, in their order, for the program's renderer list.
std::span<const RendererRegistration> tk_value_control_registrations();

void tk_register_color_picker(RendererEntry& entry);
void tk_register_search_field(RendererEntry& entry);
void tk_register_combo_box(RendererEntry& entry);
void tk_register_time_picker(RendererEntry& entry);
void tk_register_date_picker(RendererEntry& entry);

// Days since 1970-01-01 of a valid date; none for a date that does not exist.
std::optional<std::int64_t> tk_picker_days(std::int32_t year, std::int32_t month, std::int32_t day);

// The native value callbacks.
void tk_on_color_value(VuroCtx node, double red, double green, double blue, double alpha) noexcept;
void tk_on_control_text(VuroCtx node, const char* text) noexcept;
void tk_on_time_value(VuroCtx node, std::int64_t seconds) noexcept;
void tk_on_date_value(VuroCtx node, std::int32_t year, std::int32_t month, std::int32_t day) noexcept;

}  // namespace vuro
