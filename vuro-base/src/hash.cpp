/*
 * Computes a keyed 64-bit SipHash-1-3 over bytes fed in pieces. Every write ends in absorb, which
 * packs bytes into 8-byte words and mixes each full word into the state; finish adds the leftover
 * bytes and the length without changing the hasher, so writing may go on afterwards.
 */
#include "vuro/base/hash.hpp"

#include <bit>

namespace vuro {

namespace {

// Holds references, so absorb updates the hasher's own words while finish binds it to local
// copies.
struct SipState {
    std::uint64_t& v0;
    std::uint64_t& v1;
    std::uint64_t& v2;
    std::uint64_t& v3;

    void round() {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }
    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ull),
      v1_(k1 ^ 0x646f72616e646f6dull),
      v2_(k0 ^ 0x6c7967656e657261ull),
      v3_(k1 ^ 0x7465646279746573ull) {}

void SipHasher13::absorb(const std::uint8_t* data, std::size_t size) {
    SipState s{v0_, v1_, v2_, v3_};
    length_ += size;
    for (std::size_t i = 0; i < size; ++i) {
        // The first byte lands in the lowest bits. Leftovers stay in tail_ between calls, so
        // splitting the same bytes over several writes gives the same hash.
        tail_ |= std::uint64_t{data[i]} << (8 * tail_len_);
        if (++tail_len_ == 8) {
            s.compress(tail_);
            tail_ = 0;
            tail_len_ = 0;
        }
    }
}

void SipHasher13::write(std::string_view bytes) {
    absorb(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
void SipHasher13::write(std::span<const std::uint8_t> bytes) { absorb(bytes.data(), bytes.size()); }
void SipHasher13::write_u8(std::uint8_t byte) { absorb(&byte, 1); }
void SipHasher13::write_u64_le(std::uint64_t value) {
    std::uint8_t bytes[8];
    // Shifting fixes the byte order whatever the host uses.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    absorb(bytes, 8);
}
void SipHasher13::write_u32_le(std::uint32_t value) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    absorb(bytes, 4);
}

std::uint64_t SipHasher13::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    SipState s{v0, v1, v2, v3};
    // At most 7 bytes are left, which frees the top byte for the length modulo 256: 10 bytes
    // written put 10 there.
    const std::uint64_t last = ((length_ & 0xff) << 56) | tail_;
    s.compress(last);
    v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
    SipHasher13 h(k0, k1);
    h.write(bytes);
    return h.finish();
}

}  // namespace vuro
