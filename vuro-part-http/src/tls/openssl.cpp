// The module's entry and its calls into OpenSSL outside the sockets.
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <utility>

#include <fmt/format.h>

#include "tls_api.hpp"

namespace vuro::http::detail {

// Declared outside the unnamed namespace so that it names the definition in websocket.cpp; inside,
// it would be a separate function with internal linkage.
std::shared_ptr<WebSocketHandle> tls_open_websocket(TransportRequest request, WebSocketSink sink,
                                                    WebSocketTarget target,
                                                    std::shared_ptr<const LoadedIdentity> identity,
                                                    std::string user_agent, const WebSocketHost& host);

namespace {

// Has to run before other OpenSSL calls, since those may initialise the library on their own with
// its default options.
void init() { OPENSSL_init_ssl(OPENSSL_INIT_NO_LOAD_SSL_STRINGS | OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS, nullptr); }

void thread_stop() { OPENSSL_thread_stop(); }

std::size_t digest(DigestKind kind, std::span<const std::uint8_t> input, std::uint8_t* out) {
    // The function gets no length for `out`, so this check at compile time is what ties the
    // callers' buffer size to OpenSSL's largest digest.
    static_assert(EVP_MAX_MD_SIZE <= kDigestMaxSize);
    unsigned int size = 0;
    const EVP_MD* md = kind == DigestKind::Md5 ? EVP_md5() : EVP_sha256();
    if (EVP_Digest(input.data(), input.size(), out, &size, md, nullptr) != 1) return 0;
    return size;
}

// Owns whatever PKCS12_parse hands out, so each early return releases it. The free functions
// accept null, which lets a member be given away by setting it to null.
struct Parsed {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    STACK_OF(X509) * others = nullptr;

    ~Parsed() {
        EVP_PKEY_free(key);
        X509_free(certificate);
        sk_X509_pop_free(others, X509_free);
    }
};

std::expected<PfxContents, HttpError> read_pfx(const Bytes& pfx, const std::string& password) {
    // Empties this thread's error queue, so that the number in the message below comes from this
    // read and not from an earlier failure.
    ERR_clear_error();
    // d2i_PKCS12 moves the pointer it is given, so it gets a copy.
    const unsigned char* cursor = pfx.data();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &cursor, static_cast<long>(pfx.size())),
                                                        &PKCS12_free);
    Parsed parsed;
    bool read = p12 && PKCS12_parse(p12.get(), password.c_str(), &parsed.key, &parsed.certificate, &parsed.others) == 1;
    if (!read && p12 && password.empty()) {
        // An empty password and no password are different keys to PKCS #12.
        read = PKCS12_parse(p12.get(), nullptr, &parsed.key, &parsed.certificate, &parsed.others) == 1;
    }
    if (!read) {
        return std::unexpected(
            HttpError::tls(fmt::format("the client identity could not be read ({})", ERR_get_error())));
    }
    // Taking the pointer out leaves null behind, so ~Parsed does not free what the caller now
    // owns.
    X509* chosen = std::exchange(parsed.certificate, nullptr);
    if (!chosen && parsed.others && sk_X509_num(parsed.others) > 0) {
        chosen = sk_X509_value(parsed.others, 0);
        // The stack keeps its own reference and ~Parsed drops it, so the result needs one more to
        // outlive this function.
        X509_up_ref(chosen);
    }
    if (!chosen) return std::unexpected(HttpError::tls("the client identity holds no certificate"));
    // Both pointers now belong to the caller, who gives them back through free_identity.
    return PfxContents{chosen, std::exchange(parsed.key, nullptr)};
}

void free_identity(PfxContents contents) {
    X509_free(contents.certificate);
    EVP_PKEY_free(contents.key);
}

bool use_identity(SSL_CTX* context, const PfxContents& identity) {
    // The certificate goes first because OpenSSL then checks the private key against it and
    // refuses one that does not match. The context takes its own references, so the identity stays
    // with the caller.
    if (SSL_CTX_use_certificate(context, identity.certificate) != 1) return false;
    return identity.key == nullptr || SSL_CTX_use_PrivateKey(context, identity.key) == 1;
}

void verify_with(SSL_CTX* context, int (*verify)(X509_STORE_CTX*, void*), void* data) {
    // This replaces OpenSSL's own chain check: X509_verify_cert runs only if `verify` calls it, as
    // platform_verify does.
    SSL_CTX_set_cert_verify_callback(context, verify, data);
}

bool platform_verify(X509_STORE_CTX* store) { return X509_verify_cert(store) == 1; }

std::vector<Bytes> chain_of(X509_STORE_CTX* store) {
    std::vector<Bytes> chain;
    auto add_der = [&](X509* certificate) {
        // The first call only measures. The second writes and moves `out` to the end, which is why
        // it gets a pointer separate from the vector's.
        int length = i2d_X509(certificate, nullptr);
        if (length <= 0) return;
        Bytes der(static_cast<std::size_t>(length));
        unsigned char* out = der.data();
        i2d_X509(certificate, &out);
        chain.push_back(std::move(der));
    };
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf) add_der(leaf);
    if (STACK_OF(X509)* untrusted = X509_STORE_CTX_get0_untrusted(store)) {
        for (int i = 0; i < sk_X509_num(untrusted); ++i) {
            // The untrusted stack usually holds the leaf too. A server sending A and B would
            // otherwise give A, A, B instead of A, B.
            if (sk_X509_value(untrusted, i) != leaf) add_der(sk_X509_value(untrusted, i));
        }
    }
    return chain;
}

int accept_chain(X509_STORE_CTX* store) {
    // Clears the error an earlier platform_verify may have left, which the connection would still
    // report as its verification result.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
}

int reject_chain(X509_STORE_CTX* store) {
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

constexpr TlsApi kApi{
    .init = &init,
    .thread_stop = &thread_stop,
    .digest = &digest,
    .read_pfx = &read_pfx,
    .free_identity = &free_identity,
    .use_identity = &use_identity,
    .verify_with = &verify_with,
    .platform_verify = &platform_verify,
    .chain_of = &chain_of,
    .accept_chain = &accept_chain,
    .reject_chain = &reject_chain,
    .open_websocket = &tls_open_websocket,
};

}  // namespace

}  // namespace vuro::http::detail

// Debian's libcurl, which the module names, brings GnuTLS in for its RTMP and
// LDAP protocols, and GnuTLS initialises itself as it loads (0.8 MiB
// resident) unless a library searched before its own defines this: the
// module heads the stack's search order. Requests here only use http and
// https over OpenSSL; a program that does use GnuTLS initialises it
// explicitly, as GnuTLS asks.
extern "C" __attribute__((visibility("default"))) int _gnutls_global_init_skip() { return 1; }

extern "C" __attribute__((visibility("default"))) const vuro::http::detail::TlsApi* vuro_http_tls_api() {
    return &vuro::http::detail::kApi;
}
