// The part of a client's configuration that a transport is built from.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "vuro/http/body.hpp"

namespace vuro::http {

// A client certificate: a PFX blob and its password. The password is a
// secret: never logged or shown.
struct ClientIdentity {
    std::string password;
    SharedBytes pfx;
};

// Follow at most `limit` redirects, or hand 3xx responses to the caller.
struct RedirectPolicy {
    bool manual = false;
    std::uint32_t limit = 10;

    static RedirectPolicy limited(std::uint32_t limit) { return RedirectPolicy{false, limit}; }
    static RedirectPolicy manual_policy() { return RedirectPolicy{true, 0}; }
    friend bool operator==(const RedirectPolicy&, const RedirectPolicy&) = default;
};

struct TransportSettings {
    std::uint64_t transport_mode = 0;
    std::uint64_t byte_limit_a = 8 * 1024 * 1024;
    std::uint64_t byte_limit_b = 64 * 1024 * 1024;
    std::optional<ClientIdentity> client_identity;
    RedirectPolicy redirect_policy;
    std::optional<std::uint32_t> max_connections_per_server;
    std::chrono::nanoseconds request_timeout = std::chrono::seconds(30);
    std::optional<std::chrono::nanoseconds> total_timeout;
    bool no_cookie_jar = false;
    bool has_sign_in_hook = false;
    bool needs_server_trust = false;  // pins or a trust hook
    bool transport_option = false;
};

}  // namespace vuro::http
