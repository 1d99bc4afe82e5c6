// The exchange tests run the same cases on two networks: the simulated one
// (a manual clock moved by the test) and a real server on the loopback
// interface carried by the platform transport. A backend serves a table of
// routes on two hosts and waits, with a deadline, until a condition holds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/http/client.hpp"
#include "vuro/http/headers.hpp"

namespace vuro::http::testing {

struct RouteRequest {
    std::string method;
    std::string host;    // "a" or "b"
    std::string target;  // path and query
    HeaderList headers;
    std::string body;
};

struct RouteResponse {
    std::uint16_t status = 200;
    HeaderList headers;
    std::vector<std::string> chunks;
    bool stall = false;             // never answer (until the backend goes)
    bool stall_after_head = false;  // send the head and the first chunk, then nothing
    bool short_body = false;        // declare five bytes more than sent, then close (loopback only)
};

using Routes = SharedFn<RouteResponse(const RouteRequest&)>;

// Counts wakes and lets a test wait for the next one.
struct WakeCounter {
    std::mutex lock;
    std::condition_variable changed;
    std::uint64_t wakes = 0;
    void wake() {
        std::lock_guard guard(lock);
        ++wakes;
        changed.notify_all();
    }
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string name() const = 0;
    virtual void serve(Routes routes) = 0;
    // The absolute URL of `target` on host "a" or "b".
    virtual std::string url(std::string_view host, std::string_view target) const = 0;
    // A client on this network with `config`'s other settings.
    virtual HttpClientRef client(HttpClientConfig config) = 0;
    // Moves the network on until `done` answers true; false past the deadline.
    virtual bool run_until(const SharedFn<bool()>& done) = 0;
    // Requests the server saw.
    virtual std::vector<RouteRequest> seen() = 0;

    std::shared_ptr<WakeCounter> wakes = std::make_shared<WakeCounter>();
    Waker waker() const { return Waker::from_shared(wakes); }
};

std::unique_ptr<Backend> make_simulated_backend();
std::unique_ptr<Backend> make_loopback_backend();

}  // namespace vuro::http::testing
