#include "client_identity.hpp"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <utility>

#include <fmt/format.h>

namespace vuro::http::detail {

namespace {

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

}  // namespace

LoadedIdentity::~LoadedIdentity() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

std::expected<std::shared_ptr<const LoadedIdentity>, HttpError> client_identity_read(const ClientIdentity& identity) {
    static const Bytes kEmpty;
    const Bytes& pfx = identity.pfx ? *identity.pfx : kEmpty;
    if (pfx.size() >= (std::uint64_t{1} << 32))
        return std::unexpected(HttpError::tls("the client identity is too large"));

    ERR_clear_error();
    const unsigned char* cursor = pfx.data();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &cursor, static_cast<long>(pfx.size())),
                                                        &PKCS12_free);
    Parsed parsed;
    bool read = p12 && PKCS12_parse(p12.get(), identity.password.c_str(), &parsed.key, &parsed.certificate,
                                    &parsed.others) == 1;
    if (!read && p12 && identity.password.empty()) {
        // An empty password and no password are different keys to PKCS #12.
        read = PKCS12_parse(p12.get(), nullptr, &parsed.key, &parsed.certificate, &parsed.others) == 1;
    }
    if (!read) {
        return std::unexpected(
            HttpError::tls(fmt::format("the client identity could not be read ({})", ERR_get_error())));
    }
    X509* chosen = std::exchange(parsed.certificate, nullptr);
    if (!chosen && parsed.others && sk_X509_num(parsed.others) > 0) {
        chosen = sk_X509_value(parsed.others, 0);
        X509_up_ref(chosen);
    }
    if (!chosen) return std::unexpected(HttpError::tls("the client identity holds no certificate"));
    return std::make_shared<const LoadedIdentity>(chosen, std::exchange(parsed.key, nullptr));
}

}  // namespace vuro::http::detail
