// The address bar's library read as the user types: each keystroke runs the
// library search (history and bookmarks) on a library file of 10,000,
// 100,000 and 1,000,000 visits with 1,000 bookmarks. Typed texts are host
// names of popular and rare sites, title words, a path and a text that
// matches nothing, typed one character at a time on a library opened again
// and warmed as the browser warms it after its first page. `p50_ms` and
// `p99_ms` are percentiles over every keystroke timed (the label names the
// slowest keystrokes); the search should grow slower
// than the library. `scan_ms`, the anchor, is the median time of the
// search that reads and folds every entry, timed in the same run over
// each whole text, so runs on a busy machine compare by ratio.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "library/history_text_index.hpp"
#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "vuro/persistence/connection.hpp"

namespace {

using namespace pellix;
namespace vp = vuro::persist;
using vuro::SqlValue;

constexpr std::int64_t kNow = 1'765'000'000'000;
constexpr std::int64_t kDay = 86'400'000;
constexpr std::size_t kBookmarks = 1'000;

const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ro", "sa", "tu", "vi", "do", "re", "fa", "gi",
                                  "ba", "co", "de", "fi", "gu", "ha", "jo", "ki", "la", "mo", "nu", "pa"};
const char* const kTlds[] = {"com", "org", "net", "de", "io", "co.uk", "fr", "dev"};

std::string word(std::mt19937_64& rng, int syllables) {
    std::string out;
    for (int i = 0; i < syllables; ++i) out += kSyllables[rng() % std::size(kSyllables)];
    return out;
}

// A few sites take most visits, as in real history.
std::size_t popular_index(std::mt19937_64& rng, std::size_t count) {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    return static_cast<std::size_t>(static_cast<double>(count) * u * u * u);
}

struct Library {
    std::filesystem::path folder;
    vuro::Rc<ModelContainer> container;
    std::vector<std::string> hosts;
};

[[noreturn]] void fail(std::string_view what, const vp::DbError& error) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), error.display().c_str());
    std::abort();
}

void run(vp::ConnectionBackend& db, std::string_view sql, std::vector<SqlValue> params) {
    if (auto done = db.execute(sql, params); !done) fail(sql, done.error());
}

// Written straight into the file in one transaction: the triggers keep the
// search index as the browser's own writes would.
void fill(Library& library, std::size_t visits) {
    std::mt19937_64 rng(20240611);
    const std::size_t host_count = std::max<std::size_t>(visits / 20, 50);
    for (std::size_t i = 0; i < host_count; ++i)
        library.hosts.push_back(fmt::format("{}{}.{}", rng() % 3 == 0 ? "www." : "",
                                            word(rng, 2 + static_cast<int>(rng() % 3)),
                                            kTlds[rng() % std::size(kTlds)]));
    vp::with_connection(*library.container, [&](vp::ConnectionBackend& db) {
        if (!db.begin()) std::abort();
        for (std::size_t id = 1; id <= visits; ++id) {
            const std::string& host = library.hosts[popular_index(rng, host_count)];
            const std::string path =
                rng() % 8 == 0 ? fmt::format("/?ref={}", id) : fmt::format("/{}/{}-{}", word(rng, 2), word(rng, 3), id);
            const std::int64_t last = kNow - static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(120 * kDay));
            run(db,
                "INSERT INTO history(id, url, title, visits, typed, last_visit, first_visit) VALUES (?,?,?,?,?,?,?)",
                {SqlValue::integer(static_cast<std::int64_t>(id)),
                 SqlValue::text(fmt::format("{}{}{}", rng() % 10 == 0 ? "http://" : "https://", host, path)),
                 SqlValue::text(fmt::format("{} {} {} - {}", word(rng, 2), word(rng, 3), word(rng, 2), host)),
                 SqlValue::integer(1 + static_cast<std::int64_t>(popular_index(rng, 40))),
                 SqlValue::integer(rng() % 6 == 0 ? 1 + static_cast<std::int64_t>(rng() % 3) : 0),
                 SqlValue::integer(last), SqlValue::integer(last)});
        }
        for (std::size_t id = 1; id <= kBookmarks; ++id) {
            const std::string& host = library.hosts[rng() % host_count];
            run(db, "INSERT INTO bookmarks(id, url, title, position, added) VALUES (?,?,?,?,?)",
                {SqlValue::integer(static_cast<std::int64_t>(id)),
                 SqlValue::text(fmt::format("https://{}/saved/{}", host, word(rng, 3))),
                 SqlValue::text(fmt::format("Saved {}", word(rng, 3))),
                 SqlValue::integer(static_cast<std::int64_t>(id)), SqlValue::integer(kNow)});
        }
        if (!db.commit()) std::abort();
    });
}

