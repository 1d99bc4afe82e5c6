#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "vuro/base/hash.hpp"

namespace hash_test {
namespace {

TEST(Fnv1a, StandardAndNonStandardParameters) {
    EXPECT_EQ(vuro::fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(vuro::fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(vuro::fnv1a64("foobar"), 0x85944171f73967e8ull);
    // Field ids use the wide multiplier; these two values are fixed constants of their users.
    EXPECT_EQ(vuro::fnv1a64("visits", vuro::kFnv64OffsetBasis, vuro::kFnv64FieldMultiplier), 0x41b28a3c592e98bdull);
    EXPECT_EQ(vuro::fnv1a64("position", vuro::kFnv64OffsetBasis, vuro::kFnv64FieldMultiplier), 0xad36d326fca1d74aull);
    // Continuing from an earlier result equals hashing the concatenation.
    EXPECT_EQ(vuro::fnv1a64("tail", vuro::fnv1a64("head")), vuro::fnv1a64("headtail"));
    const std::uint8_t bytes[] = {'f', 'o', 'o', 'b', 'a', 'r'};
    EXPECT_EQ(vuro::fnv1a64(std::span<const std::uint8_t>(bytes)), vuro::fnv1a64("foobar"));
    // Bytes above 0x7f are mixed in unsigned.
    EXPECT_EQ(vuro::fnv1a64("\xff"), (0xcbf29ce484222325ull ^ 0xffull) * 0x100000001b3ull);

    EXPECT_EQ(vuro::fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(vuro::fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(vuro::fnv1a32("foobar"), 0xbf9cf968u);
}

// Reference values from an independent implementation of the algorithm's
// definition (checked first against the published SipHash-2-4 vector).
TEST(SipHash13, KnownValues) {
    std::string fifteen;
    for (char c = 0; c < 15; ++c) fifteen.push_back(c);
    const std::uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
    EXPECT_EQ(vuro::siphash13(""), 0xd1fba762150c532cull);
    EXPECT_EQ(vuro::siphash13("a"), 0x407448d2b89b1813ull);
    EXPECT_EQ(vuro::siphash13("hello"), 0xe2e77b41cb4e1f9eull);
    EXPECT_EQ(vuro::siphash13(fifteen), 0xf30eb725bb91c9eaull);
    EXPECT_EQ(vuro::siphash13("", k0, k1), 0xabac0158050fc4dcull);
    EXPECT_EQ(vuro::siphash13(fifteen, k0, k1), 0xd320d86d2a519956ull);
}

TEST(SipHash13, StreamingMatchesOneShotOverTheByteForm) {
    // A text key: its bytes then 0xFF (exactly eight and one bytes: crosses a block).
    vuro::SipHasher13 text;
    text.write("easylist");
    text.write_u8(0xff);
    EXPECT_EQ(text.finish(), 0x6ce1f3ae92724026ull);
    EXPECT_EQ(text.finish(), vuro::siphash13("easylist\xff"));

    vuro::SipHasher13 number;
    number.write_u64_le(42);
    EXPECT_EQ(number.finish(), 0x7b3e724b36ebdf51ull);

    // A number and a text, written in uneven pieces.
    vuro::SipHasher13 pair;
    pair.write_u32_le(7);
    pair.write_u32_le(0);
    pair.write("ro");
    pair.write("w");
    pair.write_u8(0xff);
    EXPECT_EQ(pair.finish(), 0xabbdee8d606d916bull);
}

}  // namespace
}  // namespace hash_test
