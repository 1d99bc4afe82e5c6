/*
 * Holds the list of notification-area items and works out what each update changes. set finds or
 * creates an item by id and reports whether its image needs rebuilding; retain then drops the
 * items whose ids are not named. Lookup is a linear search by id or by number, and both return
 * pointers into the vector that holds the items.
 */
#include "common/status_icons.hpp"

#include <algorithm>
#include <set>

#include "common/list_text.hpp"
#include "vuro/base/text.hpp"

namespace vuro::xaml {

StatusIconUpdate StatusIcons::set(std::string_view id, std::string_view tooltip, std::string_view glyph,
                                  std::string_view image_path, std::int32_t template_image, std::uint64_t activation,
                                  std::string_view menu) {
    StatusIconUpdate update;
    // The returned pointer goes into items_, so a later creation, retain or clear can leave it
    // dangling.
    update.icon = find(id);
    if (update.icon == nullptr) {
        items_.push_back(StatusIcon{std::string(id), next_number_++, {}, {}, 0, {}, {}, 0});
        update.icon = &items_.back();
        update.created = true;
    }
    StatusIcon& icon = *update.icon;
    // A new item counts as changed even when its glyph and path are empty, since no image was made
    // for it yet. Tooltip, activation and menu are replaced on each call without setting the flag.
    if (update.created || icon.glyph != glyph || icon.image_path != image_path ||
        icon.template_image != template_image) {
        icon.glyph = std::string(glyph);
        icon.image_path = std::string(image_path);
        icon.template_image = template_image;
        update.image_changed = true;
    }
    icon.tooltip = vuro::utf8_to_utf16(tooltip);
    if (icon.tooltip.size() > tooltip_limit) icon.tooltip.resize(tooltip_limit);
    icon.activation = activation;
    icon.menu = std::string(menu);
    return update;
}

std::vector<StatusIcon> StatusIcons::retain(std::string_view ids) {
    // These views point into ids, which lives through the call. A text with no non-empty line
    // removes every item.
    std::set<std::string_view> keep;
    for (std::string_view line : split_lines(ids)) {
        if (!line.empty()) keep.insert(line);
    }
    std::vector<StatusIcon> removed;
    std::vector<StatusIcon> kept;
    for (auto& icon : items_) (keep.contains(icon.id) ? kept : removed).push_back(std::move(icon));
    items_ = std::move(kept);
    return removed;
}

StatusIcon* StatusIcons::find(std::string_view id) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const StatusIcon& icon) { return icon.id == id; });
    return it == items_.end() ? nullptr : &*it;
}

StatusIcon* StatusIcons::find_number(std::uint32_t number) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const StatusIcon& icon) { return icon.number == number; });
    return it == items_.end() ? nullptr : &*it;
}

// Numbering starts at 1 again, so numbers are distinct only between two clears.
void StatusIcons::clear() {
    items_.clear();
    next_number_ = 1;
}

StatusIcons& status_icons() {
    static StatusIcons icons;
    return icons;
}

}  // namespace vuro::xaml