Library open_library(std::size_t visits) {
    Library library;
    library.folder = std::filesystem::temp_directory_path() / fmt::format("pellix-address-bench-{}", ::getpid());
    std::filesystem::remove_all(library.folder);
    std::filesystem::create_directories(library.folder);
    auto opened = library_container_open(library.folder / "library.db");
    if (!opened) fail("opening the library", opened.error());
    library.container = std::move(*opened);
    fill(library, visits);
    return library;
}

std::vector<std::string> typed_texts(const Library& library) {
    const auto bare = [](const std::string& host) { return host.starts_with("www.") ? host.substr(4) : host; };
    return {bare(library.hosts[0]),
            bare(library.hosts[library.hosts.size() / 3]),
            bare(library.hosts[library.hosts.size() - 1]),
            "mi ne ro",
            "saved",
            "kalomi",
            "/doki",
            "example.org",
            "qzx"};
}

// The first search's query, reading and folding every entry.
double scan_ms(Library& library, const std::string& typed) {
    const std::string normalised = library_normalize_query(typed);
    const auto start = std::chrono::steady_clock::now();
    vp::with_connection(*library.container, [&](vp::ConnectionBackend& db) {
        auto read = db.query(
            "SELECT id FROM history WHERE instr(vuro_fold(url), ?) > 0 OR instr(vuro_fold(title), ?) > 0 "
            "ORDER BY visits + 2 * typed DESC, last_visit DESC, id LIMIT 300",
            std::vector{SqlValue::text(normalised), SqlValue::text(normalised)}, [](const vp::SqlRow&) {});
        if (!read) fail("scanning", read.error());
    });
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// The library opened again, as after a start (the fill's pages and
// statements gone), and warmed if asked as the browser warms it once its
// first page has loaded.
void reopen(Library& library, bool warm) {
    library.container.reset();
    auto opened = library_container_open(library.folder / "library.db");
    if (!opened) fail("opening the library again", opened.error());
    library.container = std::move(*opened);
    if (!warm) return;
    if (auto warmed = library_search_warm(*library.container); !warmed) fail("warming", warmed.error());
}

void BM_AddressSearchKeystroke(benchmark::State& state) {
    Library library = open_library(static_cast<std::size_t>(state.range(0)));
    reopen(library, true);
    const std::vector<std::string> texts = typed_texts(library);
    std::vector<double> scans_ms;
    std::vector<double> times_ms;
    // Each keystroke's slowest time over the rounds, to name what makes the tail.
    std::map<std::string, double> slowest;
    std::size_t rows = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            for (std::size_t length = 1; length <= text.size(); ++length) {
                const auto start = std::chrono::steady_clock::now();
                auto found = library_search(*library.container, std::string_view(text).substr(0, length));
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                if (!found) fail("searching", found.error());
                times_ms.push_back(took.count());
                double& worst = slowest[text.substr(0, length)];
                worst = std::max(worst, took.count());
                rows += found->size();
            }
            scans_ms.push_back(scan_ms(library, text));
        }
    }
    std::sort(times_ms.begin(), times_ms.end());
    std::vector<std::pair<double, std::string>> tail;
    for (const auto& [typed, worst] : slowest) tail.emplace_back(worst, typed);
    std::ranges::sort(tail, std::greater{});
    tail.resize(std::min<std::size_t>(tail.size(), 5));
    std::string label = "slowest keystrokes:";
    for (const auto& [worst, typed] : tail) label += fmt::format(" \"{}\" {:.2f}", typed, worst);
    state.SetLabel(label);
    const auto at = [&](double share) { return times_ms[static_cast<std::size_t>(share * (times_ms.size() - 1))]; };
    state.counters["keystrokes"] = static_cast<double>(times_ms.size());
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = times_ms.back();
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(times_ms.size());
    state.counters["scan_ms"] = median(scans_ms);
    state.counters["p99_per_scan"] = at(0.99) / median(scans_ms);
    library.container.reset();
    std::filesystem::remove_all(library.folder);
}
void drop_text_index(Library& library) {
    vp::with_connection(*library.container, [](vp::ConnectionBackend& db) {
        for (std::string_view part :
             {"TRIGGER history_rank_insert", "TRIGGER history_rank_delete", "TRIGGER history_rank_update",
              "TRIGGER bookmarks_folded_insert", "TRIGGER bookmarks_folded_delete", "TRIGGER bookmarks_folded_update",
              "TABLE history_rank_terms", "TABLE history_rank_text", "TABLE history_rank_rows",
              "TABLE bookmarks_folded"})
            run(db, fmt::format("DROP {}", part), {});
        run(db, "VACUUM", {});
    });
}

