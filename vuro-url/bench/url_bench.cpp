// Parsing throughput over a fixed corpus of realistic absolute URLs
// (bench/corpus.txt, one per line): URLs per second and input bytes per second.
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "vuro/url/url.hpp"

namespace {

const std::vector<std::string>& corpus() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::ifstream file(VURO_URL_CORPUS);
        for (std::string line; std::getline(file, line);) {
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }();
    return lines;
}

std::size_t corpus_bytes() {
    std::size_t total = 0;
    for (const auto& line : corpus()) total += line.size();
    return total;
}

void BM_ParseCorpus(benchmark::State& state) {
    const auto& lines = corpus();
    if (lines.empty()) {
        state.SkipWithError("empty corpus");
        return;
    }
    const std::size_t bytes = corpus_bytes();
    for (auto _ : state) {
        for (const auto& line : lines) {
            auto url = vuro::url::Url::parse(line);
            benchmark::DoNotOptimize(url);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond);

void BM_ParseRelativeAgainstBase(benchmark::State& state) {
    const auto base = vuro::url::Url::parse("https://www.example.com/dir/sub/page.html?x=1");
    const char* inputs[] = {"../img/logo.png", "/static/app.js?v=3", "?page=2", "#top", "other.html",
                            "//cdn.example.net/lib.js"};
    for (auto _ : state) {
        for (const char* input : inputs) {
            auto url = vuro::url::Url::parse(input, &*base);
            benchmark::DoNotOptimize(url);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(inputs)));
}
BENCHMARK(BM_ParseRelativeAgainstBase);

}  // namespace

BENCHMARK_MAIN();
