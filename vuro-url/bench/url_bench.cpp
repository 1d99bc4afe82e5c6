// Parsing throughput over a fixed corpus of realistic absolute URLs
// (bench/corpus.txt, one per line): URLs per second and input bytes per second;
// and time per URL on a generated corpus of request and page URLs.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "vuro/url/url.hpp"

namespace {

const std::vector<std::string>& corpus() {
    // Read once, on the first call, and kept for the whole run. Callers fetch it before their
    // timed loop, so the reading is not measured. A file that can't be opened gives an empty list,
    // not an error, so the caller has to check for that.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        std::ifstream file(VURO_URL_CORPUS);
        for (std::string line; std::getline(file, line);) {
            if (!line.empty()) out.push_back(line);
        }
        return out;
    }();
    return lines;
}

// Counts the text of the lines only; line ends were removed in reading and are not part of the
// throughput.
std::size_t corpus_bytes() {
    std::size_t total = 0;
    for (const auto& line : corpus()) total += line.size();
    return total;
}

void BM_ParseCorpus(benchmark::State& state) {
    const auto& lines = corpus();
    // Without this check the benchmark would time an empty loop and report a meaningless rate.
    if (lines.empty()) {
        state.SkipWithError("empty corpus");
        return;
    }
    const std::size_t bytes = corpus_bytes();
    for (auto _ : state) {
        for (const auto& line : lines) {
            auto url = vuro::url::Url::parse(line);
            // Makes the result count as used, otherwise the compiler could drop the parse whose
            // time is wanted.
            benchmark::DoNotOptimize(url);
        }
    }
    // One iteration parses the whole corpus, so the counts are iterations times lines and
    // iterations times bytes. The reported time is therefore for a full pass, not for one URL.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMillisecond);

void BM_ParseRelativeAgainstBase(benchmark::State& state) {
    const auto base = vuro::url::Url::parse("https://www.example.com/dir/sub/page.html?x=1");
    // One input for each way a reference can lean on its base: parent path, absolute path, query
    // only, fragment only, sibling name, and another host with the base's scheme.
    const char* inputs[] = {"../img/logo.png", "/static/app.js?v=3",      "?page=2", "#top",
                            "other.html",      "//cdn.example.net/lib.js"};
    for (auto _ : state) {
        for (const char* input : inputs) {
            // The base is parsed once outside the loop and passed by pointer, so only the
            // resolving is timed.
            auto url = vuro::url::Url::parse(input, &*base);
            benchmark::DoNotOptimize(url);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * std::size(inputs)));
}
BENCHMARK(BM_ParseRelativeAgainstBase);

// A generated corpus of the make-up a browser sees: 3,000 page URLs and,
// under each, distinct request URLs (96% https, a third with a query), plus
// relative references each resolved against its page. Seeded, so every run
// parses the same 100,000 absolute and 100,000 relative inputs.
struct GeneratedCorpus {
    std::vector<std::string> pages;
    std::vector<std::string> absolute;
    // The page is held as an index into pages, not as a pointer, so it stays right when the corpus
    // is moved and also fits the list of parsed pages built from it.
    std::vector<std::pair<std::string, std::size_t>> relative;  // input, page index
};

const GeneratedCorpus& generated() {
    static const GeneratedCorpus corpus = [] {
        GeneratedCorpus c;
        std::mt19937_64 random(53);
        // The remainder of the raw engine output is used because the standard fixes that output
        // for a given seed, but not the results of its distribution classes. Each draw moves the
        // sequence on, so adding or removing one changes all inputs after it. n must not be 0.
        auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
        const char* tlds[] = {"com", "org", "net", "de", "co.uk", "io", "fr", "jp"};
        const char* words[] = {"static", "assets",  "img",  "js",     "css",   "api",   "v2",    "media", "cdn",
                               "news",   "article", "user", "search", "video", "thumb", "fonts", "ads",   "track"};
        const char* extensions[] = {".js", ".css", ".png", ".jpg", ".webp", ".woff2", ".json", ".html", ""};
        const char* keys[] = {"id", "v", "q", "utm_source", "page", "lang", "ref", "cb", "w", "session"};
        auto host = [&] {
            std::string h = pick(3) == 0 ? "www." : (pick(4) == 0 ? "cdn." : "");
            h += words[pick(std::size(words))];
            h += std::to_string(pick(5000));
            h += ".";
            h += tlds[pick(std::size(tlds))];
            return h;
        };
        auto path = [&] {
            std::string p;
            // One to four segments, about half of them with a number added, then one of nine
            // endings, of which one is empty.
            const std::size_t depth = 1 + pick(4);
            for (std::size_t i = 0; i < depth; ++i) {
                p += "/";
                p += words[pick(std::size(words))];
                if (pick(2) == 0) p += std::to_string(pick(100000));
            }
            p += extensions[pick(std::size(extensions))];
            return p;
        };
        auto query = [&] {
            std::string q = "?";
            // One to four parameters. Keys are drawn independently, so one may occur twice in a
            // query.
            const std::size_t count = 1 + pick(4);
            for (std::size_t i = 0; i < count; ++i) {
                if (i != 0) q += "&";
                q += keys[pick(std::size(keys))];
                q += "=";
                q += std::to_string(random() % 100000000);
            }
            return q;
        };
        auto absolute = [&] {
            std::string u = pick(100) < 96 ? "https://" : "http://";
            u += host();
            u += path();
            if (pick(3) == 0) u += query();
            return u;
        };
        // The pages have to exist before the relative references, which draw an index below the
        // number of pages.
        for (int i = 0; i < 3000; ++i) c.pages.push_back(absolute());
        while (c.absolute.size() < 100000) c.absolute.push_back(absolute());
        const char* prefixes[] = {"", "../", "./", "/", "../../"};
        while (c.relative.size() < 100000) {
            std::string r = prefixes[pick(std::size(prefixes))];
            // The path's own leading slash is removed so that the prefix alone decides the form.
            // Otherwise the prefix "/" would give "//", which is read as a host.
            r += path().substr(1);
            if (pick(3) == 0) r += query();
            // One reference in twenty is replaced by one that names its own host; the path and
            // query built before are thrown away, though their draws have been used.
            if (pick(20) == 0) r = "//" + host() + path();
            c.relative.emplace_back(std::move(r), pick(c.pages.size()));
        }
        return c;
    }();
    return corpus;
}

// The benchmark library passes one time per repetition. The smallest is the one least disturbed by
// other load. The list must not be empty, since the result of min_element is dereferenced.
double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// ns per absolute URL.
void BM_ParseGeneratedAbsolute(benchmark::State& state) {
    // The first use builds the corpus, so it has to happen before the timed loop.
    const auto& inputs = generated().absolute;
    std::size_t i = 0;
    for (auto _ : state) {
        auto url = vuro::url::Url::parse(inputs[i]);
        benchmark::DoNotOptimize(url);
        // One URL is parsed per iteration, which makes the reported time the time per URL. The
        // index wraps by comparison, which spares a division inside the measured loop.
        i = i + 1 == inputs.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ParseGeneratedAbsolute)->ComputeStatistics("min", min_of);

// ns per relative reference resolved against its (already parsed) page.
void BM_ParseGeneratedRelative(benchmark::State& state) {
    const auto& c = generated();
    // All pages are parsed in advance and the list no longer grows once the loop runs, so pointers
    // into it stay valid and parsing the page is not part of the time.
    std::vector<vuro::url::Url> pages;
    for (const auto& page : c.pages) pages.push_back(*vuro::url::Url::parse(page));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [input, page] = c.relative[i];
        auto url = vuro::url::Url::parse(input, &pages[page]);
        benchmark::DoNotOptimize(url);
        i = i + 1 == c.relative.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_ParseGeneratedRelative)->ComputeStatistics("min", min_of);

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines above registered during static
// initialisation.
BENCHMARK_MAIN();
