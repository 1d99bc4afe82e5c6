// The history list's search as the user types: each keystroke narrows a
// library of 100,000 visits to the matching rows (newest first, the list's
// page limit) and puts them under their date sections. Reported per
// keystroke; `p99_ms` is the 99th percentile over every keystroke timed.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "library/history_groups.hpp"
#include "library/history_search.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/relations.hpp"

namespace {

using namespace pellix;

constexpr std::uint64_t kVisits = 100'000;
// A fixed time instead of the clock, so the entries have the same ages in every run.
constexpr std::int64_t kNow = 1'765'000'000'000;

// Picked by `id % 10`, so each word heads a tenth of the library, 10,000 entries.
const char* const kWords[] = {"news", "recipes", "weather", "forum", "docs", "shop", "video", "maps", "mail", "wiki"};

// Inserts all entries in one edit and blocks until it is done. The environment variable is set
// before this program first asks for the store, and that order has to stay.
void fill_library() {
    ::setenv("PELLIX_MEMORY_LIBRARY", "1", 1);
    auto filled = library_store()
                      .submit_edit<std::monostate>(
                          false,
                          [](ModelContainer& c) -> DbResult<std::monostate> {
                              auto store = vuro::persist::persist_container_model_store<HistoryEntry>(c);
                              for (std::uint64_t id = 1; id <= kVisits; ++id) {
                                  const char* word = kWords[id % std::size(kWords)];
                                  HistoryEntry entry{id,
                                                     fmt::format("https://{}{}.example/page/{}", word, id % 997, id),
                                                     fmt::format("{} page {} of Example Site", word, id),
                                                     1,
                                                     0,
                                                     kNow - static_cast<std::int64_t>(id) * 60'000,
                                                     kNow - static_cast<std::int64_t>(id) * 60'000};
                                  vuro::store_insert(store, "create", vuro::ChangeKind::Insert, id, std::move(entry));
                              }
                              // Flushed inside the edit so that a failed write becomes the edit's
                              // result and stops the run below, rather than leaving a partly
                              // filled library to be timed.
                              if (auto flushed = vuro::persist::persist_container_flush(c); !flushed)
                                  return vuro::propagate_error(flushed);
                              return std::monostate{};
                          })
                      .wait();
    if (!filled) std::abort();
}

// What the history list reads once, and again after library changes.
HistoryIndex read_index() {
    auto rows =
        library_store()
            .submit_read<std::vector<HistoryEntry>>(
                false,
                [](ModelContainer& c) { return library_history_page(c, "", std::numeric_limits<std::int64_t>::max()); })
            .wait();
    if (!rows) std::abort();
    return library_history_index(std::move(*rows));
}

const HistoryIndex& filled_index() {
    // The comma operator fills first and reads second. The static makes this happen once per
    // process, however often the benchmarks are entered; a second fill would insert the same ids
    // again.
    static const HistoryIndex index = (fill_library(), read_index());
    return index;
}

// All the work of one keystroke: the search, capped at the page limit, then the grouping by date
// against the fixed time. The local UTC offsets are asked for on each call, so their cost is part
// of the figure.
std::vector<HistoryRow> keystroke(HistorySearch& search, const HistoryIndex& index, const std::string& typed) {
    return render_collect_history_date_groups(search.search(index, typed, kLibraryHistoryPageLimit), kNow,
                                              view_local_utc_offsets());
}

void BM_HistorySearchKeystroke(benchmark::State& state) {
    // Taken before the loop so that the first call's filling and reading are not timed.
    const HistoryIndex& index = filled_index();
    // Fourteen keystrokes. The full text stands in the titles of 1,111 entries: the ids that start
    // with 4 and end in 1, such as 41 and 401.
    const std::string word = "recipes page 4";
    std::vector<double> times_ms;
    std::size_t shown = 0;
    for (auto _ : state) {
        HistorySearch search;  // each pass types the word afresh
        for (std::size_t length = 1; length <= word.size(); ++length) {
            const auto start = std::chrono::steady_clock::now();
            const std::vector<HistoryRow> rows = keystroke(search, index, word.substr(0, length));
            // The clock stops before the sample is stored, so the bookkeeping stays out of the
            // keystroke's time.
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            times_ms.push_back(took.count());
            // Overwritten by each keystroke, so what remains for `rows_last` is the count for the
            // full text.
            shown = rows.size();
            benchmark::DoNotOptimize(rows.data());
        }
    }
    std::sort(times_ms.begin(), times_ms.end());
    // Needs the sorted times and at least one sample. The index is cut to a whole number: of 280
    // samples, 0.99 * 279 = 276.21 picks index 276, the fourth slowest.
    const auto at = [&](double share) { return times_ms[static_cast<std::size_t>(share * (times_ms.size() - 1))]; };
    state.counters["keystrokes"] = static_cast<double>(times_ms.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["rows_last"] = static_cast<double>(shown);
}
// An iteration types the whole text, so the benchmark's own time covers 14 keystrokes while the
// percentiles are for single ones; 20 iterations give 280 samples.
BENCHMARK(BM_HistorySearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// The read and lower-casing of the whole history on the library worker, once
// per opening of the list and per library change (not per keystroke).
void BM_HistoryIndexRead(benchmark::State& state) {
    (void)filled_index();
    // Each pass builds a separate index and drops it, leaving the shared one untouched. The time
    // includes handing the read to the store and waiting for it.
    for (auto _ : state) benchmark::DoNotOptimize(read_index().get());
}
BENCHMARK(BM_HistoryIndexRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
