// Whether the shown page is bookmarked, as the toolbar's bookmark label and
// icon ask it after each change of the page: two questions about one
// bookmark list, for a user with 1,000 to 16,000 bookmarks. The parse of
// every bookmark's address per question, as the lookup once did, runs
// beside it as the baseline (`BM_BookmarkedPageScan`).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "library/library_reads.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"

namespace {

using namespace pellix;

std::vector<Bookmark> bookmarks(std::int64_t count) {
    std::vector<Bookmark> list;
    for (std::int64_t i = 0; i < count; ++i) {
        list.push_back(Bookmark{static_cast<std::uint64_t>(i + 1),
                                fmt::format("https://site{}.example/page/{}", i % 977, i),
                                fmt::format("Bookmark {}", i), i, 0});
    }
    return list;
}

// The pages asked about in turn: none of them bookmarked, so every question
// looks through the whole list.
std::string page(std::int64_t i) { return fmt::format("https://elsewhere.example/article/{}", i % 64); }

// Asks about a new page per iteration, twice, with `answer` (list, page key);
// with `list_changes` the list's last bookmark changes before each page.
template <class Answer>
void ask_per_page(benchmark::State& state, bool list_changes, Answer answer) {
    const auto list = vuro::signal_new(bookmarks(state.range(0)));
    std::int64_t asked = 0;
    for (auto _ : state) {
        if (list_changes) list.update([&](std::vector<Bookmark>& held) { held.back().url = page(asked + 1); });
        const std::optional<std::string> key = addr_page_key_url(page(asked++));
        for (int question = 0; question < 2; ++question) {
            benchmark::DoNotOptimize(vuro::untrack([&] { return answer(list, key); }));
        }
    }
}

bool lookup(const vuro::Signal<std::vector<Bookmark>>& list, const std::optional<std::string>& key) {
    return library_bookmarks_contain_page(list, key);
}

void BM_BookmarkedPage(benchmark::State& state) { ask_per_page(state, false, lookup); }
BENCHMARK(BM_BookmarkedPage)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

void BM_BookmarkedPageScan(benchmark::State& state) {
    ask_per_page(state, false, [](const auto& list, const std::optional<std::string>& key) {
        return list.with([&](const std::vector<Bookmark>& held) {
            return std::ranges::any_of(held, [&](const Bookmark& b) { return addr_page_key_url(b.url) == key; });
        });
    });
}
BENCHMARK(BM_BookmarkedPageScan)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// The first question after the list was read: the keys are made once.
void BM_BookmarkedPageNewList(benchmark::State& state) { ask_per_page(state, true, lookup); }
BENCHMARK(BM_BookmarkedPageNewList)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
