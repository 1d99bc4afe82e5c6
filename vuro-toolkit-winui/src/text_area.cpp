/*
 * Creates, updates and measures native text areas. Creation sets the native control up from its
 * props and records its line limits under the handle; measuring later reads those limits back to
 * clamp the natural height. Updates arrive in one of several boxed types, and a type that is none
 * of them changes nothing.
 */
#include "vuro/toolkit/text_area.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "vuro/base/overloaded.hpp"
#include "vuro/core/piece_props.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/toolkit/native_registry.hpp"
#include "vuro/toolkit/toolkit_operations.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/element_utilities.h"

namespace vuro {
namespace {

struct LineLimitsTag {};
using LineLimits = NativeRegistry<std::pair<std::uint32_t, std::uint32_t>, LineLimitsTag>;

// Three lines give 3 * 20 + 12 = 72.
double lines_height(std::uint32_t lines) { return double(lines) * 20 + 12; }

void set_text(VuroXamlHandle area, const std::string& text) {
    vuro_textarea_xaml_set_text(area, tk_c_text(text).c_str());
}

}  // namespace

VuroXamlHandle tk_text_area_create(const AnyBox& props, PackedNode node) {
    const auto* area = props.get<TextAreaProps>();
    if (area == nullptr) return tk_placeholder_element("vuro.text_area");
    VuroXamlHandle handle = vuro_textarea_xaml_new(tk_c_text(area->placeholder).c_str(), tk_c_text(area->text).c_str(),
                                                   node, &tk_on_textarea_text);
    vuro_textarea_xaml_set_editable(handle, area->editable);
    vuro_textarea_xaml_set_selectable(handle, area->selectable);
    vuro_textarea_xaml_set_spellcheck(handle, area->spellcheck);
    // Zero stays zero and means no upper limit. Otherwise the maximum is raised to at least the
    // minimum, so 4 minimum and 2 maximum lines are kept as 4 and 4.
    const std::uint32_t maximum = area->max_lines == 0 ? 0 : std::max(area->max_lines, area->min_lines);
    LineLimits::insert(handle, {area->min_lines, maximum});
    return handle;
}

void tk_text_area_update(VuroXamlHandle area, const AnyBox& update) {
    // Only the text is taken from full props here; the line limits recorded at creation stay.
    if (const auto* props = update.get<TextAreaProps>()) set_text(area, props->text);
    if (const auto* text = update.get<TextUpdate>()) set_text(area, std::get<TextUpdate::Text>(text->value).text);
    const auto* change = update.get<TextAreaUpdate>();
    if (change == nullptr) return;
    std::visit(Overloaded{
                   [&](const TextAreaUpdate::Text& t) { set_text(area, t.text); },
                   [&](const TextAreaUpdate::Editable& e) { vuro_textarea_xaml_set_editable(area, e.on); },
                   [&](const TextAreaUpdate::Selectable& s) { vuro_textarea_xaml_set_selectable(area, s.on); },
                   [&](const TextAreaUpdate::Spellcheck& s) { vuro_textarea_xaml_set_spellcheck(area, s.on); },
               },
               change->value);
}

Size tk_text_area_measure(VuroXamlHandle area, ProposedSize proposal) {
    double minimum = 32;
    double maximum = std::numeric_limits<double>::infinity();
    if (auto limits = LineLimits::get(area)) {
        minimum = lines_height(limits->first);
        if (limits->second > 0) maximum = lines_height(limits->second);
    }
    // A proposed width is honoured down to 160; without one the area takes 300.
    const double width = proposal.width ? std::max(*proposal.width, 160.0) : 300.0;
    double natural_width = 0;
    double natural_height = 0;
    vuro_xaml_measure(area, width, -1, &natural_width, &natural_height);
    // With limits of 2 and 5 lines the height stays within 52 and 112, so a natural 30 becomes 52
    // and 200 becomes 112.
    return {width, std::min(std::max(natural_height, minimum), maximum)};
}

}  // namespace vuro
