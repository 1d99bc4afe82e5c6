// Start-up of the blocker's engines for the Aggressive level: with a warm
// cache (its engine file is loaded) and with a cold one (every list is read
// and parsed, and the engine file written). The seven lists are generated
// here, 6,000 network and 1,500 hiding rules each, so no download is needed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <vuro/testing/support.hpp>

#include "pellix/adblock/blocker/engine_set.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"
#include "pellix/adblock/lib/state_file.hpp"

namespace {

using namespace pellix;

std::string generated_list(std::size_t seed) {
    std::string text = "! Title: Generated\n";
    for (std::size_t i = 0; i < 6000; ++i) {
        const std::size_t n = seed * 100'000 + i;
        switch (i % 4) {
            case 0: text += "||ads" + std::to_string(n) + ".example^\n"; break;
            case 1: text += "/banner/" + std::to_string(n) + "/*$image,third-party\n"; break;
            case 2: text += "||track" + std::to_string(n) + ".example^$script\n"; break;
            default: text += "@@||ok" + std::to_string(n) + ".example^$script\n"; break;
        }
    }
    for (std::size_t i = 0; i < 1500; ++i) {
        const std::size_t n = seed * 100'000 + i;
        // Odd numbers give generic class rules, even ones rules bound to one site: for seed 1, i =
        // 3 gives "##.ad-100003" and i = 2 gives "site100002.example##.promo".
        text += i % 2 ? "##.ad-" + std::to_string(n) + "\n" : "site" + std::to_string(n) + ".example##.promo\n";
    }
    return text;
}

struct Fixture {
    vuro::testing::TempDir dir;
    std::vector<StoredList> lists;

    Fixture() {
        std::size_t seed = 0;
        for (const SourceId& id : adblock_level_list_ids(Level::aggressive())) {
            // The increment comes first, so the seeds start at 1 and each list gets its own text.
            const std::string text = generated_list(++seed);
            const auto path = adblock_list_path(dir.path(), id);
            (void)adblock_write_file_atomic(path, text);
            const auto source = adblock_find_source({}, id);
            // The hash must be taken from the very text written above, because it goes into the
            // engine key that decides whether an engine file matches.
            lists.push_back(
                StoredList{path, std::to_string(adblock_fnv1a64(text)), id, source->format, source->purpose});
        }
    }
};

void BM_StartupWarmCache(benchmark::State& state) {
    Fixture fixture;
    (void)adblock_compile_engine(fixture.dir.path(), Level::aggressive(), fixture.lists, {});
    // The compile before the loop wrote the engine file, so each pass finds its key. The set is
    // destroyed inside the pass, so freeing the engines is timed too.
    for (auto _ : state) {
        auto set = adblock_compile_engine(fixture.dir.path(), Level::aggressive(), fixture.lists, {});
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_StartupWarmCache)->Unit(benchmark::kMillisecond);

void BM_StartupColdCache(benchmark::State& state) {
    Fixture fixture;
    const std::string prefix = "engine-" + adblock_level_key(Level::aggressive()) + "-";
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass writes an engine file, which would turn the next one into a warm start. The
        // empty keep path spares no entry, and the pause leaves the deletion out of the time.
        adblock_remove_older(fixture.dir.path(), prefix, {});
        state.ResumeTiming();
        auto set = adblock_compile_engine(fixture.dir.path(), Level::aggressive(), fixture.lists, {});
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_StartupColdCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
