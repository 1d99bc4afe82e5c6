// Keyed refresh of a for-each of 1,000, 10,000 and 100,000 children; each
// iteration is one refresh. "OnePercent" swaps between two item lists that
// differ by 1% (a third of it deletes, a third inserts, a third moves), so a
// refresh should build, dispose and move only those; "FullRebuild" swaps
// between two lists without a common key, so every child is rebuilt. The
// `built` counter is children made per refresh. Linear work shows as time
// per row (`per_row`, seconds) that stays flat as the rows grow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vuro/core/layout.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/structure/keyed_for_each.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/signal.hpp"

namespace {

using namespace vuro;
using namespace vuro::pieces;
using Ids = std::vector<std::uint64_t>;

Ids base_ids(std::size_t rows, std::uint64_t offset) {
    Ids ids(rows);
    for (std::size_t i = 0; i < rows; ++i) ids[i] = offset + i;
    return ids;
}

// In each whole block of 300 rows: one delete, one insert and one move.
Ids one_percent_changed(const Ids& ids) {
    constexpr std::size_t kBlock = 300;
    Ids out;
    out.reserve(ids.size());
    for (std::size_t begin = 0; begin + kBlock <= ids.size(); begin += kBlock) {
        for (std::size_t at = 0; at < kBlock; ++at) {
            if (at == 7 || at == 50) continue;
            if (at == 150) out.push_back(ids.size() * 5 + begin);
            out.push_back(ids[begin + at]);
            if (at == 250) out.push_back(ids[begin + 50]);
        }
    }
    for (std::size_t i = ids.size() / kBlock * kBlock; i < ids.size(); ++i) out.push_back(ids[i]);
    return out;
}

struct Scene {
    OwnerKey owner;
    Signal<Ids> items;
    std::uint64_t built = 0;
    SharedLayout leaf_layout = std::make_shared<PassThroughLayout>();

    explicit Scene(const Ids& initial) {
        reactive_install_main_poster([](OnceFn<void()> job) { job(); });
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend* fake = backend.get();
        fake->quiet = true;
        fake->kind_sizes["vuro.label"] = {40, 10};
        tree_install(std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 800, 600));
        owner = reactive_owner_new();
        with_owner(owner, [&] {
            items = signal_new(initial);
            render_piece(keyed_for_each([items = items] { return items.get(); }, [](std::uint64_t id) { return id; },
                                        [this](const CellSignals<std::uint64_t, std::uint64_t>&, NodeId parent) {
                                            ++built;
                                            return app_mount_layout_node(parent, leaf_layout, {}, 0);
                                        }),
                         tree_root_node());
        });
        reactive_drain();
    }
    ~Scene() {
        reactive_owner_dispose(owner);
        tree_install(nullptr);
    }
};

// Each iteration is one refresh, alternately to `b` and back to `a`. Two
// refreshes before the timing leave the memory as refreshes reuse it, so
// the figure is a steady rate rather than the first touch of new pages.
void run(benchmark::State& state, const Ids& a, const Ids& b) {
    Scene scene(a);
    for (const Ids* items : {&b, &a}) {
        scene.items.set(*items);
        reactive_drain();
    }
    scene.built = 0;
    std::uint64_t refreshes = 0;
    for (auto _ : state) {
        scene.items.set(refreshes % 2 == 0 ? b : a);
        reactive_drain();
        refreshes += 1;
    }
    state.counters["built"] = static_cast<double>(scene.built) / static_cast<double>(refreshes);
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(a.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<std::int64_t>(refreshes));
}

void BM_KeyedRefreshOnePercent(benchmark::State& state) {
    const Ids a = base_ids(static_cast<std::size_t>(state.range(0)), 0);
    run(state, a, one_percent_changed(a));
}
BENCHMARK(BM_KeyedRefreshOnePercent)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_KeyedRefreshFullRebuild(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    run(state, base_ids(rows, 0), base_ids(rows, 1'000'000'000));
}
BENCHMARK(BM_KeyedRefreshFullRebuild)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
