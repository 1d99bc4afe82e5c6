/*
 * Builds, prints and compares origins, which are either opaque, equal by a number drawn from a
 * counter, or a tuple of scheme, host and port.
 */
#include "vuro/url/origin.hpp"

#include <atomic>

#include <fmt/format.h>

namespace vuro::url {

Origin Origin::opaque() {
    // Relaxed order is enough: the numbers must differ, not order other memory.
    static std::atomic<std::uint64_t> next_id{1};
    Origin origin;
    origin.opaque_id_ = next_id.fetch_add(1, std::memory_order_relaxed);
    return origin;
}

Origin Origin::tuple(std::string scheme, std::string host, std::optional<std::uint16_t> port) {
    Origin origin;
    origin.scheme_ = std::move(scheme);
    origin.host_ = std::move(host);
    origin.port_ = port;
    return origin;
}

std::string Origin::ascii_serialization() const {
    if (is_opaque()) return "null";
    if (port_) return fmt::format("{}://{}:{}", scheme_, host_, *port_);
    return fmt::format("{}://{}", scheme_, host_);
}

bool operator==(const Origin& a, const Origin& b) {
    // With an opaque side, scheme, host and port don't count.
    if (a.is_opaque() || b.is_opaque()) return a.opaque_id_ == b.opaque_id_;
    return a.scheme_ == b.scheme_ && a.host_ == b.host_ && a.port_ == b.port_;
}

}  // namespace vuro::url
