// Requests per second of 16 KiB GETs from a server on the loopback
// interface: 1,000 one after another and 1,000 with 64 in flight, through
// the client (exchange, credits, libcurl transport) and, for comparison in
// the same run, through the curl command-line tool.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <fmt/format.h>
#include <unistd.h>

#include "../tests/loopback_server.hpp"
#include "vuro/http/collect.hpp"
#include "vuro/http/transport_slot.hpp"

namespace {

using namespace vuro::http;

// Requests per benchmark iteration, the same for both benchmarks so that their item rates compare.
constexpr int kRequests = 1000;
constexpr int kInFlight = 64;

// One server, built on first use and shared by both benchmarks, so they fetch the same 16384-byte
// body.
testing::LoopbackServer& server() {
    static testing::LoopbackServer instance("127.0.0.1", "a", [](const testing::RouteRequest&) {
        return testing::RouteResponse{
            200, {{"Content-Type", "application/octet-stream"}}, {std::string(16384, 'b')}, false, false};
    });
    return instance;
}

std::string url() { return fmt::format("http://127.0.0.1:{}/16k", server().port()); }

// Runs `count` GETs with at most `width` in flight; answers the failures.
int run_gets(const HttpClientRef& client, int count, int width) {
    // The callbacks below hold references to these locals, so the function must not return before
    // the last callback has run.
    std::mutex lock;
    std::condition_variable changed;
    int in_flight = 0;
    int done = 0;
    int failures = 0;
    for (int started = 0; started < count; ++started) {
        {
            // Takes a slot before starting a request: with width 64, the 65th start waits for a
            // completion. The guard ends before the request starts, as the callback takes the same
            // mutex.
            std::unique_lock guard(lock);
            changed.wait(guard, [&] { return in_flight < width; });
            ++in_flight;
        }
        HttpRequest request;
        request.url = url();
        http_exchange_start_collecting(client, std::move(request), kDefaultCollectLimit, [&](ResponseResult result) {
            std::lock_guard guard(lock);
            if (!result || result->body.size() != 16384) ++failures;
            --in_flight;
            ++done;
            // Notifying under the lock keeps the final waiter from returning and destroying
            // `changed` during this call.
            changed.notify_all();
        });
    }
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return done == count; });
    return failures;
}

HttpClientRef bench_client() {
    HttpClientConfig config;
    config.transport_slot = http_transport_slot_new();
    return http_client_build(std::move(config));
}

void BM_ClientGets(benchmark::State& state) {
    HttpClientRef client = bench_client();
    int width = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (run_gets(client, kRequests, width) != 0) state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
// Real time is used because the main thread mostly waits here, so its CPU time would not reflect
// the work.
BENCHMARK(BM_ClientGets)->Arg(1)->Arg(kInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same requests through the curl tool, reading URLs from a config file.
void BM_CurlToolGets(benchmark::State& state) {
    // The process id in the name keeps benchmark runs at the same time from overwriting each
    // other's file.
    std::filesystem::path config =
        std::filesystem::temp_directory_path() / fmt::format("vuro-http-bench-{}.txt", ::getpid());
    {
        // The block closes the stream, so the whole list is on file before curl reads it.
        std::ofstream out(config);
        for (int i = 0; i < kRequests; ++i) out << "url = \"" << url() << "\"\noutput = \"/dev/null\"\n";
    }
    int width = static_cast<int>(state.range(0));
    // Either way one curl process fetches the whole list, so each iteration also pays for starting
    // a shell and curl once.
    std::string command = width > 1
                              ? fmt::format("curl -s --parallel --parallel-max {} -K '{}'", width, config.string())
                              : fmt::format("curl -s -K '{}'", config.string());
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
    }
    std::filesystem::remove(config);
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_CurlToolGets)->Arg(1)->Arg(kInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
