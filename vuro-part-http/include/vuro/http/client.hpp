// The HTTP client's long-lived record: built once from an `HttpClientConfig`
// and never changed afterwards; the parts its exchanges share and change
// (cookie jar, authentication cache, transport cache) sit behind their own
// locks. Every exchange works on a snapshot: a copy of the client in which
// the transport for that exchange was chosen (and wrapped for metering) and
// its capabilities read.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "vuro/http/auth.hpp"
#include "vuro/http/cookie_jar.hpp"
#include "vuro/http/headers.hpp"
#include "vuro/http/pinning.hpp"
#include "vuro/http/prompts.hpp"
#include "vuro/http/request.hpp"
#include "vuro/http/simulation_clock.hpp"
#include "vuro/http/transport.hpp"
#include "vuro/http/transport_settings.hpp"
#include "vuro/http/transport_slot.hpp"

namespace vuro::http {

// Automatic: a fresh jar unless the transport keeps cookies itself; Jar: a
// jar that may be shared with other clients; Disabled: no cookies at all.
struct CookiePolicy {
    enum class Kind : std::uint8_t { Automatic, Jar, Disabled };
    Kind kind = Kind::Automatic;
    std::shared_ptr<CookieJar> jar;

    static CookiePolicy automatic() { return CookiePolicy{Kind::Automatic, nullptr}; }
    static CookiePolicy use_jar(std::shared_ptr<CookieJar> jar) { return CookiePolicy{Kind::Jar, std::move(jar)}; }
    static CookiePolicy disabled() { return CookiePolicy{Kind::Disabled, nullptr}; }
};

// Default-constructed, this is the default configuration (with a fresh,
// private cookie jar).
struct HttpClientConfig {
    std::uint64_t transport_mode = 0;
    std::uint64_t byte_limit_a = 8 * 1024 * 1024;
    std::uint64_t byte_limit_b = 64 * 1024 * 1024;
    CookiePolicy cookies = CookiePolicy::use_jar(std::make_shared<CookieJar>());
    std::vector<CertificatePin> certificate_pins;
    HeaderList default_headers;
    std::optional<ClientIdentity> client_identity;
    RedirectPolicy redirect_policy = RedirectPolicy::limited(10);
    std::optional<std::uint32_t> max_connections_per_server;
    std::chrono::nanoseconds request_timeout = std::chrono::seconds(30);
    std::chrono::nanoseconds prompt_timeout = std::chrono::seconds(120);
    std::optional<std::chrono::nanoseconds> total_timeout;
    RedirectHook redirect_hook;  // empty: none
    SignInHook sign_in_hook;
    TrustHook trust_hook;
    std::shared_ptr<HttpTransport> transport;       // carries every exchange, bypassing selection
    std::shared_ptr<TransportSlot> transport_slot;  // none: the process-wide slot
    bool transport_option = false;
};

struct HttpClient {
    TransportSettings settings;
    std::shared_ptr<CookieJar> spare_jar;  // used by snapshots while cookies are unresolved
    std::shared_ptr<CookieJar> jar;        // the resolved jar; null for none
    bool cookies_unresolved = false;
    std::vector<CertificatePin> certificate_pins;
    HeaderList default_headers;
    RedirectPolicy redirect_policy;
    std::chrono::nanoseconds request_timeout{0};
    std::chrono::nanoseconds prompt_timeout{0};
    std::optional<std::chrono::nanoseconds> total_timeout;
    std::shared_ptr<TransportCache> transport_cache;
    std::shared_ptr<HttpTransport> transport;  // in a snapshot: the metered transport
    std::shared_ptr<AuthCache> auth_cache;
    std::shared_ptr<TransportSlot> transport_slot;  // none when the configuration named a transport
    std::shared_ptr<SimulationClock> runtime;       // a snapshot on the simulated network: its clock
    RedirectHook redirect_hook;
    SignInHook sign_in_hook;
    TrustHook trust_hook;
    TransportCapabilities capabilities;
};

using HttpClientRef = std::shared_ptr<const HttpClient>;

HttpClientRef http_client_new();
HttpClientRef http_client_build(HttpClientConfig config);
// The snapshot for one exchange of `request`.
HttpClientRef http_client_snapshot(const HttpClient& client, const HttpRequest& request);
// False when the snapshot's transport cannot serve the configuration (the
// exchange then fails with Unsupported).
bool http_client_supports(const HttpClient& snapshot);

}  // namespace vuro::http
