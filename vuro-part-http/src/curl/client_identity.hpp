// A client certificate read once from a PFX (PKCS #12) blob: the first
// certificate that has a private key, else the first certificate. Held by
// the transport and every request that presents it.
#pragma once

#include <expected>
#include <memory>

#include "vuro/http/http_error.hpp"
#include "vuro/http/transport_settings.hpp"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace vuro::http::detail {

class LoadedIdentity {
public:
    LoadedIdentity(X509* certificate, EVP_PKEY* key) : certificate_(certificate), key_(key) {}
    LoadedIdentity(const LoadedIdentity&) = delete;
    LoadedIdentity& operator=(const LoadedIdentity&) = delete;
    ~LoadedIdentity();

    X509* certificate() const { return certificate_; }
    EVP_PKEY* key() const { return key_; }  // null when the PFX held none

private:
    X509* certificate_;
    EVP_PKEY* key_;
};

std::expected<std::shared_ptr<const LoadedIdentity>, HttpError> client_identity_read(const ClientIdentity& identity);

}  // namespace vuro::http::detail
