/*
 * Decodes a PNG held in memory into 8-bit RGBA pixels, with a deflate decoder of its own.
 * png_decode_rgba walks the chunks, rejects formats it does not handle, joins the IDAT data and
 * asks inflate_raw for exactly the bytes the image needs. inflate_raw reads block after block
 * through one BitReader and appends to one output vector, which later matches copy from. The rows
 * are then unfiltered from top to bottom, since a row may be predicted from the one above, and
 * widened to four channels. Failures travel up as error strings in std::expected.
 */
#include "vuro/script/png.hpp"

#include <array>
#include <cstdlib>

#include <fmt/format.h>

namespace vuro::script {
namespace {

using Error = std::unexpected<std::string>;

Error png_error(std::string text) { return Error(std::move(text)); }

// Hands out bits from the lowest bit of each byte upwards. A byte is loaded only when the held
// bits do not cover a request, so fewer than 8 bits are left over after each successful read, and
// pos_ is the first byte not yet touched.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Bits loaded first end up lowest in the value. A count of 0 reads nothing and gives 0, which
    // the length and distance codes without extra bits rely on.
    std::expected<std::uint32_t, std::string> bits(unsigned count) {
        while (held_ < count) {
            if (pos_ >= bytes_.size()) return png_error("deflate data ran out");
            buffer_ |= std::uint32_t{bytes_[pos_++]} << held_;
            held_ += 8;
        }
        const std::uint32_t value = buffer_ & ((std::uint32_t{1} << count) - 1);
        buffer_ = count == 32 ? 0 : buffer_ >> count;
        held_ -= count;
        return value;
    }

