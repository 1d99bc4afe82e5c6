/*
 * Reads a client certificate from PFX bytes through the TLS module and ties the result to a shared
 * owner, which hands it back to that module to be freed.
 */
#include "client_identity.hpp"

#include "tls_module.hpp"

namespace vuro::http::detail {

// Only a module that read the identity can have made one.
LoadedIdentity::~LoadedIdentity() { tls_api().free_identity(contents_); }

std::expected<std::shared_ptr<const LoadedIdentity>, HttpError> client_identity_read(const ClientIdentity& identity) {
    static const Bytes kEmpty;
    const Bytes& pfx = identity.pfx ? *identity.pfx : kEmpty;
    // The size must fit 32 bits: 4294967295 bytes pass, 4294967296 are refused before the module
    // is loaded.
    if (pfx.size() >= (std::uint64_t{1} << 32))
        return std::unexpected(HttpError::tls("the client identity is too large"));
    std::string load_error;
    const TlsApi* tls = tls_module_load(&load_error);
    if (tls == nullptr) return std::unexpected(HttpError::other(load_error));
    std::expected<PfxContents, HttpError> contents = tls->read_pfx(pfx, identity.password);
    if (!contents) return std::unexpected(std::move(contents.error()));
    return std::make_shared<const LoadedIdentity>(*contents);
}

}  // namespace vuro::http::detail
