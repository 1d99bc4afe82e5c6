// Test helper: list servers on the simulated network. Each address answers
// what the test put there (404 otherwise); every request is remembered with
// its conditional header. With a bandwidth, a body cut into small pieces
// trickles in.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vuro/http/client.hpp>
#include <vuro/http/simulation.hpp>
#include <vuro/http/transport_slot.hpp>

namespace pellix::testing {

// Plays the part of list servers on a simulated network. Tests fill a table of answers by address;
// one handler logs each request, looks up its address and replies with the stored status, headers
// and body, cut into pieces if asked. The client is built on a transport slot that has the
// simulation installed, so code that is given this client reaches the handler. The table and the
// log share one mutex.
struct Served {
    std::uint16_t status = 200;
    std::string body;
    vuro::http::HeaderList headers;
    std::size_t piece = 0;  // bytes per data event; 0: the body in one
};

// The handler keeps a pointer to this object, so the object must stay in place and outlive any
// request made through its client.
class ListServers {
public:
    ListServers() {
        // Accepts any address, so an unknown one ends in the 404 below.
        sim_->add_http_handler(
            [](std::string_view, std::string_view) { return true; },
            [this](vuro::http::TransportRequest request)
                -> std::expected<vuro::http::SimulatedResponse, vuro::http::HttpError> {
                const std::lock_guard lock(lock_);
                // Logged before the lookup, so a request answered with 404 is seen as well. An
                // entry is the address, a space, and the If-None-Match value or a dash.
                seen_.push_back(
                    request.url + " " +
                    std::string(vuro::http::http_response_header(request.headers, "If-None-Match").value_or("-")));
                vuro::http::SimulatedResponse response;
                const auto found = served_.find(request.url);
                if (found == served_.end()) {
                    response.status = 404;
                    return response;
                }
                response.status = found->second.status;
                response.headers = found->second.headers;
                const std::string& body = found->second.body;
                // A body of 10 bytes with a piece of 4 gives parts of 4, 4 and 2.
                const std::size_t piece = found->second.piece == 0 ? body.size() : found->second.piece;
                std::size_t at = 0;
                // The body of the loop runs at least once, so an empty body still gives one empty
                // chunk and then stops at 0 < 0.
                do {
                    const std::string_view part = std::string_view(body).substr(at, piece);
                    response.chunks.emplace_back(part.begin(), part.end());
                    at += part.size();
                } while (at < body.size());
                return response;
            });
        auto slot = vuro::http::http_transport_slot_new();
        // Installed before the client is built on the slot.
        vuro::http::http_install_simulation(*slot, sim_);
        vuro::http::HttpClientConfig config;
        config.transport_slot = slot;
        client_ = vuro::http::http_client_build(std::move(config));
    }

    void serve(const std::string& url, Served answer) {
        const std::lock_guard lock(lock_);
        // Replaces an earlier answer for the address, so a test can change a list between two
        // fetches.
        served_[url] = std::move(answer);
    }
    std::vector<std::string> seen() {
        const std::lock_guard lock(lock_);
        // Empties the log as it returns it, so each call shows only the requests since the last
        // one.
        return std::exchange(seen_, {});
    }
    const vuro::http::HttpClientRef& client() const { return client_; }
    vuro::http::HttpSimulation& simulation() { return *sim_; }

private:
    std::shared_ptr<vuro::http::HttpSimulation> sim_ = vuro::http::HttpSimulation::create();
    vuro::http::HttpClientRef client_;
    std::mutex lock_;
    std::map<std::string, Served> served_;
    std::vector<std::string> seen_;
};

}  // namespace pellix::testing
