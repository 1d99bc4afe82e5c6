// The two digests the client needs: SHA-256 (Digest sign-in, certificate
// pins, the Digest cnonce) and MD5 (Digest sign-in), and their lower-case
// hexadecimal form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vuro::http {

using Sha256 = std::array<std::uint8_t, 32>;

Sha256 sha256(std::span<const std::uint8_t> bytes);
Sha256 sha256(std::string_view bytes);

// Two lower-case hexadecimal digits per byte, in byte order.
std::string hex_lower(std::span<const std::uint8_t> bytes);

// "SHA-256" or "MD5" (ASCII letters in any case) -> the digest of `input` in
// hexadecimal; any other name, the empty one included -> nothing.
std::optional<std::string> http_digest_hex(std::string_view algorithm, std::string input);

}  // namespace vuro::http
