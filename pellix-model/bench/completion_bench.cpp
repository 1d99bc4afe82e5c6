// Address-bar completion over a library held in memory: 100,000 history rows
// and 10,000 bookmarks (3,000 of them mark history rows, 7,000 are rows of
// their own with no visits), as the library hands them to the model. Each
// benchmark ranks one typed text per iteration the way the address field
// does (inline completion, then the suggestion list with 4 engine texts and
// 5 library rows); items are the suggestions produced. The typed-text ranks
// run over every row, as a fallback read would hand them; the keystrokes run
// over what the library's search answers, as the field does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pellix/model/completion.hpp"
#include "pellix/model/frequent_sites.hpp"

namespace {

using pellix::LibraryMatch;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::int64_t kDay = 86'400'000;
constexpr std::size_t kHistoryRows = 100'000;
constexpr std::size_t kBookmarks = 10'000;
constexpr std::size_t kBookmarkedHistory = 3'000;
constexpr std::size_t kHosts = 5'000;

const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ro", "sa", "tu", "vi", "do", "re", "fa", "gi",
                                  "ba", "co", "de", "fi", "gu", "ha", "jo", "ki", "la", "mo", "nu", "pa"};
const char* const kTlds[] = {"com", "org", "net", "de", "io", "co.uk", "fr", "dev"};

struct Library {
    std::vector<LibraryMatch> rows;
    std::vector<std::string> hosts;
    std::vector<std::string> tabs;
};

// Appending instead of chained operator+ (which trips a false g++ 12 warning).
template <class... Parts>
std::string concat(const Parts&... parts) {
    std::string out;
    (out.append(parts), ...);
    return out;
}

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

