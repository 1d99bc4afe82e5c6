/*
 * Tests the lookup of asset folders, images and vector geometry under roots named by environment
 * variables, then the symbol table, then the reading of formats and pixel sizes from image
 * headers. The lookup tests build real trees in scratch folders and clear the root variables
 * first, so that inherited roots cannot supply a match. The header tests build small buffers by
 * hand that hold little more than the fields being read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.hpp"
#include "vuro/spec/assets.hpp"
#include "vuro/spec/image_header.hpp"
#include "vuro/spec/image_source.hpp"
#include "vuro/spec/symbols.hpp"

namespace vuro {
namespace assets_test {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScratchDir;
using namespace std::string_view_literals;

void clear_roots(ScopedEnv& env) {
    for (const char* name : {"VURO_ASSET_ROOT", "VURO_PIECE_ASSET_ROOT", "VURO_IMAGE_ROOT", "VURO_VECTOR_RASTER_ROOT",
                             "VURO_VECTOR_XAML_ROOT"})
        env.unset(name);
}

TEST(Assets, AssetDirTakesTheFirstExistingFolderInCanonicalForm) {
    ScratchDir a, b;
    ScopedEnv env;
    clear_roots(env);
    a.write("docs");  // a file named docs does not count
    b.folder("docs/inner");
    // The second root is spelled with "docs/..", so only a canonical result can equal the expected
    // path.
    env.set("VURO_ASSET_ROOT", a.path().string()).set("VURO_PIECE_ASSET_ROOT", (b.path() / "docs" / "..").string());
    EXPECT_EQ(spec_asset_dir("docs"), fs::canonical(b.path() / "docs"));
    EXPECT_EQ(spec_asset_dir("docs/inner"), fs::canonical(b.path() / "docs" / "inner"));
    EXPECT_EQ(spec_asset_dir("missing"), std::nullopt);

    a.folder("web");
    // The link sits under the only root in use but leads to another tree. Asset folders may be
    // reached this way, and the result is the link's target.
    fs::create_directory_symlink(a.path() / "web", b.path() / "linked");
    env.set("VURO_ASSET_ROOT", b.path().string());
    EXPECT_EQ(spec_asset_dir("linked"), fs::canonical(a.path() / "web"));
}

TEST(Assets, NamesFromOutsideStayInsideTheirRoots) {
    ScratchDir root;
    ScopedEnv env;
    clear_roots(env);
    // The secret folder and file lie next to the root, so a name that climbed out would find
    // something real; an absent result then shows a refusal and not just a miss.
    const fs::path inner = root.folder("assets");
    root.folder("secret");
    root.write("secret.png");
    root.write("assets/x.png");
    env.set("VURO_ASSET_ROOT", inner.string())
        .set("VURO_IMAGE_ROOT", inner.string())
        .set("VURO_VECTOR_XAML_ROOT", inner.string());
    // Covers parent steps, an absolute path, escaped and backslash forms, and an embedded zero.
    // The sv suffix keeps the literal's full length, so the last name is three characters and is
    // not cut at the zero.
    for (std::string_view name : {"../secret"sv, "a/../../secret"sv, "/etc"sv, ".."sv, "%2e%2e%2fsecret"sv,
                                  "..%2Fsecret"sv, "..\\secret"sv, "x\0y"sv}) {
        EXPECT_EQ(spec_asset_dir(name), std::nullopt) << name;
        EXPECT_EQ(spec_image_path_resolve(name), std::nullopt) << name;
        EXPECT_EQ(spec_vector_geometry_path(name), std::nullopt) << name;
    }
    EXPECT_EQ(spec_image_path_resolve("../secret"), std::nullopt);
    // Without its weight suffix this name is "..", so the stripped name has to be checked as well.
    EXPECT_EQ(spec_image_path_resolve("..__bold"), std::nullopt);
    EXPECT_EQ(spec_vector_geometry_path("..__light"), std::nullopt);
    // Shows that the root itself works, so the refusals above are not caused by the setup.
    EXPECT_TRUE(spec_image_path_resolve("x"));
}

// A folder link under an image root is followed only while it stays inside it.
TEST(Assets, FolderLinksDoNotLeadOutOfTheImageRoot) {
    ScratchDir root, outside;
    ScopedEnv env;
    clear_roots(env);
    const fs::path images = root.folder("images");
    root.folder("images/icons");
    root.write("images/icons/home.png");
    outside.write("secret.png");
    outside.write("shape.xamlgeom");
    fs::create_directory_symlink(outside.path(), images / "escape");
    fs::create_directory_symlink(images / "icons", images / "alias");
    env.set("VURO_IMAGE_ROOT", images.string()).set("VURO_VECTOR_XAML_ROOT", images.string());
    EXPECT_EQ(spec_image_path_resolve("escape/secret"), std::nullopt);
    EXPECT_EQ(spec_image_path_resolve("escape/secret.png"), std::nullopt);
    EXPECT_EQ(spec_vector_geometry_path("escape/shape"), std::nullopt);
    // The link stays inside the root and is followed, but the result keeps the link's name, unlike
    // spec_asset_dir, which returns the canonical path.
    EXPECT_EQ(spec_image_path_resolve("alias/home"), images / "alias" / "home.png");
}

TEST(Assets, ImageNameCandidatesAndExtensions) {
    ScratchDir first, second;
    ScopedEnv env;
    clear_roots(env);
    env.set("VURO_IMAGE_ROOT", first.path().string()).set("VURO_ASSET_ROOT", second.path().string());
    first.write("logo.svg");
    first.write("logo.png");
    // Both files are in the same root, and png is preferred to svg.
    EXPECT_EQ(spec_image_path_resolve("logo"), first.path() / "logo.png");

    second.write("home.png");
    first.write("home.png");  // the first root wins for the stripped name too
    second.write("home__bold.webp");
    // The full name in the second root beats the stripped name in the first, so all roots are
    // tried for the full name before the suffix is dropped.
    EXPECT_EQ(spec_image_path_resolve("home__bold"), second.path() / "home__bold.webp");
    EXPECT_EQ(spec_image_path_resolve("home__light"), first.path() / "home.png");
    // Dropping the suffix leaves an empty name, which finds nothing.
    EXPECT_EQ(spec_image_path_resolve("__light"), std::nullopt);

    // The file exists, yet "photo.jpg" must not find it: a name that already has an extension gets
    // no second one. The leading dot of ".hidden" does not count as an extension.
    first.write("photo.jpg.png");
    EXPECT_EQ(spec_image_path_resolve("photo.jpg"), std::nullopt);
    first.write(".hidden.png");
    EXPECT_EQ(spec_image_path_resolve(".hidden"), first.path() / ".hidden.png");

    // Only regular files count: neither a folder with a fitting name nor a link to an image is
    // returned, even though the link's target is in the same root.
    first.folder("dir.png");
    EXPECT_EQ(spec_image_path_resolve("dir"), std::nullopt);
    fs::create_symlink(first.path() / "logo.png", first.path() / "alias.png");
    EXPECT_EQ(spec_image_path_resolve("alias"), std::nullopt);
}

// An empty root names the working folder; the path found stays relative.
TEST(Assets, AnEmptyRootIsTheWorkingFolder) {
    ScratchDir root;
    ScopedEnv env;
    clear_roots(env);
    root.write("logo.png");
    root.write("shape.xamlgeom");
    // The working folder belongs to the whole process, so the lookups are stored and the folder
    // put back before anything is compared.
    const fs::path previous = fs::current_path();
    fs::current_path(root.path());
    env.set("VURO_IMAGE_ROOT", "").set("VURO_VECTOR_XAML_ROOT", "");
    const std::optional<fs::path> image = spec_image_path_resolve("logo");
    const std::optional<fs::path> geometry = spec_vector_geometry_path("shape");
    fs::current_path(previous);
    EXPECT_EQ(image, fs::path("logo.png"));
    EXPECT_EQ(geometry, fs::path("shape.xamlgeom"));
}

TEST(Assets, VectorGeometryFallsBackWithoutWeightSuffix) {
    ScratchDir root;
    ScopedEnv env;
    clear_roots(env);
    env.set("VURO_VECTOR_XAML_ROOT", root.path().string());
    root.write("star.xamlgeom");
    // This is the file an empty name would lead to, so the absent result for "__light" shows that
    // the empty name is refused and not merely missing.
    root.write(".xamlgeom");
    EXPECT_EQ(spec_vector_geometry_path("star"), root.path() / "star.xamlgeom");
    EXPECT_EQ(spec_vector_geometry_path("star__bold"), root.path() / "star.xamlgeom");
    EXPECT_EQ(spec_vector_geometry_path("star__light"), root.path() / "star.xamlgeom");
    EXPECT_EQ(spec_vector_geometry_path("__light"), std::nullopt);
    EXPECT_EQ(spec_vector_geometry_path("moon"), std::nullopt);
}

TEST(Symbols, TableAndDocuments) {
    EXPECT_EQ(spec_symbol_svg(1),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path "
              "fill-rule=\"evenodd\" d=\"M5 11h14v2H5z\"/></svg>");
    EXPECT_EQ(spec_symbol_path_data(0), "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z");
    EXPECT_EQ(spec_symbol_path_data(5), "M2 5h7l2 2h11v12H2z");
    EXPECT_EQ(spec_symbol_path_data(41), spec_symbol_path_data(5));
    EXPECT_EQ(spec_symbol_path_data(43), "M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z");
    // 53 is the blank symbol and 55 the first index past the table.
    EXPECT_FALSE(spec_symbol_svg(53));
    EXPECT_FALSE(spec_symbol_svg(55));
    EXPECT_FALSE(spec_symbol_path_data(255));
    for (std::uint8_t i = 0; i < kSymbolCount; ++i) {
        if (i == 53) continue;
        const auto path = spec_symbol_path_data(i);
        ASSERT_TRUE(path) << int(i);
        // An empty view left by a missing table entry would fail here, as would a path cut off
        // before its closing z.
        EXPECT_TRUE(path->starts_with('M') && path->ends_with('z')) << int(i);
    }
    const ImageSource source = spec_image_source_shared(*spec_symbol_svg(0));
    const auto& shared = std::get<ImageSource::Shared>(source.value);
    EXPECT_TRUE(shared.data->starts_with("<svg "));
}

std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}
// Pads with zeros up to size but never shortens: a size below the text's length has no effect.
std::vector<std::uint8_t> bytes(std::string_view text, std::size_t size = 0) {
    std::vector<std::uint8_t> out(text.begin(), text.end());
    if (out.size() < size) out.resize(size);
    return out;
}
// Overwrites without growing, so the buffer must already reach past the last value written.
void put(std::vector<std::uint8_t>& b, std::size_t at, std::initializer_list<int> values) {
    for (int v : values) b[at++] = static_cast<std::uint8_t>(v);
}

TEST(ImageHeader, Formats) {
    struct Case {
        std::vector<std::uint8_t> data;
        ImageFormat format;
    };
    // Pairs complete signatures with ones cut short: a PNG needs all eight bytes, a BMP only two.
    // Literals with embedded zeros carry an explicit length. The ones with "ftyp" are split after
    // \x18, because the f would otherwise be read as a further hex digit of the escape.
    const Case cases[] = {
        {bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), ImageFormat::Png},
        {bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}), ImageFormat::Unrecognised},
        {bytes("BM"), ImageFormat::Bmp},
        {bytes("B"), ImageFormat::Unrecognised},
        {std::vector<std::uint8_t>{}, ImageFormat::Unrecognised},
        {bytes({0xFF, 0xD8, 0xFF}), ImageFormat::Jpeg},
        {bytes("GIF89a", 7), ImageFormat::Gif},
        {bytes("GIF87"), ImageFormat::Unrecognised},
        {bytes("BMxyz"), ImageFormat::Bmp},
        {bytes({'I', 'I', 42, 0}), ImageFormat::Tiff},
        {bytes({'M', 'M', 0, 42}), ImageFormat::Tiff},
        {bytes("RIFF\0\0\0\0WEBP"sv), ImageFormat::WebP},
        {bytes("RIFF\0\0\0\0WEB"sv), ImageFormat::Unrecognised},
        {bytes(std::string_view("\0\0\0\x18"
                                "ftypheic",
                                12)),
         ImageFormat::Heif},
        {bytes(std::string_view("\0\0\0\x18"
                                "ftypavif",
                                12)),
         ImageFormat::Unrecognised},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(spec_image_format(cases[i].data), cases[i].format) << "case " << i;
}

TEST(ImageHeader, PixelSizes) {
    using Size = std::optional<ImagePixelSize>;
    auto png = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    png.resize(24);
    // Width and height are big-endian at 16 and 20: 00 00 01 00 is 256, and the last byte gives
    // 200. The height ends at byte 24, so dropping one byte leaves no size.
    put(png, 16, {0, 0, 1, 0, 0, 0, 0, 200});
    EXPECT_EQ(spec_image_pixel_size(png), (Size{{256, 200}}));
    png.pop_back();
    EXPECT_EQ(spec_image_pixel_size(png), std::nullopt);

    // An APP0 segment to skip, fill bytes, then a progressive frame header.
    auto jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x01, 0x2C,
                       0x02, 0x58, 0x03});
    // The frame marker FF C2 is followed by the length 0x0011, the precision 8, and then height
    // before width: 0x012C is 300 and 0x0258 is 600.
    EXPECT_EQ(spec_image_pixel_size(jpeg), (Size{{600, 300}}));
    jpeg[10] = 0xC4;  // a table, not a frame: its length jumps past the end
    EXPECT_EQ(spec_image_pixel_size(jpeg), std::nullopt);
    // The frame ends after the height, so there is no width to read.
    EXPECT_EQ(spec_image_pixel_size(bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 10})), std::nullopt);

    auto gif = bytes("GIF89a", 10);
    // Little-endian, width first: 0x0140 is 320 and 0x00F0 is 240.
    put(gif, 6, {0x40, 0x01, 0xF0, 0x00});
    EXPECT_EQ(spec_image_pixel_size(gif), (Size{{320, 240}}));
    EXPECT_EQ(spec_image_pixel_size(bytes("GIF89a", 7)), std::nullopt);
    EXPECT_EQ(spec_image_pixel_size(bytes("BM")), std::nullopt);

    auto bmp = bytes("BM", 26);
    // The height is a signed 32-bit number, negative for rows stored from the top down; the size
    // reports 600 without the sign.
    put(bmp, 18, {0x20, 0x03, 0, 0, 0xA8, 0xFD, 0xFF, 0xFF});  // 800 by -600
    EXPECT_EQ(spec_image_pixel_size(bmp), (Size{{800, 600}}));

    auto lossy = bytes("RIFF\0\0\0\0WEBPVP8 "sv, 30);
    // Each little-endian pair holds 14 bits of size below 2 bits of scale. 0xC190 without its top
    // two bits is 0x0190, or 400, and 0x412C gives 0x012C, or 300.
    put(lossy, 26, {0x90, 0xC1, 0x2C, 0x41});
    EXPECT_EQ(spec_image_pixel_size(lossy), (Size{{400, 300}}));
    auto lossless = bytes("RIFF\0\0\0\0WEBPVP8L"sv, 25);
    // Both sizes are stored less one in 14 bits each, the height directly above the width, so 399
    // and 299 stand for 400 and 300.
    const std::uint32_t bits = (399u) | (299u << 14);
    put(lossless, 21, {int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF), int(bits >> 24)});
    EXPECT_EQ(spec_image_pixel_size(lossless), (Size{{400, 300}}));
    auto extended = bytes("RIFF\0\0\0\0WEBPVP8X"sv, 30);
    // Three little-endian bytes each, again less one: 0x00018F is 399 and 0x00012B is 299. The
    // height ends at byte 30, so 29 bytes are too few.
    put(extended, 24, {0x8F, 0x01, 0x00, 0x2B, 0x01, 0x00});
    EXPECT_EQ(spec_image_pixel_size(extended), (Size{{400, 300}}));
    extended.resize(29);
    EXPECT_EQ(spec_image_pixel_size(extended), std::nullopt);
    // An unknown chunk name gives no size however long the data is, and neither does a TIFF,
    // although its format is recognised.
    EXPECT_EQ(spec_image_pixel_size(bytes("RIFF\0\0\0\0WEBPVP8Q"sv, 40)), std::nullopt);
    EXPECT_EQ(spec_image_pixel_size(bytes({'I', 'I', 42, 0, 1, 2, 3, 4})), std::nullopt);
}

TEST(ImageHeader, EveryTruncationIsSafe) {
    auto jpeg = bytes(
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x02, 0x58, 0x03});
    auto webp = bytes("RIFF\0\0\0\0WEBPVP8X"sv, 30);
    // Feeds every prefix, from empty to complete. Nothing is compared, so the test fails only
    // through a crash or under a memory checker that notices a read past n.
    for (const auto* full : {&jpeg, &webp})
        for (std::size_t n = 0; n <= full->size(); ++n) (void)spec_image_pixel_size({full->data(), n});
}

}  // namespace
}  // namespace assets_test
}  // namespace vuro
