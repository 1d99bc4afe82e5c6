// Benchmark of the filter engine on the real lists when PELLIX_ADBLOCK_LISTS
// names a folder holding them (every .txt list in it, in name order), or
// else on generated lists of about 80,000 rules, and a deterministic corpus
// of 100,000 requests drawn from the lists. Which lists were used is said
// before the figures and again in the report, since the two differ.
//
// Google Benchmark measures building, deserializing and the mean check; a
// report after it times each request alone (URL parse, request and check)
// for the median, 99th percentile and mean, and gives the engine's memory
// and the block rate of each kind of request. PELLIX_ADBLOCK_CORPUS_OUT
// writes the corpus as TSV (for pellix-adblock-check), PELLIX_ADBLOCK_LISTS_OUT
// the list text; PELLIX_ADBLOCK_SAMPLE=N
// prints N decisions with the rule behind each; PELLIX_ADBLOCK_DECISIONS_OUT
// writes every request's answer, alone and with a match taken as made
// elsewhere, and the rule behind it, one line each, for comparing builds;
// PELLIX_ADBLOCK_SEED draws other generated lists and another corpus.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "corpus.hpp"
#include "pellix/adblock/engine/engine.hpp"
#include "synthetic_lists.hpp"

namespace {

using namespace pellix::adblock;
using Clock = std::chrono::steady_clock;

std::string g_lists;
std::string g_lists_name;
ParseCounts g_counts;
std::vector<bench::CorpusRequest> g_corpus;
std::vector<std::uint8_t> g_bytes;
std::uint64_t g_seed = 0x5eed;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

// The lists of `folder`, or the generated ones when it is null.
void load_lists(const char* folder) {
    if (!folder) {
        g_lists = bench::make_synthetic_lists(g_seed);
        g_lists_name = "GENERATED lists, not the real ones: PELLIX_ADBLOCK_LISTS is not set";
        return;
    }
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    if (files.empty()) {
        std::fprintf(stderr, "no .txt lists in %s\n", folder);
        std::exit(1);
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        g_lists += read_file(file);
        g_lists += '\n';
        if (!g_lists_name.empty()) g_lists_name += " + ";
        g_lists_name += file.filename().string();
    }
    g_lists_name = "real lists from " + std::string(folder) + ": " + g_lists_name;
}

Engine build_engine() {
    FilterSet set;
    set.add_filter_list(g_lists, FilterFormat::standard);
    return Engine::from_filter_set(set);
}

void BM_Build(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(build_engine());
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);

// One expression of n nested groups, as a hostile list may hold: the build
// grows linearly with the line (the complexity fit should say O(N)).
void BM_BuildNestedExpression(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    std::string list;
    list.reserve(2 * depth + 3);
    list.append("/").append(depth, '(').append("a").append(depth, ')').append("/");
    for (auto _ : state) {
        FilterSet set;
        set.add_filter_list(list, FilterFormat::standard);
        benchmark::DoNotOptimize(Engine::from_filter_set(set));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildNestedExpression)->Arg(4000)->Arg(8000)->Arg(16000)->Arg(32000)->Complexity(benchmark::oN);

void BM_Deserialize(benchmark::State& state) {
    for (auto _ : state) {
        Engine e;
        benchmark::DoNotOptimize(e.deserialize(g_bytes));
    }
}
BENCHMARK(BM_Deserialize)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State& state) {
    static Engine engine = build_engine();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& r = g_corpus[i++ % g_corpus.size()];
        auto request = Request::make(r.url, r.source, r.type);
        benchmark::DoNotOptimize(request && engine.check(*request).blocked());
    }
}
BENCHMARK(BM_Check);

// Request and check as a browser makes them: a page's requests come one
// after another from its address, here in runs of 25 taking the source of
// the run's first request. (The corpus gives each request its own page.)
void BM_CheckPageRequest(benchmark::State& state) {
    static Engine engine = build_engine();
    constexpr std::size_t kRun = 25;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t at = i++ % g_corpus.size();
        const auto& r = g_corpus[at];
        auto request = Request::make(r.url, g_corpus[at - at % kRun].source, r.type);
        benchmark::DoNotOptimize(request && engine.check(*request).blocked());
    }
}
BENCHMARK(BM_CheckPageRequest);

