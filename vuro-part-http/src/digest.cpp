#include "vuro/http/digest.hpp"

#include <openssl/evp.h>

#include "vuro/base/ascii.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http {

namespace {

std::string digest_hex(const EVP_MD* md, std::string_view input) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(input.data(), input.size(), out, &size, md, nullptr) != 1) panic("digest computation failed");
    return hex_lower(std::span<const std::uint8_t>(out, size));
}

}  // namespace

Sha256 sha256(std::span<const std::uint8_t> bytes) {
    Sha256 out{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha256(), nullptr) != 1 || size != out.size()) {
        panic("digest computation failed");
    }
    return out;
}

Sha256 sha256(std::string_view bytes) {
    return sha256(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

std::optional<std::string> http_digest_hex(std::string_view algorithm, std::string input) {
    if (ascii_iequals(algorithm, "SHA-256")) return digest_hex(EVP_sha256(), input);
    if (ascii_iequals(algorithm, "MD5")) return digest_hex(EVP_md5(), input);
    return std::nullopt;
}

}  // namespace vuro::http
