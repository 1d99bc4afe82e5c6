// Window snapshots: the window's content area rendered by Qt into an image
// after fresh frames were presented, encoded to PNG in memory, then written
// to the caller's path in one piece or kept in the window record. The
// desktop's own window capture (frame included) is not used, so the
// capture offset stays 0.

#include <cstdio>
#include <string>

#include <QBuffer>
#include <QEvent>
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

// Counts the root canvas's paint events. A paint of the root is part of the
// pass that flushes every dirty child of the window, so one that follows a
// request shows everything changed before it.
class DrawCounter final : public QObject {
public:
    DrawCounter(QWidget* root, std::uint64_t& count) : QObject(root), count_(count) { root->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count_;
        return false;
    }

private:
    std::uint64_t& count_;
};

std::int64_t drawn_frames(VuroXamlWindow& record, bool request) {
    QWidget* root = record.root ? record.root->widget() : nullptr;
    if (root == nullptr || record.window.isNull()) return -1;
    if (record.draw_counter.isNull()) record.draw_counter = new DrawCounter(root, record.drawn_frames);
    if (request) root->update();
    return static_cast<std::int64_t>(record.drawn_frames);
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

int64_t vuro_xaml_window_drawn_frames(VuroXamlWindow* window, int32_t request) {
    using namespace vuro::xaml::qt;
    return vuro::xaml::entry<std::int64_t>("vuro_xaml_window_drawn_frames", -1, [&]() -> std::int64_t {
        VuroXamlWindow* record = live_record(window);
        return record == nullptr ? -1 : drawn_frames(*record, request != 0);
    });
}

int32_t vuro_xaml_window_content_offset(VuroXamlWindow* window, double* x, double* y) {
    using namespace vuro::xaml::qt;
    return vuro::xaml::entry<std::int32_t>("vuro_xaml_window_content_offset", 1, [&]() -> std::int32_t {
        VuroXamlWindow* record = live_record(window);
        QWidget* root = record && record->root ? record->root->widget() : nullptr;
        QWidget* content = record && record->content ? record->content->widget() : nullptr;
        if (root == nullptr || content == nullptr || record->window.isNull()) return 1;
        const QPoint offset = content->mapTo(root, QPoint(0, 0));
        if (x != nullptr) *x = offset.x();
        if (y != nullptr) *y = offset.y();
        return 0;
    });
}

}  // extern "C"
