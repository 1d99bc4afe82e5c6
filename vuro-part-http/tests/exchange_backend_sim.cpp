/*
 * Answers the route table from a simulated network whose clock moves only when `run_until`
 * advances it. The handler turns each transport request into a `RouteRequest`, records it, asks
 * the routes and translates their answer, with stalls expressed as simulated time. Clients made by
 * one backend share its simulation and clock, so a single `run_until` drives them together.
 */
#include <chrono>

#include "exchange_backend.hpp"
#include "vuro/http/simulation.hpp"

namespace vuro::http::testing {

namespace {

using namespace std::chrono_literals;

// Reading a stream takes its reader, so the body can be fetched this way once. A reader already
// taken, a failed read and a request without a body all give an empty string.
std::string body_of(TransportBody::Variant& body) {
    if (auto* shared = std::get_if<TransportBody::Shared>(&body)) {
        return std::string(shared->bytes->begin(), shared->bytes->end());
    }
    if (auto* stream = std::get_if<TransportBody::Stream>(&body)) {
        if (std::unique_ptr<BodyReader> reader = stream->reader->take()) {
            Bytes bytes = read_to_end(*reader).value_or(Bytes{});
            return std::string(bytes.begin(), bytes.end());
        }
    }
    return {};
}

class SimulatedBackend final : public Backend {
public:
    std::string name() const override { return "simulated"; }

    void serve(Routes routes) override {
        sim_->add_http_handler([](std::string_view, std::string_view) { return true; },
                               [this, routes](TransportRequest request) -> std::expected<SimulatedResponse, HttpError> {
                                   std::optional<url::Url> url = url::Url::parse(request.url);
                                   // `url` builds hosts such as "a.test", and the first letter
                                   // brings back the "a" or "b" that routes compare with.
                                   RouteRequest seen{request.method, std::string(url->hostname()).substr(0, 1),
                                                     std::string(url->pathname()) + std::string(url->search()),
                                                     request.headers, body_of(request.body)};
                                   {
                                       std::lock_guard guard(lock_);
                                       seen_.push_back(seen);
                                   }
                                   RouteResponse answer = routes(seen);
                                   SimulatedResponse response;
                                   response.status = answer.status;
                                   response.headers = answer.headers;
                                   for (const std::string& chunk : answer.chunks)
                                       response.chunks.push_back(bytes_of(chunk));
                                   // One `run_until` advances at most 100,000 steps of 10 ms,
                                   // about 17 simulated minutes, so an answer 24 hours away stays
                                   // out of reach.
                                   if (answer.stall) response.delay = 24h;
                                   if (answer.stall_after_head) {
                                       // A body that trickles: the first chunk at once, the rest in hours.
                                       sim_->set_bandwidth(10);
                                       // Chunks after the first give way to the large filler:
                                       // "one", "two", "three" becomes "one" and a million bytes.
                                       response.chunks.resize(1);
                                       response.chunks.push_back(Bytes(1'000'000, 'z'));
                                   }
                                   return response;
                               });
    }

    std::string url(std::string_view host, std::string_view target) const override {
        return "http://" + std::string(host) + ".test" + std::string(target);
    }

    HttpClientRef client(HttpClientConfig config) override {
        auto slot = http_transport_slot_new();
        http_install_simulation(*slot, sim_);
        config.transport_slot = slot;
        return http_client_build(std::move(config));
    }

    // Simulated time moves while the simulation has work; with none left,
    // only real threads (the timer service) can move on, so wait for a wake.
    bool run_until(const SharedFn<bool()>& done) override {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        // The step count bounds the simulated part, which spends little real time; the ten second
        // deadline applies to the wait for a wake further down.
        for (int step = 0; step < 100'000; ++step) {
            std::uint64_t before;
            {
                std::lock_guard guard(wakes->lock);
                before = wakes->wakes;
            }
            if (done()) return true;
            // `done` has just been asked, so time moves in small steps with a poll between them,
            // and work due at different moments is not skipped over in one jump.
            if (clock_->pending() > 0) {
                clock_->advance(10ms);
                continue;
            }
            std::unique_lock guard(wakes->lock);
            if (!wakes->changed.wait_until(guard, deadline, [&] { return wakes->wakes != before; })) return done();
        }
        return done();
    }

    std::vector<RouteRequest> seen() override {
        std::lock_guard guard(lock_);
        return seen_;
    }

private:
    // Must stay ahead of `sim_`, whose initializer uses it.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<HttpSimulation> sim_ = HttpSimulation::with_clock(clock_);
    std::mutex lock_;
    std::vector<RouteRequest> seen_;
};

}  // namespace

std::unique_ptr<Backend> make_simulated_backend() { return std::make_unique<SimulatedBackend>(); }

}  // namespace vuro::http::testing
