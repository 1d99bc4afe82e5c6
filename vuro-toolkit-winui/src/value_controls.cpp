/*
 * Connects five native value controls (colour picker, search field, combo box, time picker and
 * date picker) to the renderer. Each register function fills a RendererEntry with a kind, a create
 * step, an update step and a measure step. Create unpacks typed props and gives the native control
 * its node and a callback; that callback later turns the native value into a PieceEvent on the
 * same node. Updates of another type than the control expects are ignored, while wrong props at
 * creation are reported through tk_renderer_wrong_props.
 */
#include "vuro/toolkit/value_controls.hpp"

#include <algorithm>

#include "vuro/base/civil_date.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/toolkit/column_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/xaml/element_utilities.h"

namespace vuro {
namespace {

// Sent empty when it holds a NUL, so the control never shows a cut text.
std::string whole_text(std::string_view text) {
    return text.find('\0') == std::string_view::npos ? std::string(text) : std::string();
}

// The check runs on the joined text, so one NUL anywhere in it empties the whole list, not a
// single item.
std::string joined_items(const std::vector<std::string>& items) { return whole_text(tk_join_texts(items, "\n")); }

// A proposed width replaces the measured one, but the minimum applies to both, and the height is
// at least 32. With a minimum of 160, a proposal of 100 and a measured height of 20, the result is
// 160 by 32.
std::pair<double, double> measured(VuroXamlHandle element, std::optional<double> proposed, double minimum_width) {
    double width = 0;
    double height = 0;
    vuro_xaml_measure(element, -1, -1, &width, &height);
    return {std::max(proposed.value_or(width), minimum_width), std::max(height, 32.0)};
}

// Drops the proposal, so the control keeps its own measured width: with a minimum of 88, a
// measured 70 gives 88 and a measured 120 stays 120.
SharedFn<std::pair<double, double>(VuroXamlHandle, std::optional<double>)> fixed_measure(double minimum_width) {
    return [minimum_width](VuroXamlHandle element, std::optional<double>) {
        return measured(element, std::nullopt, minimum_width);
    };
}

// Lets the parent's proposal set the width; the measured width counts just when nothing is
// proposed.
SharedFn<std::pair<double, double>(VuroXamlHandle, std::optional<double>)> proposed_measure(double minimum_width) {
    return [minimum_width](VuroXamlHandle element, std::optional<double> proposed) {
        return measured(element, proposed, minimum_width);
    };
}

// The reference points into props, so it must not be kept beyond the box.
template <class T>
const T& props_of(const AnyBox& props, std::string_view type) {
    const T* typed = props.get<T>();
    // This call has to leave the function by not returning, since the next line dereferences the
    // pointer.
    if (typed == nullptr) tk_renderer_wrong_props(type);
    return *typed;
}

// Seconds since midnight: 13:05:09 gives 46800 + 300 + 9 = 47109. Ranges are not checked here.
std::int64_t seconds_of(std::uint8_t hour, std::uint8_t minute, std::uint8_t second) {
    return std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
}

VuroCivilDate native_date(const PickerDate& date) { return {date.year, date.month, date.day}; }

}  // namespace

std::span<const RendererRegistration> tk_value_control_registrations() {
    // Static storage keeps the returned span valid after the call.
    static constexpr RendererRegistration kRegistrations[] = {
        &tk_register_color_picker, &tk_register_search_field, &tk_register_combo_box,
        &tk_register_time_picker,  &tk_register_date_picker,
    };
    return kRegistrations;
}

std::optional<std::int64_t> tk_picker_days(std::int32_t year, std::int32_t month, std::int32_t day) {
    // Runs before the casts below: a negative day would turn into a huge unsigned number, and
    // days_in_month is asked just about months 1 to 12.
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    // The day is checked against its own month and year, so 31 April yields no value instead of
    // sliding into May.
    if (static_cast<unsigned>(day) > days_in_month(year, static_cast<unsigned>(month))) return std::nullopt;
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

void tk_on_color_value(VuroCtx node, double red, double green, double blue, double alpha) noexcept {
    native_event_guard_void([&] {
        // The colour travels as text and the number stays 0; the time and date events do the
        // reverse.
        tk_emit_event(node, PieceEvent::Named{spec_color_text({red, green, blue, alpha}), "colorpicker:value", 0});
    });
}

// Serves both the search field and the combo box, which report edits as the same TextChanged
// event.
void tk_on_control_text(VuroCtx node, const char* text) noexcept {
    native_event_guard_void([&] { tk_emit_event(node, PieceEvent::TextChanged{tk_native_text(text)}); });
}

void tk_on_time_value(VuroCtx node, std::int64_t seconds) noexcept {
    native_event_guard_void([&] {
        tk_emit_event(node, PieceEvent::Named{"", "timepicker:value", static_cast<double>(seconds)});
    });
}

void tk_on_date_value(VuroCtx node, std::int32_t year, std::int32_t month, std::int32_t day) noexcept {
    native_event_guard_void([&] {
        auto days = tk_picker_days(year, month, day);
        // An impossible date from the control is dropped without an event.
        if (!days) return;
        tk_emit_event(node, PieceEvent::Named{"", "datepicker:value", static_cast<double>(*days)});
    });
}

void tk_register_color_picker(RendererEntry& entry) {
    entry.kind = "vuro.piece.colorpicker";
    entry.create = [](const AnyBox& props, PackedNode node) {
        const auto& color = props_of<ColorProps>(props, "ColorProps");
        return vuro_colorpicker_xaml_new(color.red, color.green, color.blue, color.alpha, color.alpha_enabled ? 1 : 0,
                                         whole_text(color.title).c_str(), node, &tk_on_color_value);
    };
    entry.update = [](VuroXamlHandle element, const AnyBox& update) {
        // A null result means the update carries another type, and the control is left as it is.
        if (const auto* color = update.get<ColorUpdate>()) {
            vuro_colorpicker_xaml_set_color(element, color->red, color->green, color->blue, color->alpha);
        }
    };
    entry.measure = fixed_measure(88);
}

void tk_register_search_field(RendererEntry& entry) {
    entry.kind = "vuro.piece.searchfield";
    entry.create = [](const AnyBox& props, PackedNode node) {
        const auto& search = props_of<SearchProps>(props, "SearchProps");
        return vuro_search_xaml_new(whole_text(search.placeholder).c_str(), whole_text(search.text).c_str(), node,
                                    &tk_on_control_text);
    };
    entry.update = [](VuroXamlHandle element, const AnyBox& update) {
        if (const auto* search = update.get<SearchUpdate>()) {
            vuro_search_xaml_set_text(element, whole_text(search->text).c_str());
        }
    };
    entry.measure = proposed_measure(160);
}

void tk_register_combo_box(RendererEntry& entry) {
    entry.kind = "vuro.piece.combobox";
    entry.create = [](const AnyBox& props, PackedNode node) {
        const auto& combo = props_of<ComboProps>(props, "ComboProps");
        // The items cross the C boundary as one string with a newline between entries, both here
        // and in the update.
        return vuro_combo_xaml_new(joined_items(combo.items).c_str(), whole_text(combo.text).c_str(),
                                   whole_text(combo.placeholder).c_str(), node, &tk_on_control_text);
    };
    entry.update = [](VuroXamlHandle element, const AnyBox& update) {
        const auto* combo = update.get<ComboUpdate>();
        if (combo == nullptr) return;
        // An update replaces either the items or the text, not both.
        if (const auto* items = std::get_if<ComboUpdate::Items>(&combo->value)) {
            vuro_combo_xaml_set_items(element, joined_items(items->items).c_str());
        } else {
            // The get relies on ComboUpdate holding just these two alternatives; a further one
            // would end up here and throw.
            vuro_combo_xaml_set_text(element, whole_text(std::get<ComboUpdate::Text>(combo->value).text).c_str());
        }
    };
    entry.measure = proposed_measure(120);
}

void tk_register_time_picker(RendererEntry& entry) {
    entry.kind = "vuro.piece.timepicker";
    entry.create = [](const AnyBox& props, PackedNode node) {
        const auto& time = props_of<TimeProps>(props, "TimeProps");
        // The control takes one count of seconds, the same unit tk_on_time_value hands back.
        return vuro_datetime_xaml_time_new(seconds_of(time.hour, time.minute, time.second), node, &tk_on_time_value);
    };
    entry.update = [](VuroXamlHandle element, const AnyBox& update) {
        if (const auto* time = update.get<TimeUpdate>()) {
            vuro_datetime_xaml_time_set(element, seconds_of(time->hour, time->minute, time->second));
        }
    };
    entry.measure = fixed_measure(120);
}

void tk_register_date_picker(RendererEntry& entry) {
    entry.kind = "vuro.piece.datepicker";
    entry.create = [](const AnyBox& props, PackedNode node) {
        const auto& date = props_of<DateProps>(props, "DateProps");
        // The native call takes a plain date for each bound plus a flag saying whether it applies.
        // A missing bound is sent as flag 0 with a zero date as filler. Style 2 maps to 1 and
        // other styles to 0.
        return vuro_datetime_xaml_date_new(
            date.style == 2 ? 1 : 0, native_date(date.value), date.minimum ? 1 : 0,
            native_date(date.minimum.value_or(PickerDate{0, 0, 0})), date.maximum ? 1 : 0,
            native_date(date.maximum.value_or(PickerDate{0, 0, 0})), node, &tk_on_date_value);
    };
    entry.update = [](VuroXamlHandle element, const AnyBox& update) {
        if (const auto* date = update.get<DateUpdate>()) vuro_datetime_xaml_date_set(element, native_date(date->date));
    };
    entry.measure = fixed_measure(120);
}

}  // namespace vuro
