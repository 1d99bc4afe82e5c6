// A client certificate read once from a PFX (PKCS #12) blob: the first
// certificate that has a private key, else the first certificate. Held by
// the transport and every request that presents it.
#pragma once

#include <expected>
#include <memory>

#include "tls/tls_api.hpp"
#include "vuro/http/http_error.hpp"
#include "vuro/http/transport_settings.hpp"

namespace vuro::http::detail {

class LoadedIdentity {
public:
    explicit LoadedIdentity(PfxContents contents) : contents_(contents) {}
    LoadedIdentity(const LoadedIdentity&) = delete;
    LoadedIdentity& operator=(const LoadedIdentity&) = delete;
    ~LoadedIdentity();

    const PfxContents& contents() const { return contents_; }

private:
    PfxContents contents_;
};

std::expected<std::shared_ptr<const LoadedIdentity>, HttpError> client_identity_read(const ClientIdentity& identity);

}  // namespace vuro::http::detail
