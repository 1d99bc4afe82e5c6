// Window snapshots: the window's content area rendered by Qt into an image
// after fresh frames were presented, encoded to PNG in memory, then written
// to the caller's path in one piece or kept in the window record. The
// desktop's own window capture (frame included) is not used, so the
// capture offset stays 0.

#include <cstdio>
#include <string>

#include <QBuffer>
#include <QImage>
#include <QPixmap>

#include "common/contain.hpp"
#include "host_window.hpp"
#include "message_loop.hpp"
#include "top_level.hpp"
#include "vuro/base/file.hpp"
#include "vuro/xaml/snapshots.h"

namespace vuro::xaml::qt {

namespace {

constexpr std::int32_t snapshot_done = 0;
constexpr std::int32_t no_content = 1;
constexpr std::int32_t empty_image = 2;
constexpr std::int32_t not_written = 4;
constexpr std::int32_t failed_inside = 9;

std::int32_t snapshot(VuroXamlWindow& record, const char* path) {
    QWidget* root = record.root ? record.root->widget() : nullptr;
    if (root == nullptr || record.window.isNull()) return no_content;
    pump_until_presented();
    const QImage image = root->grab().toImage();
    if (image.width() < 1 || image.height() < 1) return empty_image;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return not_written;
    if (path != nullptr && path[0] != '\0') {
        const auto written = vuro::write_file_atomic(path, std::string_view(png.constData(), png.size()));
        return written ? snapshot_done : not_written;
    }
    record.snapshot_png.assign(png.constData(), static_cast<std::size_t>(png.size()));
    record.bytes = VuroXamlBytes{record.snapshot_png.data(), record.snapshot_png.size()};
    return snapshot_done;
}

std::int32_t snapshot_entry(VuroXamlWindow* record, const char* path, bool report) {
    if (record == nullptr) return no_content;
    try {
        return snapshot(*record, path);
    } catch (const std::exception& failure) {
        if (report) std::fprintf(stderr, "vuro-toolkit-winui: capture threw %s\n", failure.what());
    } catch (...) {
        if (report) std::fputs("vuro-toolkit-winui: capture threw an exception of no known kind\n", stderr);
    }
    std::fflush(stderr);
    return failed_inside;
}

}  // namespace

}  // namespace vuro::xaml::qt

extern "C" {

int32_t vuro_xaml_snapshot_window(VuroXamlWindow* window, const char* path) {
    using namespace vuro::xaml::qt;
    auto* host = dynamic_cast<HostWindow*>(live_record(window));
    if (host == nullptr) return 1;
    host->capture_offset_x = 0;
    host->capture_offset_y = 0;
    return snapshot_entry(host, path, true);
}

int32_t vuro_xaml_snapshot_window2(VuroXamlWindow* window, const char* path) {
    using namespace vuro::xaml::qt;
    return snapshot_entry(dynamic_cast<SecondaryWindow*>(live_record(window)), path, false);
}

}  // extern "C"
