// Replays 10,000 canvas drawing commands (rectangles, rounded rectangles,
// ellipses, lines, polygons and text, as the framework encodes them) into an
// offscreen image. Reports commands per second.
#include <vector>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "controls/canvas_bitmaps.hpp"
#include "controls/canvas_script.hpp"
#include "vuro/spec/canvas.hpp"

namespace {

// The list length, the item count and the rate counter all use this number, so changing it keeps
// the reported rate right.
constexpr int command_count = 10'000;

// The channels repeat after 7, 5 and 3 steps, so a colour comes back only after 105 commands. For
// i = 8 it is 1/7, 3/5 and 2/3, fully opaque.
vuro::Color color_of(int i) { return vuro::Color{(i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0, 1.0}; }

// The remainder of i by 6 picks the kind, so the kinds alternate instead of running in blocks.
// With 10,000 commands the first four kinds come 1,667 times, polygons and texts 1,666 times.
std::vector<vuro::CanvasCommand> commands() {
    using vuro::CanvasCommand;
    using vuro::CanvasShape;
    std::vector<CanvasCommand> list;
    list.reserve(command_count);
    for (int i = 0; i < command_count; ++i) {
        // The steps scatter neighbouring commands: i = 28 gives 1036 % 1000 = 36. Start points
        // stay below 1000 and 700, inside the 1024 x 768 target, though a line from x = 999 runs
        // past its right edge.
        const double x = (i * 37) % 1000;
        const double y = (i * 53) % 700;
        const vuro::CanvasPaint paint{vuro::CanvasPaint::Solid{color_of(i)}};
        switch (i % 6) {
            case 0: list.push_back({CanvasCommand::FillShape{{CanvasShape::Rect{x, y, 20, 12}}, paint}}); break;
            case 1:
                list.push_back({CanvasCommand::FillShape{{CanvasShape::RoundedRect{4, x, y, 30, 16}}, paint}});
                break;
            case 2: list.push_back({CanvasCommand::FillShape{{CanvasShape::Ellipse{x, y, 14, 14}}, paint}}); break;
            case 3: {
                vuro::StrokeStyle style;
                style.width = 2;
                list.push_back({CanvasCommand::StrokeShape{{CanvasShape::Line{x, y, x + 40, y + 10}}, style, paint}});
                break;
            }
            case 4:
                list.push_back({CanvasCommand::FillShape{
                    {CanvasShape::Polygon{{{x, y}, {x + 12, y + 20}, {x - 12, y + 20}}}}, paint}});
                break;
            default: {
                CanvasCommand::DrawText text;
                text.text = "Label";
                text.x = x;
                text.y = y;
                text.size = 12;
                text.color = color_of(i);
                list.push_back({text});
                break;
            }
        }
    }
    return list;
}

void BM_ReplayCanvasCommands(benchmark::State& state) {
    // Encoding, joining and parsing happen once, before the timed loop, so the result covers the
    // replay and not the preparation.
    const vuro::EncodedCanvas encoded = vuro::spec_canvas_encode(commands());
    std::string strings;
    for (std::size_t i = 0; i < encoded.texts.size(); ++i) {
        // The separator goes between texts only, none before the first or after the last.
        if (i > 0) strings.push_back('\x1f');
        strings += encoded.texts[i];
    }
    const auto script = vuro::xaml::qt::parse_script(encoded.ops.data(), static_cast<std::int32_t>(encoded.ops.size()),
                                                     strings.c_str());
    QImage target(1024, 768, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing makes each pass start from the same pixels; its cost is part of the measured
        // time.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        vuro::xaml::qt::run_script(painter, script, 1.0, &vuro::xaml::qt::canvas_bitmap);
        // The painter must let go of the image before the pixels are read and before the next pass
        // fills it.
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * command_count);
    // The count is per pass and the library multiplies it by the passes: 5 ms a pass would read as
    // 2,000,000 a second.
    state.counters["commands_per_second"] =
        benchmark::Counter(static_cast<double>(command_count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReplayCanvasCommands)->Unit(benchmark::kMillisecond);

}  // namespace
