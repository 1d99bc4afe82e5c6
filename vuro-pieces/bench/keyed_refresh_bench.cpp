// Keyed refresh of a for-each of 10,000 children. "OnePercent" swaps between
// two item lists that differ by 1% (34 deletes, 33 inserts, 33 moves), so a
// refresh should build, dispose and move only those; "FullRebuild" swaps
// between two lists without a common key, so every child is rebuilt. The
// `built` counter is children made per refresh.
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

constexpr std::size_t kRows = 10'000;

Ids base_ids(std::uint64_t offset) {
    Ids ids(kRows);
    for (std::size_t i = 0; i < kRows; ++i) ids[i] = offset + i;
    return ids;
}

Ids one_percent_changed(Ids ids) {
    for (std::size_t j = 34; j-- > 0;) ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(7 + 290 * j));
    for (std::size_t j = 0; j < 33; ++j) ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(150 + 300 * j), 50'000 + j);
    for (std::size_t j = 0; j < 33; ++j) {
        const auto from = static_cast<std::ptrdiff_t>(50 + 300 * j);
        const std::uint64_t moved = ids[static_cast<std::size_t>(from)];
        ids.erase(ids.begin() + from);
        ids.insert(ids.begin() + from + 200, moved);
    }
    return ids;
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

void run(benchmark::State& state, const Ids& a, const Ids& b) {
    Scene scene(a);
    scene.built = 0;
    std::uint64_t refreshes = 0;
    for (auto _ : state) {
        scene.items.set(b);
        reactive_drain();
        scene.items.set(a);
        reactive_drain();
        refreshes += 2;
    }
    state.counters["built"] = static_cast<double>(scene.built) / static_cast<double>(refreshes);
    state.SetItemsProcessed(static_cast<std::int64_t>(refreshes));
}

void BM_KeyedRefreshOnePercent(benchmark::State& state) {
    const Ids a = base_ids(0);
    run(state, a, one_percent_changed(a));
}
BENCHMARK(BM_KeyedRefreshOnePercent)->Unit(benchmark::kMillisecond);

void BM_KeyedRefreshFullRebuild(benchmark::State& state) { run(state, base_ids(0), base_ids(1'000'000)); }
BENCHMARK(BM_KeyedRefreshFullRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
