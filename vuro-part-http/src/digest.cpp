/*
 * Computes digests through the TLS module's function table and writes bytes as lower-case hex.
 * Every digest goes through `tls_api()`, which loads the module on first use and panics without
 * it, so failures never come back as a value.
 */
#include "vuro/http/digest.hpp"

#include <algorithm>

#include "curl/tls_module.hpp"
#include "vuro/base/ascii.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http {

namespace {

using detail::DigestKind;

std::string digest_hex(DigestKind kind, std::string_view input) {
    std::uint8_t out[detail::kDigestMaxSize];
    auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    std::size_t size = detail::tls_api().digest(kind, bytes, out);
    if (size == 0) panic("digest computation failed");
    return hex_lower(std::span<const std::uint8_t>(out, size));
}

}  // namespace

Sha256 sha256(std::span<const std::uint8_t> bytes) {
    std::uint8_t out[detail::kDigestMaxSize];
    // The size must match exactly: the copy below reads a full digest from `out`, however much was
    // written.
    if (detail::tls_api().digest(DigestKind::Sha256, bytes, out) != Sha256().size()) panic("digest computation failed");
    Sha256 digest;
    std::copy_n(out, digest.size(), digest.begin());
    return digest;
}

Sha256 sha256(std::string_view bytes) {
    return sha256(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first, so 0xAF gives "af" and 0x05 keeps its zero as "05".
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

// Empty means an algorithm other than these two; a digest that fails panics instead.
std::optional<std::string> http_digest_hex(std::string_view algorithm, std::string input) {
    if (ascii_iequals(algorithm, "SHA-256")) return digest_hex(DigestKind::Sha256, input);
    if (ascii_iequals(algorithm, "MD5")) return digest_hex(DigestKind::Md5, input);
    return std::nullopt;
}

}  // namespace vuro::http
