/*
 * Chooses the transport for a request: an installed simulation that handles the method and URL
 * comes first, otherwise a real transport made by the slot's factory or the platform and kept in
 * the caller's cache. The slot's generation ties a cached transport to the factory that was
 * current when it was made. The slot and the cache have a lock each, and the two are not held
 * together.
 */
#include "vuro/http/transport_slot.hpp"

#include "vuro/http/platform_transport.hpp"

namespace vuro::http {

std::shared_ptr<HttpSimulation> TransportSlot::simulation() const {
    std::lock_guard guard(lock_);
    return simulation_;
}

std::shared_ptr<TransportSlot> http_transport_slot_new() { return std::make_shared<TransportSlot>(); }

std::shared_ptr<TransportSlot> http_transport_slot() {
    static const std::shared_ptr<TransportSlot> slot = http_transport_slot_new();
    return slot;
}

void http_install_simulation(TransportSlot& slot, std::shared_ptr<HttpSimulation> simulation) {
    {
        std::lock_guard guard(slot.lock_);
        // The swap leaves the old simulation in the by-value parameter, which outlives the guard.
        std::swap(slot.simulation_, simulation);
    }
    // The previous simulation is released here, after unlocking.
}

void http_install_transport_factory(TransportSlot& slot, TransportFactory factory) {
    std::lock_guard guard(slot.lock_);
    slot.factory_ = std::move(factory);
    // Makes cached transports stale: one stored at generation 3 no longer matches 4 and is rebuilt
    // when next resolved.
    ++slot.generation_;
}

SelectedTransport http_select_transport(const TransportSlot& slot, const TransportSettings& settings,
                                        TransportCache& cache, std::string_view method, std::string_view url) {
    std::shared_ptr<HttpSimulation> simulation = slot.simulation();
    if (simulation && simulation->handles(method, url)) {
        return SelectedTransport{std::make_shared<MeteredTransport>(simulation, slot.network_record(), true),
                                 simulation->clock()};
    }
    std::shared_ptr<HttpTransport> transport = http_resolve_transport(slot, settings, cache);
    return SelectedTransport{std::make_shared<MeteredTransport>(std::move(transport), slot.network_record(), false),
                             nullptr};
}

std::shared_ptr<HttpTransport> http_resolve_transport(const TransportSlot& slot, const TransportSettings& settings,
                                                      TransportCache& cache) {
    std::uint64_t generation = 0;
    TransportFactory factory;
    {
        // Factory and generation are read under one lock so that they belong together.
        std::lock_guard guard(slot.lock_);
        generation = slot.generation_;
        factory = slot.factory_;
    }
    {
        std::lock_guard guard(cache.lock);
        if (cache.transport && cache.generation == generation) return cache.transport;
    }
    // Built with no lock held, so two threads may both build; the later store stays cached and
    // each caller keeps its own.
    std::shared_ptr<HttpTransport> made = factory ? factory(settings) : platform_transport_new(settings);
    // Declared outside the block so that the old transport is released after the cache is
    // unlocked.
    std::shared_ptr<HttpTransport> replaced;
    {
        std::lock_guard guard(cache.lock);
        replaced = std::exchange(cache.transport, made);
        cache.generation = generation;
    }
    return made;
}

}  // namespace vuro::http