    // Drops what is left of a partly read byte. As whole unread bytes are never held back,
    // position() is then the next byte of the stream, and advance() can skip from there without
    // stale bits in the buffer.
    void align_to_byte() {
        buffer_ = 0;
        held_ = 0;
    }
    std::size_t position() const { return pos_; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    void advance(std::size_t n) { pos_ += n; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::uint32_t buffer_ = 0;
    unsigned held_ = 0;
};

// Canonical Huffman decoding from code lengths (0: no code).
struct HuffmanTable {
    // Number of codes of each length. The constructor indexes it by length, so lengths must stay
    // below 16.
    std::array<std::uint16_t, 16> counts{};
    // Symbols ordered by code length, then by symbol value. For the lengths {2, 1, 0, 2} it begins
    // 1, 0, 3: symbol 1 has code 0, symbol 0 has 10 and symbol 3 has 11.
    std::vector<std::uint16_t> symbols;

    explicit HuffmanTable(std::span<const std::uint8_t> lengths) : symbols(lengths.size()) {
        for (const std::uint8_t len : lengths) ++counts[len];
        // Symbols of length 0 have no code, so they must not take up slots ahead of the real ones
        // when the offsets are summed.
        counts[0] = 0;
        // Where the next symbol of each length goes: past all the shorter ones. The fill loop
        // moves an offset on with each symbol it places, which keeps equal lengths in symbol
        // order.
        std::array<std::uint16_t, 16> offsets{};
        for (std::size_t len = 1; len < 16; ++len)
            offsets[len] = static_cast<std::uint16_t>(offsets[len - 1] + counts[len - 1]);
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            if (lengths[symbol] != 0) symbols[offsets[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);
        }
    }
};

// Reads one bit at a time and compares the code so far with the range of codes of that length.
// With lengths {2, 1, 0, 2} and the bits 1, 1: at length 1 the code 1 is past the single code 0,
// so index becomes 1 and first 2; at length 2 the code is 3, the slot is 1 + (3 - 2) = 2, and the
// symbol is 3.
std::expected<std::uint16_t, std::string> huffman_decode_symbol(const HuffmanTable& table, BitReader& in) {
    int code = 0;
    int first = 0;
    int index = 0;
    for (std::size_t len = 1; len < 16; ++len) {
        auto bit = in.bits(1);
        if (!bit) return Error(bit.error());
        code |= static_cast<int>(*bit);
        const int count = table.counts[len];
        if (code - count < first) {
            const auto slot = static_cast<std::size_t>(index + (code - first));
            if (slot >= table.symbols.size()) return png_error("bad Huffman symbol");
            return table.symbols[slot];
        }
        // index skips the symbols of this length, and first becomes the lowest code of the next
        // length.
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    // Fifteen bits matched no code. An incomplete or empty table ends up here when the data uses a
    // code it lacks.
    return png_error("bad Huffman code");
}

// Match lengths by symbol minus 257, each to be raised by the number of extra bits in the table
// below. Symbol 265 is entry 8: base 11 and one extra bit, so a length of 11 or 12.
constexpr std::array<std::uint16_t, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Match distances by distance symbol, paired with their extra bits in the same way: symbol 4 has
// base 5 and one extra bit, so 5 or 6.
constexpr std::array<std::uint16_t, 30> kDistBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                  33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Why inflate_codes stopped: the block's own end mark, after which another block may follow, or
// the output limit, which ends the whole decoding.
enum class BlockEnd { end_of_block, limit_reached };

// Decodes literals and matches until the block ends or out holds limit bytes. Both tables must
// come from the same block, and out must hold the output of earlier blocks too, since distances
// may reach back into them.
std::expected<BlockEnd, std::string> inflate_codes(BitReader& in, std::vector<std::uint8_t>& out,
                                                   const HuffmanTable& lit, const HuffmanTable& dist,
                                                   std::size_t limit) {
    for (;;) {
        if (out.size() >= limit) return BlockEnd::limit_reached;
        auto symbol = huffman_decode_symbol(lit, in);
        if (!symbol) return Error(symbol.error());
        if (*symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(*symbol));
            continue;
        }
        if (*symbol == 256) return BlockEnd::end_of_block;
        const std::size_t li = *symbol - 257u;
        // A dynamic block may define up to 288 literal and length symbols, but the tables end at
        // symbol 285, so 286 and 287 are refused here.
        if (li >= kLengthBase.size()) return png_error("bad length code");
        auto extra = in.bits(kLengthExtra[li]);
        if (!extra) return Error(extra.error());
        const std::size_t length = kLengthBase[li] + *extra;
        auto dsym = huffman_decode_symbol(dist, in);
        if (!dsym) return Error(dsym.error());
        if (*dsym >= kDistBase.size()) return png_error("bad distance code");
        auto dextra = in.bits(kDistExtra[*dsym]);
        if (!dextra) return Error(dextra.error());
        const std::size_t distance = kDistBase[*dsym] + *dextra;
        if (distance > out.size()) return png_error("distance before the start");
        // Copies byte by byte because a match may overlap its own output: distance 1 and length 5
        // after an "a" appends five more. Each push moves the end on, so the same distance reaches
        // the next source byte.
        for (std::size_t i = 0; i < length && out.size() < limit; ++i) out.push_back(out[out.size() - distance]);
    }
}

// Reads the code tables stored at the head of a dynamic block, then decodes its body. The tables
// are themselves Huffman coded: a small table of code lengths comes first and is used to read the
// lengths of the two real ones.
std::expected<BlockEnd, std::string> inflate_dynamic(BitReader& in, std::vector<std::uint8_t>& out, std::size_t limit) {
    auto hlit = in.bits(5);
    auto hdist = in.bits(5);
    auto hclen = in.bits(4);
    if (!hlit || !hdist || !hclen) return png_error("deflate data ran out");
    const std::size_t nlit = *hlit + 257, ndist = *hdist + 1, nclen = *hclen + 4;
    static constexpr std::array<std::uint8_t, 19> kOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};
    // Lengths the stream leaves out stay 0, so those symbols get no code.
    std::array<std::uint8_t, 19> clen{};
    for (std::size_t i = 0; i < nclen; ++i) {
        auto len = in.bits(3);
        if (!len) return Error(len.error());
        clen[kOrder[i]] = static_cast<std::uint8_t>(*len);
    }
    const HuffmanTable clen_table(clen);
    std::vector<std::uint8_t> lengths;
    lengths.reserve(nlit + ndist);
    // Literal and distance lengths form one run, so a repeat may start in the first part and end
    // in the second. That is why they are split only after the loop.
    while (lengths.size() < nlit + ndist) {
        auto symbol = huffman_decode_symbol(clen_table, in);
        if (!symbol) return Error(symbol.error());
        if (*symbol < 16) {
            lengths.push_back(static_cast<std::uint8_t>(*symbol));
            continue;
        }
        std::uint8_t value = 0;
        std::size_t repeat = 0;
        // Symbol 16 repeats the previous length 3 to 6 times; 17 writes 3 to 10 zeros and 18
        // writes 11 to 138.
        if (*symbol == 16) {
            if (lengths.empty()) return png_error("repeat with no previous length");
            value = lengths.back();
            auto n = in.bits(2);
            if (!n) return Error(n.error());
            repeat = 3 + *n;
        } else {
            auto n = in.bits(*symbol == 17 ? 3 : 7);
            if (!n) return Error(n.error());
            repeat = (*symbol == 17 ? 3 : 11) + *n;
        }
        if (lengths.size() + repeat > nlit + ndist) return png_error("too many code lengths");
        lengths.insert(lengths.end(), repeat, value);
    }
    const std::span<const std::uint8_t> all(lengths);
    const HuffmanTable lit(all.first(nlit));
    const HuffmanTable dist(all.subspan(nlit));
    return inflate_codes(in, out, lit, dist, limit);
}

// The caller must make sure that four bytes exist from at onwards.
std::uint32_t read_be32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Picks whichever of left, up and upper left lies nearest to a + b - c, ties going to a, then b.
// For a = 10, b = 20, c = 12 the target is 18, the gaps are 8, 2 and 6, and the result is 20.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

// Stops at the final block or as soon as limit bytes are out, whichever comes first, and never
// returns more than limit. A shorter result is no error here, so the caller has to check the size.
std::expected<std::vector<std::uint8_t>, std::string> inflate_raw(std::span<const std::uint8_t> bytes,
                                                                  std::size_t limit) {
    BitReader in(bytes);
    std::vector<std::uint8_t> out;
    for (;;) {
        auto header = in.bits(3);
        if (!header) return Error(header.error());
        // The lowest of the three bits marks the last block and the upper two give its type: a
        // value of 5 is a final block of type 2.
        const bool final = (*header & 1) != 0;
        std::expected<BlockEnd, std::string> end = BlockEnd::end_of_block;
        switch (*header >> 1) {
            case 0: {
                in.align_to_byte();
                const auto rest = bytes.subspan(in.position());
                if (rest.size() < 4) return png_error("short stored block");
                const std::size_t len = rest[0] | std::size_t{rest[1]} << 8;
                if (rest.size() - 4 < len) return png_error("short stored block");
                // The inner minimum keeps the subtraction from wrapping. Only what still fits is
                // copied, while advance() passes the whole block.
                const std::size_t take = std::min(len, limit - std::min(limit, out.size()));
                out.insert(out.end(), rest.begin() + 4, rest.begin() + 4 + static_cast<std::ptrdiff_t>(take));
                in.advance(4 + len);
                break;
            }
            case 1: {
                // The fixed tables do not depend on the data, so they are built on first use and
                // shared by later calls.
                static const auto fixed = [] {
                    std::array<std::uint8_t, 288> lit{};
                    for (std::size_t i = 0; i < 288; ++i) lit[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
                    std::array<std::uint8_t, 30> dist{};
                    dist.fill(5);
                    return std::pair{HuffmanTable(lit), HuffmanTable(dist)};
                }();
                end = inflate_codes(in, out, fixed.first, fixed.second, limit);
                break;
            }
            case 2: end = inflate_dynamic(in, out, limit); break;
            default: return png_error("bad deflate block type");
        }
        if (!end) return Error(end.error());
        if (final || *end == BlockEnd::limit_reached || out.size() >= limit) return out;
    }
}

std::expected<RgbaImage, std::string> png_decode_rgba(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kSignature{137, 80, 78, 71, 13, 10, 26, 10};
    if (bytes.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin()))
        return png_error("not a PNG");

    bool have_header = false;
    std::uint32_t width = 0, height = 0;
    std::uint8_t depth = 0, color = 0, interlace = 0;
    std::vector<std::uint8_t> idat;
    // pos never passes the end of bytes, which keeps the unsigned subtraction from wrapping: the
    // length check and the test for four more bytes below both come before pos moves.
    for (std::size_t pos = 8; bytes.size() - pos >= 8;) {
        const std::size_t length = read_be32(bytes, pos);
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + pos + 4), 4);
        if (length > bytes.size() - pos - 8) return png_error("truncated PNG chunk");
        const auto data = bytes.subspan(pos + 8, length);
        if (type == "IHDR") {
            if (length < 13) return png_error("short IHDR");
            width = read_be32(data, 0);
            height = read_be32(data, 4);
            depth = data[8];
            color = data[9];
            interlace = data[12];
            have_header = true;
        } else if (type == "IDAT") {
            // One compressed stream may be split over several IDAT chunks at any byte, so the
            // pieces are joined before decoding.
            idat.insert(idat.end(), data.begin(), data.end());
        } else if (type == "IEND") {
            break;
        }
        if (bytes.size() - pos - 8 - length < 4) break;  // the last CRC may be cut off
        pos += length + 12;
    }

