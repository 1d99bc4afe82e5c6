// The taskbar badge drawn as a small icon: a red disc with the count on it
// for count badges. No Linux desktop takes an overlay icon through Qt, so
// the layer keeps the newest drawing beside the badge state.
#pragma once

#include <cstdint>

#include <QImage>

namespace vuro::xaml::qt {

// A square of `side` pixels (the style's small icon size when 0 or less).
QImage draw_badge_icon(std::int32_t kind, std::uint32_t count, int side = 0);

// The icon of the current badge; null while there is none.
const QImage& current_badge_icon();
void keep_badge_icon(QImage icon);

}  // namespace vuro::xaml::qt
