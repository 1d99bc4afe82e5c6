/*
 * Decides whether a server's certificate chain satisfies the pins set for its host. http_pin_check
 * selects the pins whose pattern fits the host, hashes the public key block of the chain
 * certificates it can parse, and looks for a digest present on both sides. The parser underneath
 * is a small DER walk that reads just enough of a certificate to find that block. Nothing is kept
 * between calls, and input that does not parse gives nullopt.
 */
#include "vuro/http/pinning.hpp"

#include <algorithm>

#include "vuro/base/ascii.hpp"

namespace vuro::http {

namespace {

// One TLV: where its contents start and end, and where the whole TLV ends.
struct Tlv {
    std::uint8_t tag = 0;
    std::size_t start = 0;  // first byte of the TLV (the tag)
    std::size_t contents = 0;
    std::size_t end = 0;
};

// Reads the TLV at `at` inside [at, limit).
std::optional<Tlv> read_tlv(std::span<const std::uint8_t> der, std::size_t at, std::size_t limit) {
    // Tag and first length byte are the least a TLV can take. Testing limit < at first keeps the
    // unsigned subtraction from wrapping.
    if (limit < at || limit - at < 2) return std::nullopt;
    Tlv tlv;
    tlv.start = at;
    tlv.tag = der[at];
    std::uint8_t first = der[at + 1];
    std::size_t pos = at + 2;
    std::uint64_t length = 0;
    if (first < 0x80) {
        length = first;
    } else if (first >= 0x81 && first <= 0x84) {
        // Long form: the low bits count the big-endian length bytes that follow, so 82 01 0A gives
        // count 2 and length 256 + 10 = 266.
        std::size_t count = first - 0x80;
        if (limit - pos < count) return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) length = (length << 8) | der[pos + i];
        pos += count;
    } else {
        // The indefinite form 0x80, which DER does not allow, ends here, as do lengths of more
        // than four bytes.
        return std::nullopt;
    }
    if (limit - pos < length) return std::nullopt;
    tlv.contents = pos;
    tlv.end = pos + static_cast<std::size_t>(length);
    return tlv;
}

std::optional<Tlv> read_sequence(std::span<const std::uint8_t> der, std::size_t at, std::size_t limit) {
    std::optional<Tlv> tlv = read_tlv(der, at, limit);
    if (!tlv || tlv->tag != 0x30 || tlv->end - tlv->contents < 2) return std::nullopt;
    return tlv;
}

}  // namespace

std::optional<Sha256> spki_sha256(std::span<const std::uint8_t> der) {
    std::optional<Tlv> certificate = read_sequence(der, 0, der.size());
    if (!certificate) return std::nullopt;
    std::optional<Tlv> tbs = read_sequence(der, certificate->contents, certificate->end);
    if (!tbs) return std::nullopt;
    std::size_t at = tbs->contents;
    std::optional<Tlv> next = read_tlv(der, at, tbs->end);
    // The version field is optional; without it the loop below starts at the serial number.
    if (next && next->tag == 0xA0) at = next->end;
    // Steps over serial number, signature algorithm, issuer, validity and subject without looking
    // at their tags or contents.
    for (int skip = 0; skip < 5; ++skip) {
        next = read_tlv(der, at, tbs->end);
        if (!next) return std::nullopt;
        at = next->end;
    }
    std::optional<Tlv> spki = read_tlv(der, at, tbs->end);
    if (!spki || spki->tag != 0x30) return std::nullopt;
    // The digest covers the tag and length bytes too, so a pin must be computed over the whole
    // encoded block.
    return sha256(der.subspan(spki->start, spki->end - spki->start));
}

// A wildcard needs at least one character before the dot: *.example.com fits a.example.com and
// a.b.example.com but not example.com. Case matters here, which is why http_pin_check lower-cases
// the host.
bool http_pin_host_matches(std::string_view pattern, std::string_view host) {
    if (!pattern.starts_with("*.")) return pattern == host;
    std::string_view suffix = pattern.substr(2);
    return host.size() >= pattern.size() && host.ends_with(suffix) && host[host.size() - suffix.size() - 1] == '.';
}

std::vector<CertificatePin> http_pins_for_host(const std::vector<CertificatePin>& pins, std::string_view host) {
    std::vector<CertificatePin> applying;
    for (const CertificatePin& pin : pins) {
        if (http_pin_host_matches(pin.host_pattern, host)) applying.push_back(pin);
    }
    return applying;
}

std::vector<Sha256> http_chain_digests(const std::vector<Bytes>& chain) {
    std::vector<Sha256> digests;
    for (const Bytes& certificate : chain) {
        // A certificate that cannot be parsed is left out, so positions in the result need not
        // line up with the chain.
        if (std::optional<Sha256> digest = spki_sha256(certificate)) digests.push_back(*digest);
    }
    return digests;
}

PinDecision http_pin_check(const std::vector<CertificatePin>& pins, std::string_view host,
                           const std::vector<Bytes>& chain, bool platform_rejected) {
    std::vector<CertificatePin> applying = http_pins_for_host(pins, ascii_lower(host));
    if (applying.empty()) return PinDecision::Review;
    std::vector<Sha256> digests = http_chain_digests(chain);
    bool matched = std::ranges::any_of(applying, [&](const CertificatePin& pin) {
        return pin.kind == CertificatePin::kSpkiSha256 && std::ranges::find(digests, pin.digest) != digests.end();
    });
    // Without a match the chain is rejected even if the platform accepted it. A match yields
    // Accept only to override a platform rejection.
    if (!matched) return PinDecision::Reject;
    return platform_rejected ? PinDecision::Accept : PinDecision::Review;
}

}  // namespace vuro::http
