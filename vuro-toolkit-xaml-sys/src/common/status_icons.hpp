// The notification-area items the framework asked for, in creation order.
// Each has a stable text id and an icon number that is never reused; the
// framework sets every item it wants and then names the ids to keep.
// Whether an item's image must be made again is decided here, so both the
// real and the recording layer rebuild exactly when it changed.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::xaml {

struct StatusIcon {
    std::string id;
    std::uint32_t number = 0;
    std::u16string tooltip;  // at most 127 UTF-16 units
    std::string menu;
    std::uint64_t activation = 0;
    std::string glyph;
    std::string image_path;
    std::int32_t template_image = 0;
};

struct StatusIconUpdate {
    StatusIcon* icon = nullptr;
    bool created = false;
    bool image_changed = false;  // new, or glyph, image path or template flag differ
};

class StatusIcons {
public:
    StatusIconUpdate set(std::string_view id, std::string_view tooltip, std::string_view glyph,
                         std::string_view image_path, std::int32_t template_image, std::uint64_t activation,
                         std::string_view menu);
    // Keeps the items whose ids are non-empty lines of the text; answers the removed ones.
    std::vector<StatusIcon> retain(std::string_view ids);
    StatusIcon* find(std::string_view id);
    StatusIcon* find_number(std::uint32_t number);
    const std::vector<StatusIcon>& items() const { return items_; }
    void clear();

private:
    std::vector<StatusIcon> items_;
    std::uint32_t next_number_ = 1;
};

StatusIcons& status_icons();

inline constexpr std::size_t tooltip_limit = 127;

}  // namespace vuro::xaml
