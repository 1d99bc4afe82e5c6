// An origin as the URL Standard defines it: either a (scheme, host, port)
// tuple or an opaque origin. Opaque origins are unique: each one created by
// `Origin::opaque()` (or by `Url::origin()` for a URL without a tuple origin)
// is same-origin only with its own copies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuro::url {

class Origin {
public:
    // A fresh opaque origin, distinct from every other.
    static Origin opaque();
    // A tuple origin; `host` is the host's serialization (IPv6 in brackets).
    static Origin tuple(std::string scheme, std::string host, std::optional<std::uint16_t> port);

    bool is_opaque() const { return opaque_id_ != 0; }
    std::string_view scheme() const { return scheme_; }
    std::string_view host() const { return host_; }
    std::optional<std::uint16_t> port() const { return port_; }

    // "scheme://host[:port]", or "null" for an opaque origin.
    std::string ascii_serialization() const;

    // Same origin: equal tuples, or the same opaque origin.
    friend bool operator==(const Origin& a, const Origin& b);

private:
    std::string scheme_;
    std::string host_;
    std::optional<std::uint16_t> port_;
    std::uint64_t opaque_id_ = 0;
};

}  // namespace vuro::url
