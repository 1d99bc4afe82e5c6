// The monitor list from Qt's screens, in Qt's order. Screen geometry is
// already in device-independent pixels.

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include "common/contain.hpp"
#include "text.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

// The first non-empty text, else the screen's own name.
QString first_named(const QString& preferred, const QString& fallback) {
    // Trimming serves only the test: a text of nothing but spaces counts as empty, while one with
    // content is returned with its spaces kept.
    return preferred.trimmed().isEmpty() ? fallback : preferred;
}

VuroXamlMonitor monitor_record(const QScreen* screen) {
    VuroXamlMonitor record{};
    const QRect area = screen->geometry();
    const QRect work = screen->availableGeometry();
    record.left = area.x();
    record.top = area.y();
    record.width = area.width();
    record.height = area.height();
    record.work_left = work.x();
    record.work_top = work.y();
    record.work_width = work.width();
    record.work_height = work.height();
    // A ratio of zero or below is replaced by 1.0, so the scale in a record is always positive.
    record.scale = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    record.primary = screen == QGuiApplication::primaryScreen() ? 1 : 0;
    shell_copy_utf8_truncated(record.device_id, sizeof record.device_id,
                              first_named(screen->serialNumber(), screen->name()));
    // With both parts empty the join is a single space, which trimming turns into an empty text so
    // that the screen's name is used. With only a model "X1", the leading space goes.
    const QString model = (screen->manufacturer() + QChar(' ') + screen->model()).trimmed();
    shell_copy_utf8_truncated(record.device_name, sizeof record.device_name, first_named(model, screen->name()));
    return record;
}

}  // namespace

}  // namespace vuro::xaml::qt

extern "C" {

int32_t vuro_xaml_monitors(VuroXamlMonitor* monitors, int32_t capacity) {
    return vuro::xaml::entry("vuro_xaml_monitors", 0, [&] {
        const auto screens = QGuiApplication::screens();
        const int32_t count = static_cast<int32_t>(screens.size());
        if (monitors == nullptr) return count;
        // A negative capacity counts as 0. With three screens and a capacity of 2, two records are
        // written and 3 is still returned, so the caller can tell that its array was too short; a
        // null array asks for the count alone.
        const int32_t filled = std::min(count, std::max(capacity, 0));
        for (int32_t i = 0; i < filled; ++i) monitors[i] = vuro::xaml::qt::monitor_record(screens[i]);
        return count;
    });
}

int32_t vuro_xaml_os_build_is_recent(void) { return 0; }

}  // extern "C"
