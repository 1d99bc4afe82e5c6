// The PNG reader on files made here: zlib for the compressed data, chunks
// written by hand so that each can be cut, bent or left out.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/script/png.hpp"

namespace png_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace script = vuro::script;

// Builds small PNG files in memory and checks what the decoder makes of them, both pixels and
// exact error texts. Bytes flow upward through the helpers: big-endian numbers go into chunks, and
// png() puts a signature, a header and compressed rows together into a whole file. Tests that need
// a malformed file cut or alter those bytes, or call chunk() directly. The last test skips the PNG
// layer and hands raw deflate bits to the inflater.
void put_be32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length field counts the data alone, so a chunk takes 12 bytes more than its data. Nothing
// checks the type or the order, which lets tests write files that break the format.
void chunk(Bytes& out, std::string_view type, const Bytes& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, 0);  // CRCs are not checked
}

// Gives the 13 data bytes of a header. The two fixed zeros are the compression and filter methods;
// values are not checked, so refused sizes and depths can be written too.
Bytes ihdr(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t color, std::uint8_t interlace = 0) {
    Bytes d;
    put_be32(d, w);
    put_be32(d, h);
    d.insert(d.end(), {depth, color, 0, 0, interlace});
    return d;
}

Bytes zlib(const Bytes& raw, int level = Z_BEST_COMPRESSION) {
    // compressBound is the worst case; compress2 then stores the real length in size, and the
    // resize below drops the unused tail.
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns Bytes.
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), raw.size(), level), Z_OK);
    out.resize(size);
    return out;
}

// Each entry of idats becomes its own IDAT chunk, in order. The gAMA chunk makes the reader step
// over a chunk it needs nothing from before it reaches the image data.
Bytes png(const Bytes& header, const std::vector<Bytes>& idats) {
    Bytes out{137, 80, 78, 71, 13, 10, 26, 10};
    chunk(out, "IHDR", header);
    chunk(out, "gAMA", {0, 0, 0, 1});
    for (const Bytes& d : idats) chunk(out, "IDAT", d);
    chunk(out, "IEND", {});
    return out;
}

// A 3x2 truecolour-with-alpha image whose rows use every filter type.
Bytes filtered_rows() {
    // Each row is one filter byte and 3 x 4 channel bytes, 13 in all. Sub adds the pixel to the
    // left, modulo 256: red goes 10, 10+5=15, 15+1=16, and the last alpha is 255+1, which wraps to
    // 0.
    return {1, 10, 20, 30, 255, 5, 5, 5, 0, 1,   1,   1,   1,     // Sub
            4, 1,  2,  3,  0,   0, 0, 0, 0, 250, 250, 250, 250};  // Paeth
}
// In the second row Paeth picks the value above each time: red is 1+10=11, then 0+15=15, then
// 250+16=266, which wraps to 10.
const Bytes kFilteredPixels{10, 20, 30, 255, 15, 25, 35, 255, 16, 26, 36, 0,
                            11, 22, 33, 255, 15, 25, 35, 255, 10, 20, 30, 250};

// Output is 8-bit RGBA whatever the input: grey is copied to three channels, missing alpha becomes
// 255, and 16-bit samples keep their high byte (0x1234 gives 0x12). In the grey-with-alpha case,
// Up has no row above and adds 0; Average then adds half of left plus above, so grey is
// 4+(0+100)/2=54 and alpha 6+(0+50)/2=31.
TEST(PngDecode, ValidImages) {
    const struct {
        const char* name;
        Bytes file;
        std::size_t width, height;
        Bytes pixels;
    } cases[] = {
        {"filters", png(ihdr(3, 2, 8, 6), {zlib(filtered_rows())}), 3, 2, kFilteredPixels},
        {"split IDAT, no compression",
         [] {
             // Level 0 gives a stored block. Three bytes hold the zlib header and the start of the
             // block header, so the split falls inside the deflate stream and the chunks must be
             // joined before inflating.
             const Bytes z = zlib(filtered_rows(), 0);
             return png(ihdr(3, 2, 8, 6), {Bytes(z.begin(), z.begin() + 3), Bytes(z.begin() + 3, z.end())});
         }(),
         3, 2, kFilteredPixels},
        {"16-bit grey", png(ihdr(1, 1, 16, 0), {zlib({0, 0x12, 0x34})}), 1, 1, {0x12, 0x12, 0x12, 255}},
        {"grey with alpha, Up and Average",
         png(ihdr(1, 2, 8, 4), {zlib({2, 100, 50, 3, 4, 6})}),
         1,
         2,
         {100, 100, 100, 50, 54, 54, 54, 31}},
        {"truecolour", png(ihdr(1, 1, 8, 2), {zlib({0, 1, 2, 3})}), 1, 1, {1, 2, 3, 255}},
    };
    for (const auto& c : cases) {
        auto image = script::png_decode_rgba(c.file);
        ASSERT_TRUE(image.has_value()) << c.name << ": " << image.error();
        EXPECT_EQ(image->width, c.width) << c.name;
        EXPECT_EQ(image->height, c.height) << c.name;
        EXPECT_EQ(image->pixels, c.pixels) << c.name;
    }
}