// The request alone: URL parse, keys and tokens, third-party.
void BM_MakeRequest(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& r = g_corpus[i++ % g_corpus.size()];
        benchmark::DoNotOptimize(Request::make(r.url, r.source, r.type));
    }
}
BENCHMARK(BM_MakeRequest);

// The corpus's long addresses (300 to 1,500 characters): the tail of the
// per-request times.
const std::vector<const bench::CorpusRequest*>& long_requests() {
    static const std::vector<const bench::CorpusRequest*> longs = [] {
        std::vector<const bench::CorpusRequest*> v;
        for (const auto& r : g_corpus)
            if (r.origin == bench::Origin::long_address) v.push_back(&r);
        return v;
    }();
    return longs;
}

// The request alone for the long addresses.
void BM_MakeLongRequest(benchmark::State& state) {
    const auto& longs = long_requests();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& r = *longs[i++ % longs.size()];
        benchmark::DoNotOptimize(Request::make(r.url, r.source, r.type));
    }
}
BENCHMARK(BM_MakeLongRequest);

// Request and check for the long addresses, and the check alone on long
// requests made beforehand.
void BM_CheckLongRequest(benchmark::State& state) {
    static Engine engine = build_engine();
    const auto& longs = long_requests();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& r = *longs[i++ % longs.size()];
        auto request = Request::make(r.url, r.source, r.type);
        benchmark::DoNotOptimize(request && engine.check(*request).blocked());
    }
}
BENCHMARK(BM_CheckLongRequest);

void BM_CheckMadeLongRequest(benchmark::State& state) {
    static Engine engine = build_engine();
    static std::vector<Request> requests = [] {
        std::vector<Request> v;
        for (const auto* r : long_requests())
            if (auto q = Request::make(r->url, r->source, r->type)) v.push_back(std::move(*q));
        return v;
    }();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engine.check(requests[i++ % requests.size()]).blocked());
}
BENCHMARK(BM_CheckMadeLongRequest);

// One request over and over: the cost without cache misses on the corpus.
void BM_MakeSameRequest(benchmark::State& state) {
    const auto& r = g_corpus[7];
    for (auto _ : state) benchmark::DoNotOptimize(Request::make(r.url, r.source, r.type));
}
BENCHMARK(BM_MakeSameRequest);

// One long address over and over: its cost without cache misses.
void BM_MakeSameLongRequest(benchmark::State& state) {
    const auto& r = *long_requests()[3];
    for (auto _ : state) benchmark::DoNotOptimize(Request::make(r.url, r.source, r.type));
}
BENCHMARK(BM_MakeSameLongRequest);

// The check alone, on requests made beforehand.
void BM_CheckMadeRequest(benchmark::State& state) {
    static Engine engine = build_engine();
    static std::vector<Request> requests = [] {
        std::vector<Request> v;
        for (const auto& r : g_corpus)
            if (auto q = Request::make(r.url, r.source, r.type)) v.push_back(std::move(*q));
        return v;
    }();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engine.check(requests[i++ % requests.size()]).blocked());
}
BENCHMARK(BM_CheckMadeRequest);

std::size_t heap_in_use() { return mallinfo2().uordblks; }

double pct(std::vector<double>& sorted, double p) {
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5))];
}

// Times every request of the corpus alone; returns the times in us, in
// corpus order when `by_request` is set, else sorted.
std::vector<double> time_each(const Engine& engine, std::vector<bool>* decisions, bool by_request = false) {
    std::vector<double> us;
    us.reserve(g_corpus.size());
    for (std::size_t i = 0; i < g_corpus.size(); ++i) {
        const auto& r = g_corpus[i];
        auto start = Clock::now();
        auto request = Request::make(r.url, r.source, r.type);
        bool blocked = request && engine.check(*request).blocked();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        benchmark::DoNotOptimize(blocked);
        if (decisions) decisions->push_back(blocked);
    }
    if (!by_request) std::sort(us.begin(), us.end());
    return us;
}