std::uintmax_t library_bytes(const Library& library) {
    vp::with_connection(*library.container, [](vp::ConnectionBackend& db) {
        if (auto done = db.query("PRAGMA wal_checkpoint(TRUNCATE)", {}, [](const vp::SqlRow&) {}); !done)
            fail("checkpointing", done.error());
    });
    return std::filesystem::file_size(library.folder / "library.db");
}

// The index as it was before rank keys: trigrams keyed by entry id, and the
// folded texts in a table ordered by score, time and id.
void keep_id_keyed_index(Library& library) {
    vp::with_connection(*library.container, [](vp::ConnectionBackend& db) {
        for (std::string_view part :
             {"TRIGGER history_rank_insert", "TRIGGER history_rank_delete", "TRIGGER history_rank_update",
              "TABLE history_rank_terms", "TABLE history_rank_text", "TABLE history_rank_rows"})
            run(db, fmt::format("DROP {}", part), {});
        if (auto done = db.execute_batch(R"sql(
CREATE VIRTUAL TABLE history_text USING fts5(url, title, content = '', detail = none,
                                             tokenize = 'trigram case_sensitive 1');
CREATE VIRTUAL TABLE history_text_terms USING fts5vocab(history_text, 'row');
INSERT INTO history_text(rowid, url, title)
    SELECT id, coalesce(vuro_fold(url), '') || char(10, 10), coalesce(vuro_fold(title), '') || char(10, 10)
    FROM history;
CREATE TABLE history_ranked(score INTEGER NOT NULL, last_visit INTEGER NOT NULL, negated_id INTEGER NOT NULL,
                            url TEXT NOT NULL, title TEXT NOT NULL,
                            PRIMARY KEY (score, last_visit, negated_id)) WITHOUT ROWID;
INSERT INTO history_ranked
    SELECT visits + 2 * typed, last_visit, -id, coalesce(vuro_fold(url), ''), coalesce(vuro_fold(title), '')
    FROM history;
CREATE TRIGGER history_text_insert AFTER INSERT ON history BEGIN
    INSERT INTO history_text(rowid, url, title)
        VALUES (new.id, coalesce(vuro_fold(new.url), '') || char(10, 10),
                coalesce(vuro_fold(new.title), '') || char(10, 10));
    INSERT INTO history_ranked
        VALUES (new.visits + 2 * new.typed, new.last_visit, -new.id, coalesce(vuro_fold(new.url), ''),
                coalesce(vuro_fold(new.title), ''));
END;
CREATE TRIGGER history_text_delete AFTER DELETE ON history BEGIN
    INSERT INTO history_text(history_text, rowid, url, title)
        VALUES ('delete', old.id, coalesce(vuro_fold(old.url), '') || char(10, 10),
                coalesce(vuro_fold(old.title), '') || char(10, 10));
    DELETE FROM history_ranked
        WHERE score = old.visits + 2 * old.typed AND last_visit = old.last_visit AND negated_id = -old.id;
END;
CREATE TRIGGER history_text_update AFTER UPDATE OF id, url, title ON history BEGIN
    INSERT INTO history_text(history_text, rowid, url, title)
        VALUES ('delete', old.id, coalesce(vuro_fold(old.url), '') || char(10, 10),
                coalesce(vuro_fold(old.title), '') || char(10, 10));
    INSERT INTO history_text(rowid, url, title)
        VALUES (new.id, coalesce(vuro_fold(new.url), '') || char(10, 10),
                coalesce(vuro_fold(new.title), '') || char(10, 10));
END;
CREATE TRIGGER history_ranked_update AFTER UPDATE OF id, url, title, visits, typed, last_visit ON history BEGIN
    DELETE FROM history_ranked
        WHERE score = old.visits + 2 * old.typed AND last_visit = old.last_visit AND negated_id = -old.id;
    INSERT INTO history_ranked
        VALUES (new.visits + 2 * new.typed, new.last_visit, -new.id, coalesce(vuro_fold(new.url), ''),
                coalesce(vuro_fold(new.title), ''));
END;
VACUUM;
)sql");
            !done)
            fail("making the id-keyed index", done.error());
    });
}

