// Inline markdown at 1 KB, 10 KB, 100 KB and 1 MB on shapes that stress
// different parts of it: unclosed delimiters of mixed kinds repeated (its
// worst known input), prose with closed spans and links, spans nested three
// deep, and unclosed links. Work should grow linearly: the time per byte
// stays flat, and each 10x of input costs at most about 10x of time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/spec/markdown.hpp"

namespace {

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr std::string_view kShapes[] = {
    "**_~~[",
    "Some *plain* words with **bold**, `code` and a [link](https://example.com/page) between them. ",
    "**_~~nested `deep` here~~_** ",
    "[unclosed link text ",
};

constexpr std::size_t kUntimedFreeBytes = 64 * 1024;

void BM_Markdown(benchmark::State& state) {
    const std::string_view unit = kShapes[state.range(0)];
    const auto size = static_cast<std::size_t>(state.range(1));
    std::string source;
    while (source.size() < size) source += unit;
    source.resize(size);
    // A label frees its runs when its text next changes, not in the parse,
    // so a large result is freed outside the time. A small one is freed
    // within it: still in the cache, it is cheap to free, and pausing the
    // timer would weigh more on the smallest inputs than the freeing does.
    const bool free_untimed = size >= kUntimedFreeBytes;
    for (auto _ : state) {
        vuro::StyledText styled = vuro::spec_markdown_to_runs(source, vuro::LabelFont{});
        benchmark::DoNotOptimize(styled);
        if (!free_untimed) continue;
        state.PauseTiming();
        styled = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(1));
    state.SetLabel(std::string(unit.substr(0, 12)));
}
BENCHMARK(BM_Markdown)
    ->ArgsProduct({{0, 1, 2, 3}, {1'000, 10'000, 100'000, 1'000'000}})
    ->ArgNames({"shape", "bytes"})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", min_of);

}  // namespace

BENCHMARK_MAIN();