void report() {
    std::size_t before = heap_in_use();
    auto t0 = Clock::now();
    Engine built = build_engine();
    double build_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::size_t built_heap = heap_in_use() - before;

    before = heap_in_use();
    t0 = Clock::now();
    Engine loaded;
    bool ok = loaded.deserialize(g_bytes);
    double load_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::size_t loaded_heap = heap_in_use() - before;
    std::size_t own_before = loaded.memory_usage();

    std::vector<bool> decisions;
    auto cold = time_each(loaded, &decisions);
    // The machine is shared: of several warm passes, report the one with the
    // lowest median, and the spread of the medians.
    std::vector<double> warm, warm_by_request;
    std::vector<double> fastest(g_corpus.size(), 1e300);  // each request's fastest pass
    double worst_median = 0;
    for (int pass = 0; pass < 5; ++pass) {
        auto by_request = time_each(loaded, nullptr, true);
        for (std::size_t i = 0; i < fastest.size(); ++i) fastest[i] = std::min(fastest[i], by_request[i]);
        auto times = by_request;
        std::sort(times.begin(), times.end());
        worst_median = std::max(worst_median, pct(times, 0.5));
        if (warm.empty() || pct(times, 0.5) < pct(warm, 0.5)) {
            warm = std::move(times);
            warm_by_request = std::move(by_request);
        }
    }
    double mean = 0;
    for (double v : warm) mean += v;
    mean /= static_cast<double>(warm.size());

    std::printf("\n== filter engine report (%s, %zu requests) ==\n", g_lists_name.c_str(), g_corpus.size());
    std::printf("rules: %u network, %u cosmetic, %u ignored, %u unsupported\n", g_counts.network, g_counts.cosmetic,
                g_counts.ignored, g_counts.unsupported);
    std::printf("build from texts:        %8.1f ms\n", build_ms);
    std::printf("deserialize:             %8.2f ms (%s)\n", load_ms, ok ? "ok" : "FAILED");
    std::printf("serialized size:         %8.2f MB\n", static_cast<double>(g_bytes.size()) / 1e6);
    std::printf("engine memory (own):     %8.2f MB\n", static_cast<double>(own_before) / 1e6);
    std::printf("heap after deserialize:  %8.2f MB\n", static_cast<double>(loaded_heap) / 1e6);
    std::printf("heap of built engine:    %8.2f MB\n", static_cast<double>(built_heap) / 1e6);
    std::printf("per request, first pass: median %.3f us, p99 %.3f us\n", pct(cold, 0.5), pct(cold, 0.99));
    std::printf("per request, warm:       median %.3f us, p99 %.3f us, mean %.3f us, max %.1f us\n", pct(warm, 0.5),
                pct(warm, 0.99), mean, warm.back());
    std::printf("  (best of 5 warm passes; the worst pass's median was %.3f us)\n", worst_median);
    std::vector<double> fastest_sorted = fastest;
    std::sort(fastest_sorted.begin(), fastest_sorted.end());
    std::printf("per request, fastest of 5: median %.3f us, p99 %.3f us\n", pct(fastest_sorted, 0.5),
                pct(fastest_sorted, 0.99));
    std::printf("engine memory after queries: %.2f MB (regular expressions compiled on first use)\n",
                static_cast<double>(loaded.memory_usage()) / 1e6);

    struct OriginFigures {
        std::size_t blocked = 0;
        std::vector<double> us, fastest;
    };
    std::map<bench::Origin, OriginFigures> by_origin;
    std::size_t blocked = 0;
    for (std::size_t i = 0; i < g_corpus.size(); ++i) {
        auto& o = by_origin[g_corpus[i].origin];
        o.us.push_back(warm_by_request[i]);
        o.fastest.push_back(fastest[i]);
        o.blocked += decisions[i];
        blocked += decisions[i];
    }
    std::printf("blocked: %zu of %zu (%.2f%%)\n", blocked, g_corpus.size(),
                100.0 * static_cast<double>(blocked) / static_cast<double>(g_corpus.size()));
    // Which kinds of request make the tail.
    for (auto& [origin, o] : by_origin) {
        std::sort(o.us.begin(), o.us.end());
        std::sort(o.fastest.begin(), o.fastest.end());
        std::printf(
            "  %-20s %6zu requests, %6.2f%% blocked, warm median %.3f us, p99 %.3f us; fastest of 5: "
            "median %.3f us, p99 %.3f us\n",
            std::string(bench::origin_name(origin)).c_str(), o.us.size(),
            100.0 * static_cast<double>(o.blocked) / static_cast<double>(o.us.size()), pct(o.us, 0.5), pct(o.us, 0.99),
            pct(o.fastest, 0.5), pct(o.fastest, 0.99));
    }
}