TEST(PngDecode, LongRepetitiveImageUsesDynamicCodesAndFarBackReferences) {
    // 200x200 grey: zlib picks dynamic blocks and long back-references.
    Bytes raw;
    for (int y = 0; y < 200; ++y) {
        raw.push_back(0);
        // Values do not repeat within a row, but the rows of each band of 50 are identical, so
        // matches reach back at least a whole row of 201 bytes.
        for (int x = 0; x < 200; ++x) raw.push_back(static_cast<std::uint8_t>((x * 7 + y / 50) & 0xff));
    }
    auto image = script::png_decode_rgba(png(ihdr(200, 200, 8, 0), {zlib(raw)}));
    ASSERT_TRUE(image.has_value()) << image.error();
    // Red of the pixel at x=3, y=199: the band is 199/50=3, so the value is 21+3=24.
    EXPECT_EQ(image->pixels[(199 * 200 + 3) * 4], static_cast<std::uint8_t>(3 * 7 + 3));
}

TEST(PngDecode, RefusedFiles) {
    // The cases cut this file by position. Signature 8, IHDR 25 and the gAMA length and type 8
    // make 41 bytes, so a cut at 43 leaves two of the four gAMA data bytes.
    const Bytes good = png(ihdr(3, 2, 8, 6), {zlib(filtered_rows())});
    Bytes short_ihdr{137, 80, 78, 71, 13, 10, 26, 10};
    chunk(short_ihdr, "IHDR", Bytes(12, 0));
    Bytes no_ihdr{137, 80, 78, 71, 13, 10, 26, 10};
    chunk(no_ihdr, "IDAT", zlib({0, 1}));
    Bytes bad_filter = filtered_rows();
    // Index 13 is the filter byte of the second row, so the first row still decodes before the
    // error.
    bad_filter[13] = 5;
    const struct {
        const char* name;
        Bytes file;
        std::string error;
    } cases[] = {
        {"seven bytes", Bytes(good.begin(), good.begin() + 7), "not a PNG"},
        {"wrong signature", Bytes(8, 0), "not a PNG"},
        {"chunk cut short", Bytes(good.begin(), good.begin() + 43), "truncated PNG chunk"},
        {"short IHDR", short_ihdr, "short IHDR"},
        {"no IHDR", no_ihdr, "no IHDR"},
        {"interlaced", png(ihdr(3, 2, 8, 6, 1), {zlib(filtered_rows())}), "interlaced PNG"},
        {"palette", png(ihdr(3, 2, 4, 3), {zlib(filtered_rows())}), "PNG color type 3"},
        {"4-bit grey", png(ihdr(3, 2, 4, 0), {zlib(filtered_rows())}), "PNG bit depth 4"},
        {"one IDAT byte", png(ihdr(3, 2, 8, 6), {{0x78}}), "empty IDAT"},
        {"too few rows", png(ihdr(3, 3, 8, 6), {zlib(filtered_rows())}), "short image data"},
        {"filter 5", png(ihdr(3, 2, 8, 6), {zlib(bad_filter)}), "PNG filter 5"},
        {"deflate cut off", png(ihdr(3, 2, 8, 6), {Bytes{0x78, 0x9c, 0x63}}), "deflate data ran out"},
        {"block type 3", png(ihdr(3, 2, 8, 6), {Bytes{0x78, 0x9c, 0x07}}), "bad deflate block type"},
        {"stored block cut short", png(ihdr(3, 2, 8, 6), {Bytes{0x78, 0x9c, 0x01, 26, 0, 0xe5, 0xff, 1}}),
         "short stored block"},
        {"wider than the cap", png(ihdr(16385, 1, 8, 0), {zlib({0, 0})}), "PNG too large (16385x1)"},
        {"more pixels than the cap", png(ihdr(16384, 16384, 8, 0), {zlib({0, 0})}), "PNG too large (16384x16384)"},
        {"a 32-bit size", png(ihdr(0xffffffff, 0xffffffff, 16, 6), {zlib({0, 0})}),
         "PNG too large (4294967295x4294967295)"},
    };
    // The oversized cases carry almost no image data, yet must report the size and not short data.
    // For the 32-bit size, a byte count at 8 bytes per pixel would not even fit in 64 bits.
    for (const auto& c : cases) {
        auto image = script::png_decode_rgba(c.file);
        ASSERT_FALSE(image.has_value()) << c.name;
        EXPECT_EQ(image.error(), c.error) << c.name;
    }
}

