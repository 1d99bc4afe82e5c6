#include "vuro/toolkit/column_conversions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"
#include "vuro/spec/assets.hpp"

namespace vuro {

// Replaces byte for byte, so the length stays the same. Other control characters, such as the \x1f
// used between options, pass through.
std::string tk_field_text(std::string_view text) {
    std::string copy(text);
    std::replace_if(
        copy.begin(), copy.end(), [](char c) { return c == '\t' || c == '\n'; }, ' ');
    return copy;
}

std::string tk_join_texts(const std::vector<std::string>& texts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += texts[i];
    }
    return joined;
}

// The first component lands in the lowest byte and fractions are cut off: {1.0, 0.5, 0, 1.0} gives
// 255 + 127 * 256 + 0 + 255 * 16777216 = 4278222847. Four zero components give "0" as well, the
// same text as no colour.
std::vector<std::string> tk_colour_column_values(const std::vector<std::optional<std::array<double, 4>>>& colours) {
    std::vector<std::string> values;
    values.reserve(colours.size());
    for (const auto& colour : colours) {
        if (!colour) {
            values.emplace_back("0");
            continue;
        }
        std::uint64_t packed = 0;
        std::uint64_t weight = 1;
        for (double component : *colour) {
            // NaN counts as 0, like any other value below the range.
            double clamped = component > 0 ? std::min(component, 1.0) : 0.0;
            packed += static_cast<std::uint64_t>(clamped * 255.0) * weight;
            weight *= 256;
        }
        values.push_back(std::to_string(packed));
    }
    return values;
}

std::optional<std::string> tk_vector_markup(std::string_view name) {
    // The asset lookup keeps the name inside the vector root.
    auto path = spec_vector_geometry_path(name);
    // An unknown name and an unreadable file look the same to callers, which then fall back to
    // another form of the symbol or to empty markup.
    if (!path) return std::nullopt;
    auto content = read_file(*path);
    if (!content) return std::nullopt;
    return std::move(*content);
}

std::vector<std::string> tk_markup_column_values(const std::vector<std::optional<std::string>>& icon_names) {
    std::vector<std::string> values;
    values.reserve(icon_names.size());
    for (const auto& name : icon_names) {
        std::string markup = name ? tk_vector_markup(*name).value_or("") : "";
        // Callers join these values with line feeds, so a line feed inside the markup would start
        // a new entry and shift the ones after it.
        std::replace(markup.begin(), markup.end(), '\n', '\x1f');
        values.push_back(std::move(markup));
    }
    return values;
}

namespace {
template <std::size_t N>
std::string fixed_text(const char (&field)[N]) {
    // A name that fills its field has no terminating NUL, so the search for the end is bounded by
    // the size of the field.
    return utf8_lossy(std::string_view(field, ::strnlen(field, N)));
}
}  // namespace

std::vector<MonitorRecord> tk_monitor_records(const VuroXamlMonitor* records, std::size_t count) {
    std::vector<MonitorRecord> monitors;
    // A null array gives an empty list whatever the count says.
    if (!records) return monitors;
    monitors.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const VuroXamlMonitor& native = records[i];
        MonitorRecord monitor;
        monitor.id = fixed_text(native.device_id);
        monitor.name = fixed_text(native.device_name);
        monitor.frame = {native.left, native.top, native.width, native.height};
        monitor.work_area = {native.work_left, native.work_top, native.work_width, native.work_height};
        // NaN, infinity, zero and negative scales become 1.0, so readers can divide by the scale.
        monitor.scale = std::isfinite(native.scale) && native.scale > 0 ? native.scale : 1.0;
        monitor.primary = native.primary != 0;
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

}  // namespace vuro
