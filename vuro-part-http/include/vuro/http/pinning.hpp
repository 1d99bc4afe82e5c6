// Certificate pinning: a pin is the SHA-256 digest of a certificate's
// SubjectPublicKeyInfo for a host or a "*." host pattern. The DER walk reads
// just enough of an X.509 certificate to find that structure; anything it
// cannot read gives no digest and so matches no pin.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/http/body.hpp"
#include "vuro/http/digest.hpp"

namespace vuro::http {

struct CertificatePin {
    static constexpr std::uint8_t kSpkiSha256 = 1;  // kind 0 never matches
    std::string host_pattern;                       // exact host, or "*." and a suffix
    std::uint8_t kind = kSpkiSha256;
    Sha256 digest{};
};

std::optional<Sha256> spki_sha256(std::span<const std::uint8_t> certificate_der);

// "*.site.test" matches a.site.test and a.b.site.test, not site.test; any
// other pattern matches only the byte-equal host (no case folding).
bool http_pin_host_matches(std::string_view pattern, std::string_view host);
std::vector<CertificatePin> http_pins_for_host(const std::vector<CertificatePin>& pins, std::string_view host);

// The SubjectPublicKeyInfo digests of the chain's readable certificates, in order.
std::vector<Sha256> http_chain_digests(const std::vector<Bytes>& chain);

// The pins' answer to a server-trust question.
enum class PinDecision : std::uint8_t {
    Accept,  // a pin matched a chain the platform rejected
    Reject,  // pins apply to the host and none matched
    Review,  // no pin applies, or a pin matched an accepted chain: ask the trust hook, else continue
};

// `host` is lower-cased (ASCII) before the pins are looked up.
PinDecision http_pin_check(const std::vector<CertificatePin>& pins, std::string_view host,
                           const std::vector<Bytes>& chain, bool platform_rejected);

}  // namespace vuro::http
