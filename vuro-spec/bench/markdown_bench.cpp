// Inline markdown on its worst known input: unclosed delimiters of mixed
// kinds repeated, at 1 KB, 10 KB, 100 KB and 1 MB. Work should grow
// linearly: the time per byte stays flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vuro/spec/markdown.hpp"

namespace {

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_UnclosedMixed(benchmark::State& state) {
    std::string source;
    while (source.size() < static_cast<std::size_t>(state.range(0))) source += "**_~~[";
    source.resize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(vuro::spec_markdown_to_runs(source, vuro::LabelFont{}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UnclosedMixed)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", min_of);

}  // namespace

BENCHMARK_MAIN();
