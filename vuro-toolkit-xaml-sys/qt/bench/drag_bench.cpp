// A drag from another program carrying a 3000 x 2000 image enters a drop
// target and moves over it, 20 pointer events in all, as the desktop
// reports the pointer. Each asks the target whether it takes the data; the
// interface waits for the answer, so one must stay well under a frame.
// Reports pointer events (moves) per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QImage>
#include <QMimeData>

#include "elements.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/transfer.h"

namespace {

constexpr int moves_per_drag = 20;

int32_t take_images(VuroXamlHandle, double, double, const char*, int32_t) { return 1; }
int32_t drop_nothing(VuroXamlHandle, double, double, const std::uint8_t*, std::uint64_t, int32_t) { return 0; }

// A photograph-like picture: no two neighbouring pixels alike, so it compresses badly.
QImage large_picture() {
    QImage image(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (x * y) & 0xFF);
    }
    return image;
}

void BM_DragMovesCarryingALargeImage(benchmark::State& state) {
    VuroXamlHandle target = vuro_xaml_container_new();
    vuro_xaml_drop_target(target, &take_images, &drop_nothing);
    QWidget* element = vuro::xaml::qt::widget_of(target);
    QMimeData data;
    data.setImageData(large_picture());
    for (auto _ : state) {
        QDragEnterEvent enter(QPoint(10, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(element, &enter);
        if (!enter.isAccepted()) state.SkipWithError("the target refused the drag");
        for (int i = 1; i < moves_per_drag; ++i) {
            QDragMoveEvent move(QPoint(10 + i, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(element, &move);
            benchmark::DoNotOptimize(move.isAccepted());
        }
        QDragLeaveEvent leave;
        QApplication::sendEvent(element, &leave);
    }
    state.counters["moves_per_second"] =
        benchmark::Counter(moves_per_drag, benchmark::Counter::kIsIterationInvariantRate);
    vuro_xaml_destroy(target);
}
BENCHMARK(BM_DragMovesCarryingALargeImage)->Unit(benchmark::kMillisecond);

}  // namespace