    if (!have_header) return png_error("no IHDR");
    if (interlace != 0) return png_error("interlaced PNG");
    std::size_t channels = 0;
    switch (color) {
        case 0: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return png_error(fmt::format("PNG color type {}", color));
    }
    if (depth != 8 && depth != 16) return png_error(fmt::format("PNG bit depth {}", depth));
    // The product is taken in 64 bits, so two large sides cannot wrap to a small pixel count. This
    // comes before any size is worked out or buffer allocated from the header.
    if (width > kMaxPngSide || height > kMaxPngSide || std::uint64_t{width} * height > kMaxPngPixels)
        return png_error(fmt::format("PNG too large ({}x{})", width, height));
    if (idat.size() < 2) return png_error("empty IDAT");

    // Sizes in bytes: 16-bit RGBA has 4 channels of 2 bytes, so bpp is 8. At a width of 10 the
    // stride is 80, and with one filter byte per row a height of 3 needs 81 * 3 = 243 bytes.
    const std::size_t sample = depth / 8;
    const std::size_t bpp = channels * sample;
    const std::size_t stride = bpp * width;
    const std::size_t needed = (stride + 1) * height;
    // The first two bytes are the zlib header, which is not part of the deflate data; the size
    // check above makes skipping them valid.
    auto raw = inflate_raw(std::span(idat).subspan(2), needed);
    if (!raw) return Error(raw.error());
    if (raw->size() < needed) return png_error("short image data");

