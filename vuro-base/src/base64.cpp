/*
 * Converts bytes to padded base64 text and back. Both decoders look characters up in a table built
 * at compile time and feed the values to one SextetWriter, which appends finished bytes to the
 * caller's vector. The strict decoder takes one exact spelling per byte sequence, while the
 * lenient one also takes the "-" and "_" alphabet, line breaks, spaces and missing padding. Either
 * answers nullopt at the first character its table rejects.
 */
#include "vuro/base/base64.hpp"

#include <array>

namespace vuro {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both marks are negative, so they can't collide with the values 0 to 63, and a single `v < 0`
// test covers them.
constexpr std::int8_t kSkip = -2;
constexpr std::int8_t kInvalid = -1;

// Six-bit values of characters; `url_safe` adds "-" and "_", `lenient` marks
// the passed-over characters.
constexpr std::array<std::int8_t, 256> make_table(bool lenient) {
    std::array<std::int8_t, 256> t{};
    t.fill(kInvalid);
    for (int i = 0; i < 64; ++i) t[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    if (lenient) {
        t['-'] = 62;
        t['_'] = 63;
        t['\n'] = kSkip;
        t['\r'] = kSkip;
        t[' '] = kSkip;
        t['='] = kSkip;
    }
    return t;
}
constexpr auto kStrict = make_table(false);
constexpr auto kLenient = make_table(true);

// Packs 6-bit values into bytes; `bits` keeps what does not fill a byte yet.
struct SextetWriter {
    std::vector<std::uint8_t>& out;
    std::uint32_t bits = 0;
    int bit_count = 0;

    // Fewer than 8 bits wait between calls, so at most one byte comes out per push. Four sextets
    // leave 6, 4, 2 and then 0 bits waiting and yield three bytes.
    void push(std::uint32_t sextet) {
        bits = (bits << 6) | sextet;
        bit_count += 6;
        if (bit_count >= 8) {
            bit_count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> bit_count));
            // Clears the bits just written, so `bits` holds the unwritten remainder alone; the
            // strict decoder's final zero test relies on this.
            bits &= (1u << bit_count) - 1;
        }
    }
};

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    // One or two bytes remain, and the missing ones count as zero bits. The single byte 0x4D gives
    // sextets 19 and 16, hence "TQ==".
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters here, so the index `size - 2` stays in range.
    // Any "=" further forward is rejected by the strict table.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t data_chars = text.size() - padding;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    SextetWriter sextets{out};
    for (std::size_t i = 0; i < data_chars; ++i) {
        std::int8_t v = kStrict[static_cast<std::uint8_t>(text[i])];
        if (v < 0) return std::nullopt;
        sextets.push(static_cast<std::uint32_t>(v));
    }
    // A group of one data character cannot be padded; leftover bits must be zero.
    if (padding > 0 && data_chars % 4 == 1) return std::nullopt;
    // "QQ==" decodes to 0x41 with four zero bits left, while "QR==" leaves a 1 and is refused.
    if (sextets.bits != 0) return std::nullopt;
    return out;
}

std::optional<std::vector<std::uint8_t>> base64_decode_lenient(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    SextetWriter sextets{out};
    for (char c : text) {
        std::int8_t v = kLenient[static_cast<std::uint8_t>(c)];
        if (v == kSkip) continue;
        if (v == kInvalid) return std::nullopt;
        sextets.push(static_cast<std::uint32_t>(v));
    }
    // Leftover bits are dropped unchecked: "QQ" gives the byte 0x41, and a lone "Q" gives an empty
    // result.
    return out;
}

}  // namespace vuro
