// Layout of a tree of 10,000 nodes: a column of 100 rows that each have a
// native view, holding 99 native leaves each. "Full" re-measures and
// re-places everything; "Incremental" lays out after one leaf changed size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/stack_layout.hpp"
#include "vuro/core_fake/fake_backend.hpp"
#include "vuro/reactive/owner.hpp"

namespace {

using namespace vuro;

struct Tree {
    std::unique_ptr<NativeTreeHost> host;
    // Borrowed: the host takes over the backend, so this pointer is good only while the host
    // lives.
    FakeBackend* fake = nullptr;
    NodeId changed;

    Tree() {
        auto backend = std::make_unique<FakeBackend>();
        fake = backend.get();
        fake->quiet = true;
        fake->kind_sizes = {{"bench.leaf", {20, 10}}};
        host = std::make_unique<NativeTreeHost>(std::move(backend), fake->make_handle(), 2000, 1000);
        const auto make = [&](std::string_view kind, SharedLayout layout, bool native) {
            return host->create_node(kind, AnyBox(), std::move(layout), {}, native, false, reactive_root_owner());
        };
        const auto leaf_layout = std::make_shared<NativeLeafLayout>();
        const auto row_layout = std::make_shared<StackLayout>(2, StackAlignment::Start, StackAxis::Horizontal);
        const NodeId column =
            make("vuro.layout", std::make_shared<StackLayout>(1, StackAlignment::Start, StackAxis::Vertical), false);
        for (int r = 0; r < 100; ++r) {
            const NodeId row = make("bench.row", row_layout, true);
            for (int l = 0; l < 99; ++l) {
                const NodeId leaf = make("bench.leaf", leaf_layout, true);
                // Each row is filled before it joins the column, and the column joins the root
                // last, so the tree is complete when the single layout pass below runs.
                host->append_child(row, leaf);
                if (r == 50 && l == 50) changed = leaf;
            }
            host->append_child(column, row);
        }
        host->append_child(host->root_node(), column);
        // Laid out once up front, so the timed loops start from a settled tree and not from a
        // first layout.
        host->layout_pass();
    }
};

// The engine's counts add up over all iterations, so each is divided by their number to give the
// work per pass: 300 placed in 100 iterations reads as 3.
void report(benchmark::State& state, const NativeLayout& engine) {
    state.counters["placed"] = static_cast<double>(engine.layout_counts().placed) / state.iterations();
    state.counters["measured"] = static_cast<double>(engine.layout_counts().measured) / state.iterations();
    // 1 column + 100 rows + 100 * 99 leaves = 10,001; the host's own root is left out.
    state.counters["nodes"] = 10001;
}

void BM_LayoutFull(benchmark::State& state) {
    Tree tree;
    NativeLayout& engine = *tree.host;
    // Drops the counts left by the pass in Tree's constructor, which would otherwise be spread
    // over the reported averages.
    engine.reset_layout_counts();
    for (auto _ : state) {
        tree.host->invalidate_all_layout();
        tree.host->layout_pass();
    }
    report(state, engine);
}
BENCHMARK(BM_LayoutFull)->Unit(benchmark::kMicrosecond);

void BM_LayoutIncrementalOneLeaf(benchmark::State& state) {
    Tree tree;
    NativeLayout& engine = *tree.host;
    auto& sizes = tree.fake->handle_sizes;
    // The size table is keyed by the number inside the handle, so the handle is turned back into
    // that number.
    const auto handle = reinterpret_cast<std::uintptr_t>(tree.host->node(tree.changed)->native_handle);
    engine.reset_layout_counts();
    bool small = false;
    for (auto _ : state) {
        // Flipping the flag writes 20 by 6, then 20 by 10, and so on, so the entry differs from
        // the previous one in every iteration.
        small = !small;
        sizes[handle] = small ? Size{20, 6} : Size{20, 10};  // the row keeps its height
        tree.host->invalidate_layout(tree.changed);
        tree.host->layout_pass();
    }
    report(state, engine);
}
BENCHMARK(BM_LayoutIncrementalOneLeaf)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
