// Stable hashes whose values are stored, compared across runs or shown:
// FNV-1a (64 and 32 bits) and SipHash-1-3. FNV-1a takes its starting value and
// multiplier as arguments because several users start from another value
// (continuing an earlier hash, or a fixed key) or multiply by another number;
// those values are part of what is stored and must be kept as they are.
// SipHash-1-3 is keyed; a streaming hasher gives the same value as one call
// over the concatenated bytes, however the bytes are split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vuro {

inline constexpr std::uint64_t kFnv64OffsetBasis = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kFnv64Prime = 0x100000001b3ull;
// The multiplier of record-field, relation-name and schema hashes: 2^44 + 0x1b3,
// not the published prime. Kept because stored fingerprints depend on it.
inline constexpr std::uint64_t kFnv64FieldMultiplier = 0x1000000001b3ull;
inline constexpr std::uint32_t kFnv32OffsetBasis = 2166136261u;
inline constexpr std::uint32_t kFnv32Prime = 16777619u;

// For each byte: exclusive-or it in, then multiply (modulo 2^64). Passing an
// earlier result as `basis` continues that hash over more bytes.
constexpr std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t basis = kFnv64OffsetBasis,
                                std::uint64_t prime = kFnv64Prime) {
    std::uint64_t h = basis;
    for (char c : bytes) h = (h ^ static_cast<std::uint8_t>(c)) * prime;
    return h;
}
inline std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t basis = kFnv64OffsetBasis,
                             std::uint64_t prime = kFnv64Prime) {
    std::uint64_t h = basis;
    for (std::uint8_t b : bytes) h = (h ^ b) * prime;
    return h;
}

constexpr std::uint32_t fnv1a32(std::string_view bytes, std::uint32_t basis = kFnv32OffsetBasis,
                                std::uint32_t prime = kFnv32Prime) {
    std::uint32_t h = basis;
    for (char c : bytes) h = (h ^ static_cast<std::uint8_t>(c)) * prime;
    return h;
}

// SipHash with one compression round per 8-byte block and three finalisation
// rounds, 64-bit output, under the 128-bit key (k0, k1).
class SipHasher13 {
public:
    explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

    void write(std::string_view bytes);
    void write(std::span<const std::uint8_t> bytes);
    void write_u8(std::uint8_t byte);
    // The eight bytes of `value`, least significant first.
    void write_u64_le(std::uint64_t value);
    void write_u32_le(std::uint32_t value);

    // The hash of everything written so far; the hasher may go on.
    std::uint64_t finish() const;

private:
    void absorb(const std::uint8_t* data, std::size_t size);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;    // pending bytes, least significant first
    std::size_t tail_len_ = 0;  // 0..7
    std::uint64_t length_ = 0;  // total bytes written
};

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace vuro
