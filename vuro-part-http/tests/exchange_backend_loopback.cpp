/*
 * Runs two HTTP servers in the test process and sends both through one table of routes. A request
 * enters through a server's callback, which copies the table under `lock_` and calls the copy,
 * while the test polls in `run_until` and sleeps on the wake counter in between. Until `serve` has
 * been called, requests get a 404.
 */
#include <fmt/format.h>

#include "exchange_backend.hpp"
#include "loopback_server.hpp"
#include "vuro/http/transport_slot.hpp"

namespace vuro::http::testing {

namespace {

using namespace std::chrono_literals;

// Host "a" is 127.0.0.1 and host "b" 127.0.0.2: two origins on one machine.
class LoopbackBackend final : public Backend {
public:
    std::string name() const override { return "loopback"; }

    LoopbackBackend()
        : a_(std::make_unique<LoopbackServer>("127.0.0.1", "a", [this](const RouteRequest& r) { return route(r); })),
          b_(std::make_unique<LoopbackServer>("127.0.0.2", "b", [this](const RouteRequest& r) { return route(r); })) {}

    void serve(Routes routes) override {
        std::lock_guard guard(lock_);
        routes_ = std::move(routes);
    }

    std::string url(std::string_view host, std::string_view target) const override {
        bool is_a = host == "a";
        return fmt::format("http://127.0.0.{}:{}{}", is_a ? 1 : 2, is_a ? a_->port() : b_->port(), target);
    }

    HttpClientRef client(HttpClientConfig config) override {
        config.transport_slot = http_transport_slot_new();
        return http_client_build(std::move(config));
    }

    bool run_until(const SharedFn<bool()>& done) override {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            // The count is read before `done` runs, so a wake that comes during the call already
            // differs from `before` and the wait ends at once. `done` runs without the lock, since
            // a wake from inside it takes the same mutex.
            std::uint64_t before;
            {
                std::lock_guard guard(wakes->lock);
                before = wakes->wakes;
            }
            if (done()) return true;
            std::unique_lock guard(wakes->lock);
            if (!wakes->changed.wait_until(guard, deadline, [&] { return wakes->wakes != before; })) return done();
        }
    }

    std::vector<RouteRequest> seen() override {
        std::vector<RouteRequest> all = a_->seen();
        std::vector<RouteRequest> more = b_->seen();
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

private:
    RouteResponse route(const RouteRequest& request) {
        Routes routes;
        {
            std::lock_guard guard(lock_);
            // Called on a copy, so a slow route does not hold up `serve`.
            routes = routes_;
        }
        return routes ? routes(request) : RouteResponse{404, {}, {}, false, false};
    }

    // Declared ahead of the servers, whose callbacks use both members, and so destroyed after
    // them.
    std::mutex lock_;
    Routes routes_;
    std::unique_ptr<LoopbackServer> a_;
    std::unique_ptr<LoopbackServer> b_;
};

}  // namespace

std::unique_ptr<Backend> make_loopback_backend() { return std::make_unique<LoopbackBackend>(); }

}  // namespace vuro::http::testing
