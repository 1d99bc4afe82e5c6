// The process-wide transport slot and the choice of a transport for each
// exchange. The slot holds the network record every metered transport made
// through it shares, an optional simulated network (installed by fixture
// mode) and an optional transport factory. Each exchange asks the installed
// simulation first; what it declines goes to the client's cached transport,
// built by the factory (or as the platform transport) and rebuilt when the
// slot's generation changes. No lock is held while the simulation is asked
// or a transport is built.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/http/metering.hpp"
#include "vuro/http/simulation.hpp"
#include "vuro/http/transport.hpp"
#include "vuro/http/transport_settings.hpp"

namespace vuro::http {

using TransportFactory = SharedFn<std::shared_ptr<HttpTransport>(const TransportSettings&)>;

struct TransportCache;

class TransportSlot {
public:
    TransportSlot() : network_record_(std::make_shared<NetworkRecord>()) {}

    const std::shared_ptr<NetworkRecord>& network_record() const { return network_record_; }
    std::shared_ptr<HttpSimulation> simulation() const;

private:
    friend void http_install_simulation(TransportSlot& slot, std::shared_ptr<HttpSimulation> simulation);
    friend void http_install_transport_factory(TransportSlot& slot, TransportFactory factory);
    friend std::shared_ptr<HttpTransport> http_resolve_transport(const TransportSlot& slot,
                                                                 const TransportSettings& settings,
                                                                 TransportCache& cache);
    std::shared_ptr<NetworkRecord> network_record_;
    mutable std::mutex lock_;
    TransportFactory factory_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<HttpSimulation> simulation_;
};

// A client's cached non-simulated transport and the slot generation it was made at.
struct TransportCache {
    std::mutex lock;
    std::uint64_t generation = 0;
    std::shared_ptr<HttpTransport> transport;
};

struct SelectedTransport {
    std::shared_ptr<MeteredTransport> transport;
    std::shared_ptr<SimulationClock> runtime;  // the simulation's clock when it was chosen
};

std::shared_ptr<TransportSlot> http_transport_slot_new();
// The process-wide slot, made on first use.
std::shared_ptr<TransportSlot> http_transport_slot();

// Replaces the slot's simulation; the next exchange of every client asks it.
void http_install_simulation(TransportSlot& slot, std::shared_ptr<HttpSimulation> simulation);
// Installs a factory for non-simulated transports and moves the generation
// on, so every client builds its transport anew.
void http_install_transport_factory(TransportSlot& slot, TransportFactory factory);

SelectedTransport http_select_transport(const TransportSlot& slot, const TransportSettings& settings,
                                        TransportCache& cache, std::string_view method, std::string_view url);
std::shared_ptr<HttpTransport> http_resolve_transport(const TransportSlot& slot, const TransportSettings& settings,
                                                      TransportCache& cache);

}  // namespace vuro::http