    std::vector<std::uint8_t> image(stride * height);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t filter = (*raw)[y * (stride + 1)];
        if (filter > 4) return png_error(fmt::format("PNG filter {}", filter));
        const std::uint8_t* in = raw->data() + y * (stride + 1) + 1;
        std::uint8_t* row = image.data() + y * stride;
        const std::uint8_t* up = y > 0 ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // Left, up and upper left neighbours, taken from rows already restored in image and
            // not from the filtered input. Those outside the image count as 0, and left means one
            // whole pixel back, not one byte.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= bpp ? up[i - bpp] : 0;
            int predictor = 0;
            switch (filter) {
                case 1: predictor = a; break;
                case 2: predictor = b; break;
                // Added as int, so the sum keeps its ninth bit: 200 and 101 average to 150.
                case 3: predictor = (a + b) / 2; break;
                case 4: predictor = paeth(a, b, c); break;
                default: break;
            }
            // The cast wraps modulo 256, as the filters need: 200 + 100 = 300 is stored as 44.
            row[i] = static_cast<std::uint8_t>(in[i] + predictor);
        }
    }

    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.reserve(std::size_t{width} * height * 4);
    for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
        const std::uint8_t* px = image.data() + p * bpp;
        const auto at = [&](std::size_t channel) { return px[channel * sample]; };  // the high byte of 16 bits
        // Grey is copied to all three colour channels, and types without alpha become opaque. Only
        // type 6 reaches the default, since others were refused above.
        switch (color) {
            case 0: out.pixels.insert(out.pixels.end(), {at(0), at(0), at(0), 255}); break;
            case 4: out.pixels.insert(out.pixels.end(), {at(0), at(0), at(0), at(1)}); break;
            case 2: out.pixels.insert(out.pixels.end(), {at(0), at(1), at(2), 255}); break;
            default: out.pixels.insert(out.pixels.end(), {at(0), at(1), at(2), at(3)}); break;
        }
    }
    return out;
}

}  // namespace vuro::script
