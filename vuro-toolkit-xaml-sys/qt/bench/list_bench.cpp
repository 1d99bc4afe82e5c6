// Scrolls a 100,000-row list page by page, painting the visible rows of each
// page as a frame on screen would. Reports pages (frames) per second and the
// number of cells the list ever made, which must stay the same however long
// the list is.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QScrollBar>

#include "controls/control_support.hpp"
#include "elements.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/list.h"

namespace {

void BM_ScrollLongListByPages(benchmark::State& state) {
    const auto rows = static_cast<std::int32_t>(state.range(0));
    VuroXamlHandle list = vuro_winui_list_new(32, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    vuro_winui_list_frame(list, 800, 600);
    vuro_winui_list_reload(list, rows);
    auto* area = static_cast<QAbstractScrollArea*>(vuro::xaml::qt::widget_of(list));
    QScrollBar* bar = area->verticalScrollBar();
    QImage frame(area->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        area->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["frames_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cells_made"] = static_cast<double>(vuro::xaml::qt::list_cell_count(list));
    state.counters["cells_realised"] = vuro_winui_list_cells(list, nullptr, 0);
    vuro_winui_list_destroy(list);
    vuro_xaml_destroy(list);
}
BENCHMARK(BM_ScrollLongListByPages)->Arg(1'000)->Arg(100'000);

}  // namespace
