// Everything of the platform transport that calls OpenSSL, built as a module
// of its own and loaded with libcurl, by the first WebSocket, client identity
// or digest. Linked into the program, OpenSSL's two libraries were loaded
// and bound by every start, before the first page, for calls that come
// later if at all. The table is the module's whole surface, beside GnuTLS's
// switch (openssl.cpp): no symbol of the program is looked up from the
// module, so the program exports nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/http/body.hpp"
#include "vuro/http/http_error.hpp"
#include "vuro/http/transport.hpp"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_store_ctx_st X509_STORE_CTX;
typedef struct ssl_ctx_st SSL_CTX;

namespace vuro::http::detail {

class LoadedIdentity;

struct WebSocketTarget {
    std::string host;  // for the resolver, without brackets
    std::string port;
    std::string host_header;  // host, and ":port" unless it is the scheme's default
    std::string path;
    bool secure = false;
};

// What the module's sockets borrow from the program.
struct WebSocketHost {
    HttpError (*platform_error)(std::uint32_t number);
    // Runs `body` on a thread of its own; never returns without one.
    void (*spawn)(OnceFn<void()> body);
};

struct PfxContents {
    X509* certificate;  // never null
    EVP_PKEY* key;      // null when the PFX held none
};

enum class DigestKind : std::uint8_t { Md5, Sha256 };
inline constexpr std::size_t kDigestMaxSize = 64;

struct TlsApi {
    // Starts OpenSSL without its error texts, which no failure here shows
    // (they become numbered platform errors) and which cost 0.6 MiB to load.
    void (*init)();
    // Lets go of the calling thread's OpenSSL state.
    void (*thread_stop)();
    // The digest's size, written to `out` (kDigestMaxSize bytes); 0 on failure.
    std::size_t (*digest)(DigestKind kind, std::span<const std::uint8_t> input, std::uint8_t* out);

    // A PKCS #12 blob's first certificate that has a private key, else its
    // first certificate.
    std::expected<PfxContents, HttpError> (*read_pfx)(const Bytes& pfx, const std::string& password);
    void (*free_identity)(PfxContents contents);

    // On a handshake's context: presents the identity, asks `verify` about
    // the server's chain.
    bool (*use_identity)(SSL_CTX* context, const PfxContents& identity);
    void (*verify_with)(SSL_CTX* context, int (*verify)(X509_STORE_CTX*, void*), void* data);
    // Inside `verify`: the platform's own verdict, the chain leaf first, and
    // the answers that accept or refuse it.
    bool (*platform_verify)(X509_STORE_CTX* store);
    std::vector<Bytes> (*chain_of)(X509_STORE_CTX* store);
    int (*accept_chain)(X509_STORE_CTX* store);
    int (*reject_chain)(X509_STORE_CTX* store);

    std::shared_ptr<WebSocketHandle> (*open_websocket)(TransportRequest request, WebSocketSink sink,
                                                       WebSocketTarget target,
                                                       std::shared_ptr<const LoadedIdentity> identity,
                                                       std::string user_agent, const WebSocketHost& host);
};

}  // namespace vuro::http::detail

extern "C" {
// The module's one entry; the table lives as long as the module.
using VuroHttpTlsEntry = const vuro::http::detail::TlsApi* (*)();
}