// Prints `n` decisions spread over the corpus with the rule that decided
// each, for checking by hand against the filter syntax's documented meaning.
void print_sample(std::size_t n) {
    FilterSet set(true);
    set.add_filter_list(g_lists, FilterFormat::standard);
    Engine engine = Engine::from_filter_set(set);
    std::printf("\n== sample of decisions ==\n");
    for (std::size_t i = 0; i < n; ++i) {
        const auto& r = g_corpus[(i * 7919) % g_corpus.size()];
        auto request = Request::make(r.url, r.source, r.type);
        if (!request) continue;
        CheckResult result = engine.check(*request);
        std::printf("%s %s | %s | %s | %s\n    by: %s\n", result.blocked() ? "BLOCK" : "allow",
                    std::string(bench::origin_name(r.origin)).c_str(), r.url.c_str(), r.source.c_str(), r.type.c_str(),
                    engine.explain(*request).c_str());
    }
}

// A line per request: matched, important and exception of the check, of
// the check with a blocking rule taken as matched elsewhere, then the rule.
void write_decisions(const char* path) {
    FilterSet set(true);
    set.add_filter_list(g_lists, FilterFormat::standard);
    Engine explaining = Engine::from_filter_set(set);
    Engine engine;
    if (!engine.deserialize(g_bytes)) {
        std::fprintf(stderr, "the engine's own bytes failed to load\n");
        std::exit(1);
    }
    std::ofstream out(path);
    auto flags = [](CheckResult c) {
        return std::string{c.matched ? 'm' : '-', c.important ? 'i' : '-', c.exception ? 'e' : '-'};
    };
    for (const auto& r : g_corpus) {
        auto request = Request::make(r.url, r.source, r.type);
        if (!request) {
            out << "unparsed\n";
            continue;
        }
        out << flags(engine.check(*request)) << ' ' << flags(engine.check(*request, {.previously_matched = true}))
            << ' ' << flags(explaining.check(*request)) << ' ' << explaining.explain(*request) << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* seed = std::getenv("PELLIX_ADBLOCK_SEED")) g_seed = std::strtoull(seed, nullptr, 0);
    load_lists(std::getenv("PELLIX_ADBLOCK_LISTS"));
    std::printf("lists: %s\n", g_lists_name.c_str());
    std::fflush(stdout);
    g_counts = FilterSet().add_filter_list(g_lists, FilterFormat::standard);
    g_corpus = bench::make_corpus(g_lists, 100000, g_seed);
    g_bytes = build_engine().serialize();
    if (const char* out = std::getenv("PELLIX_ADBLOCK_LISTS_OUT")) std::ofstream(out, std::ios::binary) << g_lists;
    if (const char* out = std::getenv("PELLIX_ADBLOCK_CORPUS_OUT")) {
        std::ofstream tsv(out);
        for (const auto& r : g_corpus) tsv << r.url << '\t' << r.source << '\t' << r.type << '\n';
    }
    if (const char* out = std::getenv("PELLIX_ADBLOCK_DECISIONS_OUT")) write_decisions(out);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    if (const char* n = std::getenv("PELLIX_ADBLOCK_SAMPLE")) print_sample(static_cast<std::size_t>(std::atoi(n)));
    return 0;
}
