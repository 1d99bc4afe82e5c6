/*
 * Builds an HTTP client from its configuration and fits it to single requests. http_client_build
 * settles the cookies, copies the settings and sets up a transport. http_client_snapshot copies
 * the client for one request together with the transport chosen for it, and http_client_supports
 * checks such a snapshot's capabilities against its hooks, pins and client identity.
 */
#include "vuro/http/client.hpp"

#include "vuro/http/platform_transport.hpp"

namespace vuro::http {

HttpClientRef http_client_new() { return http_client_build(HttpClientConfig{}); }

HttpClientRef http_client_build(HttpClientConfig config) {
    auto client = std::make_shared<HttpClient>();
    switch (config.cookies.kind) {
        case CookiePolicy::Kind::Jar: client->jar = std::move(config.cookies.jar); break;
        case CookiePolicy::Kind::Disabled: break;
        case CookiePolicy::Kind::Automatic: {
            // Has to be read here, before config.transport is moved from further down.
            TransportCapabilities caps =
                config.transport ? config.transport->capabilities() : platform_transport_capabilities();
            // The transport selected for a request may differ from this one, so one with its own
            // cookies leaves the jar empty and the choice to http_client_snapshot.
            if (caps.has(TransportCapabilities::OwnCookies))
                client->cookies_unresolved = true;
            else
                client->jar = std::make_shared<CookieJar>();
            break;
        }
    }
    // Snapshots copy this pointer, so they share one jar and cookies last from one request to the
    // next.
    client->spare_jar = std::make_shared<CookieJar>();

    TransportSettings& s = client->settings;
    s.transport_mode = config.transport_mode;
    s.byte_limit_a = config.byte_limit_a;
    s.byte_limit_b = config.byte_limit_b;
    s.client_identity = std::move(config.client_identity);
    s.redirect_policy = config.redirect_policy;
    s.max_connections_per_server = config.max_connections_per_server;
    s.request_timeout = config.request_timeout;
    s.total_timeout = config.total_timeout;
    // Depends on the jar chosen above, so the cookie switch has to run first.
    s.no_cookie_jar = !client->jar;
    // The hooks and pins are moved into the client further down, so their presence is noted before
    // that.
    s.has_sign_in_hook = static_cast<bool>(config.sign_in_hook);
    s.needs_server_trust = !config.certificate_pins.empty() || static_cast<bool>(config.trust_hook);
    s.transport_option = config.transport_option;

    // With a transport from the caller, transport_slot stays empty; http_client_snapshot tells the
    // two cases apart by that.
    if (config.transport) {
        client->transport = std::move(config.transport);
    } else {
        client->transport_slot = config.transport_slot ? std::move(config.transport_slot) : http_transport_slot();
        client->transport = platform_transport_new(s);
    }
    client->transport_cache = std::make_shared<TransportCache>();
    client->auth_cache = std::make_shared<AuthCache>();
    client->certificate_pins = std::move(config.certificate_pins);
    client->default_headers = std::move(config.default_headers);
    client->redirect_policy = config.redirect_policy;
    client->request_timeout = config.request_timeout;
    client->prompt_timeout = config.prompt_timeout;
    client->total_timeout = config.total_timeout;
    client->redirect_hook = std::move(config.redirect_hook);
    client->sign_in_hook = std::move(config.sign_in_hook);
    client->trust_hook = std::move(config.trust_hook);
    client->capabilities = client->transport->capabilities();
    return client;
}

HttpClientRef http_client_snapshot(const HttpClient& client, const HttpRequest& request) {
    auto snapshot = std::make_shared<HttpClient>(client);
    if (client.transport_slot) {
        SelectedTransport selected =
            http_select_transport(*client.transport_slot, client.settings, *client.transport_cache,
                                  http_method_name(request.method), request.url);
        snapshot->transport = std::move(selected.transport);
        snapshot->runtime = std::move(selected.runtime);
    } else {
        snapshot->transport =
            std::make_shared<MeteredTransport>(client.transport, http_transport_slot()->network_record(), false);
    }
    // The snapshot's transport was just replaced, so the capabilities copied from the client may
    // no longer fit.
    snapshot->capabilities = snapshot->transport->capabilities();
    // A client left unresolved turns to the spare jar once the chosen transport keeps no cookies
    // itself.
    if (snapshot->cookies_unresolved && !snapshot->capabilities.has(TransportCapabilities::OwnCookies)) {
        snapshot->jar = snapshot->spare_jar;
    }
    return snapshot;
}

bool http_client_supports(const HttpClient& snapshot) {
    const TransportCapabilities& caps = snapshot.capabilities;
    // A redirect hook needs a transport that leaves following redirects to the client, unless the
    // policy is manual.
    if (snapshot.redirect_hook && !caps.has(TransportCapabilities::ClientFollowsRedirects) &&
        !snapshot.redirect_policy.manual) {
        return false;
    }
    if ((!snapshot.certificate_pins.empty() || snapshot.trust_hook) &&
        !caps.has(TransportCapabilities::ServerTrustQuestions)) {
        return false;
    }
    if (snapshot.settings.client_identity && !caps.has(TransportCapabilities::ClientCertificates)) return false;
    return true;
}

}  // namespace vuro::http
