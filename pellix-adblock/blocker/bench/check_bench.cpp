// The blocker's per-request check as the browser makes it: one request made
// once and checked against every list's engine of a set. The engine
// benchmark's generated lists are dealt line by line into 1, 2 or 7 lists
// (one engine, the ads and privacy pair, the Aggressive level's count), and
// its corpus of 100,000 requests is checked in turn; the long-address
// variants take only the corpus's addresses of 300 characters and more, the
// page variants the corpus with a page's requests in a row.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../engine/bench/corpus.hpp"
#include "../../engine/bench/synthetic_lists.hpp"
#include "pellix/adblock/blocker/engine_set.hpp"

namespace {

using namespace pellix;

RequestKind kind_of(std::string_view type) {
    static constexpr std::pair<std::string_view, RequestKind> kKinds[] = {
        {"document", RequestKind::document},  {"subdocument", RequestKind::subdocument},
        {"script", RequestKind::script},      {"stylesheet", RequestKind::stylesheet},
        {"image", RequestKind::image},        {"font", RequestKind::font},
        {"media", RequestKind::media},        {"object", RequestKind::object},
        {"xmlhttprequest", RequestKind::xhr}, {"websocket", RequestKind::web_socket},
        {"ping", RequestKind::ping},
    };
    for (const auto& [name, kind] : kKinds)
        if (name == type) return kind;
    return RequestKind::other;
}

const std::string& list_text() {
    static const std::string text = adblock::bench::make_synthetic_lists(0x5eed);
    return text;
}

enum class Order { corpus, long_only, pages };

// The corpus as the web view hands it over: all of it, its long addresses,
// or all of it as pages make their requests, one after another from the
// page's address (runs of 25 taking the source of the run's first request;
// the corpus gives each request its own page).
const std::vector<BlockRequest>& requests(Order order) {
    static const auto make = [](Order o) {
        constexpr std::size_t kRun = 25;
        const auto corpus = adblock::bench::make_corpus(list_text(), 100000, 0x5eed);
        std::vector<BlockRequest> out;
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            const auto& r = corpus[i];
            if (o == Order::long_only && r.origin != adblock::bench::Origin::long_address) continue;
            const RequestKind kind = kind_of(r.type);
            const std::string& source = o == Order::pages ? corpus[i - i % kRun].source : r.source;
            out.push_back({r.url, source, kind, kind == RequestKind::document});
        }
        return out;
    };
    static const std::vector<BlockRequest> all = make(Order::corpus), longs = make(Order::long_only),
                                           pages = make(Order::pages);
    return order == Order::corpus ? all : order == Order::long_only ? longs : pages;
}

EngineSet engine_set(std::size_t list_count) {
    std::vector<std::string> texts(list_count);
    std::size_t line = 0;
    for (std::size_t at = 0; at < list_text().size();) {
        std::size_t end = list_text().find('\n', at);
        if (end == std::string::npos) end = list_text().size();
        texts[line++ % list_count].append(list_text(), at, end + 1 - at);
        at = end + 1;
    }
    EngineSet set;
    for (std::size_t i = 0; i < list_count; ++i) {
        adblock::FilterSet filters;
        filters.add_filter_list(texts[i], adblock::FilterFormat::standard);
        set.lists.push_back({"list-" + std::to_string(i), adblock::Engine::from_filter_set(filters),
                             i % 2 == 0 ? ListPurpose::ads : ListPurpose::privacy});
    }
    return set;
}

void check_each(benchmark::State& state, Order order) {
    const EngineSet set = engine_set(static_cast<std::size_t>(state.range(0)));
    const std::vector<BlockRequest>& corpus = requests(order);
    std::size_t i = 0, blocked = 0;
    for (auto _ : state) {
        const bool block = adblock_engine_check(set, corpus[i++ % corpus.size()]);
        blocked += block;
        benchmark::DoNotOptimize(block);
    }
    state.counters["blocked"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}

void BM_EngineSetCheck(benchmark::State& state) { check_each(state, Order::corpus); }
BENCHMARK(BM_EngineSetCheck)->Arg(1)->Arg(2)->Arg(7);

void BM_EngineSetCheckLong(benchmark::State& state) { check_each(state, Order::long_only); }
BENCHMARK(BM_EngineSetCheckLong)->Arg(1)->Arg(2)->Arg(7);

void BM_EngineSetCheckPages(benchmark::State& state) { check_each(state, Order::pages); }
BENCHMARK(BM_EngineSetCheckPages)->Arg(1)->Arg(2)->Arg(7);

}  // namespace

BENCHMARK_MAIN();
