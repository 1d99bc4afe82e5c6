/*
 * Reads the byte length off a transport body or a WebSocket message by visiting its variant.
 */
#include "vuro/http/transport.hpp"

namespace vuro::http {

std::optional<std::uint64_t> declared_length(const TransportBody::Variant& body) {
    struct Visitor {
        std::optional<std::uint64_t> operator()(const TransportBody::Empty&) const { return 0; }
        std::optional<std::uint64_t> operator()(const TransportBody::Shared& s) const {
            // A null buffer counts as a known length of 0, not as an unknown one.
            return s.bytes ? s.bytes->size() : 0;
        }
        // Passes on the length recorded in the body; the file itself is not measured.
        std::optional<std::uint64_t> operator()(const TransportBody::File& f) const { return f.length; }
        std::optional<std::uint64_t> operator()(const TransportBody::Stream& s) const { return s.length; }
    };
    return std::visit(Visitor{}, body);
}

std::uint64_t payload_length(const WebSocketMessage& message) {
    struct Visitor {
        std::uint64_t operator()(const WebSocketText& t) const { return t.text.size(); }
        std::uint64_t operator()(const WebSocketBinary& b) const { return b.bytes.size(); }
        // A close message counts as 0, whatever it carries.
        std::uint64_t operator()(const WebSocketClose&) const { return 0; }
    };
    return std::visit(Visitor{}, message);
}

}  // namespace vuro::http