Library make_library() {
    std::mt19937_64 rng(20240611);
    Library library;
    for (std::size_t i = 0; i < kHosts; ++i) {
        const bool www = rng() % 3 == 0;
        library.hosts.push_back(concat(www ? "www." : "", word(rng, 2 + static_cast<int>(rng() % 3)), ".",
                                       kTlds[rng() % std::size(kTlds)]));
    }
    for (std::size_t i = 0; i < kHistoryRows; ++i) {
        const std::string& host = library.hosts[popular_index(rng, kHosts)];
        std::string path = rng() % 8 == 0 ? "/" : concat("/", word(rng, 2), "/", word(rng, 3), "-", std::to_string(i));
        if (rng() % 5 == 0) path.append("?id=").append(std::to_string(rng() % 10'000));
        LibraryMatch row;
        row.url = concat(rng() % 10 == 0 ? "http://" : "https://", host, path);
        row.title = concat(word(rng, 2), " ", word(rng, 3), " ", word(rng, 2), " - ", host);
        row.visits = 1 + static_cast<std::uint32_t>(popular_index(rng, 40));
        row.typed = rng() % 6 == 0 ? 1 + static_cast<std::uint32_t>(rng() % 3) : 0;
        row.last_visit = kNow - static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(120 * kDay));
        library.rows.push_back(std::move(row));
    }
    for (std::size_t i = 0; i < kBookmarkedHistory; ++i) library.rows[rng() % kHistoryRows].bookmarked = true;
    for (std::size_t i = kBookmarkedHistory; i < kBookmarks; ++i) {
        const std::string& host = library.hosts[rng() % kHosts];
        library.rows.push_back(
            {concat("https://", host, "/saved/", word(rng, 3)), concat("Saved ", word(rng, 3)), 0, 0, 0, true});
    }
    for (std::size_t i = 0; i < 20; ++i) library.tabs.push_back(library.rows[rng() % kHistoryRows].url);
    return library;
}

const Library& library() {
    static const Library kLibrary = make_library();
    return kLibrary;
}

const std::vector<std::string> kEngineTexts = {"kalo", "kalo mi", "kalo ne", "kalo ro", "kalo sa", "kalo tu"};

// Typed texts: host prefixes of growing length, a path, title words, an address.
std::string typed_text(int which) {
    const std::string& top_host = library().hosts.front();
    const std::string bare = top_host.starts_with("www.") ? top_host.substr(4) : top_host;
    switch (which) {
        case 0: return bare.substr(0, 1);
        case 1: return bare.substr(0, 3);
        case 2: return bare.substr(0, 6);
        case 3: return concat(bare, "/");
        case 4: return "kalo";
        case 5: return "mi ne ro";
        default: return concat("https://", top_host, "/");
    }
}

void rank_one(benchmark::State& state, const std::string& text) {
    const Library& lib = library();
    std::size_t suggestions = 0;
    for (auto _ : state) {
        const auto completion = pellix::addr_inline_completion(text, lib.rows, kNow);
        const auto list =
            pellix::addr_complete_from_library(text, completion, lib.rows, lib.tabs, kEngineTexts, kNow, 4, 5);
        suggestions += list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(suggestions));
    state.SetLabel(concat("\"", text, "\""));
}

void BM_RankTypedText(benchmark::State& state) { rank_one(state, typed_text(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_RankTypedText)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// What the library's search answers for a typed text, as the field hands it
// to the model: the history rows holding the text, best-ranked first, up to
// the search's limit, then the bookmarks of their own holding it, up to
// theirs. The search itself is timed in the browser's address-search
// benchmark; here it is made once, before the timing.
std::vector<LibraryMatch> library_answer(const Library& lib, std::string_view text) {
    constexpr std::size_t kHistoryLimit = 300;
    constexpr std::size_t kBookmarkLimit = 100;
    const auto holds = [&](const LibraryMatch& row) {
        return row.url.find(text) != std::string::npos || row.title.find(text) != std::string::npos;
    };
    std::vector<const LibraryMatch*> history;
    std::vector<LibraryMatch> answer;
    for (const LibraryMatch& row : lib.rows) {
        if (!holds(row)) continue;
        if (row.visits > 0)
            history.push_back(&row);
        else if (answer.size() < kBookmarkLimit)
            answer.push_back(row);
    }
    std::ranges::stable_sort(history, [](const LibraryMatch* a, const LibraryMatch* b) {
        const auto score = [](const LibraryMatch* row) { return row->visits + 2 * row->typed; };
        if (score(a) != score(b)) return score(a) > score(b);
        return a->last_visit > b->last_visit;
    });
    history.resize(std::min(history.size(), kHistoryLimit));
    std::vector<LibraryMatch> rows;
    for (const LibraryMatch* row : history) rows.push_back(*row);
    rows.insert(rows.end(), answer.begin(), answer.end());
    return rows;
}

// Typing a host one character at a time, as the field sends each edit: the
// model ranks what the library answers for each prefix. `rows` is the mean
// number of rows ranked per keystroke.
void BM_TypeHostKeystrokes(benchmark::State& state) {
    const Library& lib = library();
    const std::string host = typed_text(2);
    std::vector<std::vector<LibraryMatch>> answers;
    std::size_t rows = 0;
    for (std::size_t n = 1; n <= host.size(); ++n) {
        answers.push_back(library_answer(lib, std::string_view(host).substr(0, n)));
        rows += answers.back().size();
    }
    std::size_t suggestions = 0;
    for (auto _ : state) {
        for (std::size_t n = 1; n <= host.size(); ++n) {
            const std::string text = host.substr(0, n);
            const std::vector<LibraryMatch>& answer = answers[n - 1];
            const auto completion = pellix::addr_inline_completion(text, answer, kNow);
            const auto list =
                pellix::addr_complete_from_library(text, completion, answer, lib.tabs, kEngineTexts, kNow, 4, 5);
            suggestions += list.size();
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(suggestions));
    state.counters["keystrokes"] = static_cast<double>(host.size());
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(host.size());
}
BENCHMARK(BM_TypeHostKeystrokes)->Unit(benchmark::kMillisecond);

void BM_InlineCompletionOnly(benchmark::State& state) {
    const Library& lib = library();
    const std::string text = typed_text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(pellix::addr_inline_completion(text, lib.rows, kNow));
    state.SetLabel(concat("\"", text, "\""));
}
BENCHMARK(BM_InlineCompletionOnly)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_FrequentSites(benchmark::State& state) {
    const Library& lib = library();
    for (auto _ : state) benchmark::DoNotOptimize(pellix::addr_frequent_sites(lib.rows, kNow, 8));
}
BENCHMARK(BM_FrequentSites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