TEST(PngDecode, ToleratedFlaws) {
    // No CRC after the last chunk, no IEND, and a stored block whose NLEN
    // is not LEN's complement.
    Bytes file{137, 80, 78, 71, 13, 10, 26, 10};
    chunk(file, "IHDR", ihdr(1, 1, 8, 2));
    // The first two bytes stand where the zlib header belongs, and no checksum follows the block.
    // LEN is 4: a filter byte of 0 and one RGB pixel.
    Bytes stored{0x00, 0x00, 0x01, 4, 0, 0, 0, 0, 9, 8, 7};
    chunk(file, "IDAT", stored);
    // Cuts the four CRC bytes, so the file ends with the last data byte.
    file.resize(file.size() - 4);
    auto image = script::png_decode_rgba(file);
    ASSERT_TRUE(image.has_value()) << image.error();
    EXPECT_EQ(image->pixels, (Bytes{9, 8, 7, 255}));
}

TEST(Inflate, BackReferences) {
    // Dynamic block whose first code length is a repeat (symbol 16).
    // BFINAL 1, BTYPE 2, HLIT 0, HDIST 0, HCLEN 0 (4 lengths: 16,17,18,0),
    // code-length lengths 16:1, 17:0, 18:0, 0:1 -> symbol 0 is code 0, 16 is code 1.
    const Bytes repeat_first{0b00000101, 0b00000000, 0b00000010, 0b00100100};
    // Bits are read from the low end of each byte. Bit 5 of the fourth byte is the first
    // code-length code; being 1, it asks for a repeat before there is a length to repeat.
    auto out = script::inflate_raw(repeat_first, 1000);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), "repeat with no previous length");

    // A distance past the start, in fixed codes: length symbol 257 (code
    // 0000001, 7 bits) then distance symbol 0 (00000, 5 bits) with no output yet.
    const Bytes too_far{0b00000011, 0b00000010, 0b00000000};
    // Distance symbol 0 means one byte back, which is already too far while the output is empty.
    out = script::inflate_raw(too_far, 1000);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), "distance before the start");

    // A reference more than 32 KiB back but inside the output is honoured.
    Bytes raw(40000, 0);
    // i * 131 alone would repeat every 256 bytes; adding i >> 8 shifts each 256-byte stretch by
    // one.
    for (std::size_t i = 0; i < 33000; ++i) raw[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
    std::copy(raw.begin(), raw.begin() + 7000, raw.begin() + 33000);
    const Bytes z = zlib(raw);
    // inflate_raw takes bare deflate data, so the two-byte zlib header is skipped. The checksum
    // stays at the end and must not disturb the result.
    out = script::inflate_raw(std::span(z).subspan(2), raw.size());
    ASSERT_TRUE(out.has_value()) << out.error();
    EXPECT_EQ(*out, raw);
}

}  // namespace
}  // namespace png_test