// What the search's index costs a library of 100,000 visits: the file's
// size and the time of one visit written and committed in its own
// transaction, with no index (0), with trigrams keyed by entry id (1, as
// before rank keys) and as now (2); each a new
// page (second argument 0) or a page visited again (1).
void BM_VisitWrite(benchmark::State& state) {
    Library library = open_library(100'000);
    if (state.range(0) == 0) drop_text_index(library);
    if (state.range(0) == 1) keep_id_keyed_index(library);
    const bool again = state.range(1) != 0;
    constexpr std::int64_t kRevisited = 100;
    const auto page = [](std::int64_t n) { return fmt::format("https://new{}.example/page/{}", n, n); };
    for (std::int64_t n = 0; again && n < kRevisited; ++n) {
        if (auto id = library_record_visit(*library.container, page(n), "A page", false, kNow); !id)
            fail("recording a visit", id.error());
    }
    std::int64_t visit = kRevisited;
    for (auto _ : state) {
        ++visit;
        const std::string url = page(again ? visit % kRevisited : visit);
        const std::string title = again ? std::string("A page") : fmt::format("Newly visited page number {}", visit);
        auto id = library_record_visit(*library.container, url, title, false, kNow + visit);
        if (!id) fail("recording a visit", id.error());
    }
    state.counters["file_mib"] = static_cast<double>(library_bytes(library)) / (1024.0 * 1024.0);
    library.container.reset();
    std::filesystem::remove_all(library.folder);
}
BENCHMARK(BM_VisitWrite)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Indexing an existing library of 100,000 visits from before the index, as
// the library's worker does once after opening it.
void BM_TextIndexForExistingLibrary(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Library library = open_library(100'000);
        drop_text_index(library);
        state.ResumeTiming();
        if (auto made = history_text_index_ensure(*library.container); !made) fail("indexing", made.error());
        state.PauseTiming();
        library.container.reset();
        std::filesystem::remove_all(library.folder);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextIndexForExistingLibrary)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first keystroke on a library just opened, as after a start: alone (0)
// and after the warm-up the browser queues once its first page has loaded (1).
void BM_FirstKeystroke(benchmark::State& state) {
    Library library = open_library(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> texts = typed_texts(library);
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reopen(library, state.range(1) != 0);
        const std::string typed = texts[round++ % texts.size()].substr(0, 1);
        state.ResumeTiming();
        if (auto found = library_search(*library.container, typed); !found) fail("searching", found.error());
    }
    library.container.reset();
    std::filesystem::remove_all(library.folder);
}
BENCHMARK(BM_FirstKeystroke)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

BENCHMARK(BM_AddressSearchKeystroke)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
