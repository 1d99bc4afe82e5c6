// pellix-adblock-check LIST... < requests.tsv
//
// Builds one engine from the lists, then reads requests as lines
// "url<TAB>source url<TAB>type" and prints one line per request: 1 when the
// engine blocks it (matched and not excepted, or important), else 0. A
// summary with the load time and the per-request median and 99th percentile
// goes to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pellix/adblock/engine/engine.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using pellix::adblock::FilterFormat;

// A list whose first rule line starts with a hosts-file address is read as one.
FilterFormat sniff_format(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '!' || line[0] == '[' || line == "\r") continue;
        for (const char* address : {"0.0.0.0 ", "127.0.0.1 ", ":: ", "::1 ", "0.0.0.0\t", "127.0.0.1\t"})
            if (line.starts_with(address)) return FilterFormat::hosts;
        return FilterFormat::standard;
    }
    return FilterFormat::standard;
}

bool read_file(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    auto i = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LIST... < requests.tsv\n", argv[0]);
        return 2;
    }
    auto load_start = Clock::now();
    pellix::adblock::FilterSet set;
    for (int i = 1; i < argc; ++i) {
        std::string text;
        if (!read_file(argv[i], text)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        set.add_filter_list(text, sniff_format(text));
    }
    auto engine = pellix::adblock::Engine::from_filter_set(set);
    double load_ms = std::chrono::duration<double, std::milli>(Clock::now() - load_start).count();

    std::vector<double> micros;
    std::string out, line;
    std::ios::sync_with_stdio(false);
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view rest = line;
        std::size_t tab1 = rest.find('\t');
        std::string_view url = rest.substr(0, tab1);
        std::string_view source, type;
        if (tab1 != std::string_view::npos) {
            rest.remove_prefix(tab1 + 1);
            std::size_t tab2 = rest.find('\t');
            source = rest.substr(0, tab2);
            if (tab2 != std::string_view::npos) type = rest.substr(tab2 + 1);
        }
        auto start = Clock::now();
        auto request = pellix::adblock::Request::make(url, source, type);
        bool blocked = request && engine.check(*request).blocked();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        out += blocked ? "1\n" : "0\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::sort(micros.begin(), micros.end());
    std::fprintf(stderr, "loaded in %.1f ms; %zu requests; median %.3f us; p99 %.3f us\n", load_ms, micros.size(),
                 percentile(micros, 0.5), percentile(micros, 0.99));
    return 0;
}
