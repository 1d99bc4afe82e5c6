// The shapes of the reactive runtime's benchmark, signals and effects only:
// the five standing ones and the dynamic switch that the JS peers are
// measured on. Each reports ns per operation and the effect runs per operation.
//
// The recorded figures of the faster JS peer, which is not run here:
// create-dispose (4) about 1,220 us, dynamic switch (6) 14,806 ns per
// operation. The goal is 6x on both: at most 203 us and 2,468 ns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "vuro/reactive/reactive.hpp"

namespace {

using vuro::Signal;

std::uint64_t g_runs = 0;

void report_runs(benchmark::State& state, std::uint64_t runs_before) {
    state.counters["effect_runs_per_op"] =
        benchmark::Counter(static_cast<double>(g_runs - runs_before), benchmark::Counter::kAvgIterations);
}

// The machine is shared: with --benchmark_repetitions, the fastest repetition
// is the figure least disturbed by others.
double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Builds the shape under a fresh owner and disposes it when the benchmark ends.
struct Scope {
    vuro::OwnerKey owner = vuro::reactive_owner_new_child(vuro::reactive_root_owner());
    ~Scope() { vuro::reactive_owner_dispose(owner); }
};

// (1) broad: one signal read by 1,000 effects; one write per batch.
void BM_Broad(benchmark::State& state) {
    Scope scope;
    Signal<std::uint64_t> source;
    vuro::with_owner(scope.owner, [&] {
        source = vuro::signal_new<std::uint64_t>(0);
        for (int i = 0; i < 1000; ++i)
            vuro::reactive_effect_new(
                [source] {
                    benchmark::DoNotOptimize(source.get());
                    g_runs += 1;
                },
                0);
    });
    const std::uint64_t before = g_runs;
    std::uint64_t value = 0;
    for (auto _ : state) vuro::reactive_batch([&] { source.set(++value); });
    report_runs(state, before);
}
BENCHMARK(BM_Broad)->ComputeStatistics("min", min_of);

// (2) fan-in: 1,000 signals read by one effect; each write to a random signal
// in its own batch.
void BM_FanIn(benchmark::State& state) {
    Scope scope;
    std::vector<Signal<std::uint64_t>> sources;
    vuro::with_owner(scope.owner, [&] {
        for (int i = 0; i < 1000; ++i) sources.push_back(vuro::signal_new<std::uint64_t>(0));
        vuro::reactive_effect_new(
            [&sources] {
                std::uint64_t sum = 0;
                for (const auto& s : sources) sum += s.get();
                benchmark::DoNotOptimize(sum);
                g_runs += 1;
            },
            0);
    });
    std::mt19937 random(7);
    std::vector<std::uint32_t> targets(10000);
    for (auto& t : targets) t = random() % 1000;
    const std::uint64_t before = g_runs;
    std::size_t next = 0;
    std::uint64_t value = 0;
    for (auto _ : state) {
        const auto target = sources[targets[next]];
        next = next + 1 == targets.size() ? 0 : next + 1;
        vuro::reactive_batch([&] { target.set(++value); });
    }
    report_runs(state, before);
}
BENCHMARK(BM_FanIn)->ComputeStatistics("min", min_of);

// (3) one batch: 1,000 signals with one effect each; one batch writes all.
void BM_OneBatch(benchmark::State& state) {
    Scope scope;
    std::vector<Signal<std::uint64_t>> sources;
    vuro::with_owner(scope.owner, [&] {
        for (int i = 0; i < 1000; ++i) {
            auto s = vuro::signal_new<std::uint64_t>(0);
            sources.push_back(s);
            vuro::reactive_effect_new(
                [s] {
                    benchmark::DoNotOptimize(s.get());
                    g_runs += 1;
                },
                0);
        }
    });
    const std::uint64_t before = g_runs;
    std::uint64_t value = 0;
    for (auto _ : state) {
        ++value;
        vuro::reactive_batch([&] {
            for (const auto& s : sources) s.set(value);
        });
    }
    report_runs(state, before);
}
BENCHMARK(BM_OneBatch)->ComputeStatistics("min", min_of);

// (4) create 10,000 signals and 10,000 effects (each reading its signal) under
// an owner, then dispose the owner.
void BM_CreateDispose(benchmark::State& state) {
    const std::uint64_t before = g_runs;
    for (auto _ : state) {
        const vuro::OwnerKey owner = vuro::reactive_owner_new_child(vuro::reactive_root_owner());
        vuro::with_owner(owner, [] {
            for (int i = 0; i < 10000; ++i) {
                auto s = vuro::signal_new<std::uint64_t>(static_cast<std::uint64_t>(i));
                vuro::reactive_effect_new(
                    [s] {
                        benchmark::DoNotOptimize(s.get());
                        g_runs += 1;
                    },
                    0);
            }
        });
        vuro::reactive_owner_dispose(owner);
    }
    report_runs(state, before);
}
BENCHMARK(BM_CreateDispose)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", min_of);

// (5) dynamic dependencies: 100 effects read a condition, then one of two
// signals; each operation flips the condition, then writes the signal now
// read, each in its own batch.
void BM_Dynamic(benchmark::State& state) {
    Scope scope;
    Signal<bool> condition;
    Signal<std::uint64_t> a;
    Signal<std::uint64_t> b;
    vuro::with_owner(scope.owner, [&] {
        condition = vuro::signal_new(true);
        a = vuro::signal_new<std::uint64_t>(0);
        b = vuro::signal_new<std::uint64_t>(0);
        for (int i = 0; i < 100; ++i)
            vuro::reactive_effect_new(
                [condition, a, b] {
                    benchmark::DoNotOptimize(condition.get() ? a.get() : b.get());
                    g_runs += 1;
                },
                0);
    });
    const std::uint64_t before = g_runs;
    std::uint64_t value = 0;
    bool flag = true;
    for (auto _ : state) {
        flag = !flag;
        vuro::reactive_batch([&] { condition.set(flag); });
        vuro::reactive_batch([&] { (flag ? a : b).set(++value); });
    }
    report_runs(state, before);
}
BENCHMARK(BM_Dynamic)->ComputeStatistics("min", min_of);

// (6) dynamic dependencies, the JS peers' shape exactly: signals C = true,
// A = 0, B = 0; effect i reads A while C equals "i is even", else B. One
// operation is three unbatched writes, C = !C, A = ++a, B = ++b; an unbatched
// write runs its effects before it returns, as each write's own batch does
// here. Each write to C moves every effect to its other source.
void BM_DynamicSwitch(benchmark::State& state) {
    Scope scope;
    Signal<bool> c;
    Signal<std::uint64_t> a;
    Signal<std::uint64_t> b;
    vuro::with_owner(scope.owner, [&] {
        c = vuro::signal_new(true);
        a = vuro::signal_new<std::uint64_t>(0);
        b = vuro::signal_new<std::uint64_t>(0);
        for (int i = 0; i < 100; ++i) {
            const bool even = i % 2 == 0;
            vuro::reactive_effect_new(
                [c, a, b, even] {
                    benchmark::DoNotOptimize(c.get() == even ? a.get() : b.get());
                    g_runs += 1;
                },
                0);
        }
    });
    const std::uint64_t before = g_runs;
    std::uint64_t a_value = 0;
    std::uint64_t b_value = 0;
    for (auto _ : state) {
        vuro::reactive_batch([&] { c.toggle(); });
        vuro::reactive_batch([&] { a.set(++a_value); });
        vuro::reactive_batch([&] { b.set(++b_value); });
    }
    report_runs(state, before);
}
BENCHMARK(BM_DynamicSwitch)->ComputeStatistics("min", min_of);

}  // namespace

BENCHMARK_MAIN();
