/*
 * Builds small font files byte by byte and checks which family and PostScript names are read from
 * them, then how font files are listed and looked up by name. name_table lays out the records and
 * their strings, font wraps that table in a file header and directory, and names_of passes the
 * bytes to the reader. Damaged variants are made by changing single bytes of a good font, so those
 * tests depend on the exact layout these helpers produce. The lookup tests write such fonts into a
 * scratch folder and point VURO_FONT_ROOT at it.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"
#include "vuro/spec/font_discovery.hpp"

namespace vuro {
namespace font_discovery_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kWin = 3, kMac = 1, kUni = 0;
constexpr std::uint16_t kUs = 0x0409;

// One entry for name_table, whose fields become the 12-byte record except that the length is taken
// from raw. With an explicit offset the bytes of raw are not stored, which lets a test point a
// record at any place.
struct NameRecord {
    std::uint16_t platform, encoding, language, name_id;
    std::string raw;  // the stored string bytes
    int offset = -1;  // string offset in storage; -1 places it after the previous one
};

// Each ASCII character as one big-endian UTF-16 unit.
std::string utf16(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back('\0');
        out.push_back(c);
    }
    return out;
}

// The high byte goes first, as font files are big-endian. put32 builds on this by writing its
// upper half first.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}

// Writes a 6-byte header, 12 bytes per record and then the strings. A claimed_count changes only
// the count in the header; the start of the strings still follows from the real number of records,
// so a test can announce records that do not exist.
Bytes name_table(const std::vector<NameRecord>& records, int claimed_count = -1) {
    Bytes t;
    put16(t, 0);
    put16(t, static_cast<std::uint16_t>(claimed_count < 0 ? records.size() : claimed_count));
    put16(t, static_cast<std::uint16_t>(6 + 12 * records.size()));
    std::string storage;
    for (const NameRecord& r : records) {
        const auto offset = static_cast<std::uint16_t>(r.offset < 0 ? storage.size() : r.offset);
        for (std::uint16_t v :
             {r.platform, r.encoding, r.language, r.name_id, static_cast<std::uint16_t>(r.raw.size()), offset})
            put16(t, v);
        if (r.offset < 0) storage += r.raw;
    }
    t.insert(t.end(), storage.begin(), storage.end());
    return t;
}

// A font whose only table is `name`, placed `base` bytes into the file.
Bytes font(const Bytes& name, std::string_view version = std::string_view("\0\1\0\0", 4), std::uint32_t base = 0) {
    Bytes f;
    f.insert(f.end(), version.begin(), version.end());
    put16(f, 2);  // two tables: one other, then name
    put16(f, 0);
    put16(f, 0);
    put16(f, 0);
    for (std::string_view tag : {"head", "name"}) {
        f.insert(f.end(), tag.begin(), tag.end());
        put32(f, 0);
        // Table offsets count from the start of the whole file, so base must be added when the
        // font sits inside a collection. The header takes 12 bytes and the two directory entries
        // 32, which puts the name table at 44.
        put32(f, base + 12 + 32);
        put32(f, tag == "name" ? static_cast<std::uint32_t>(name.size()) : 0);
    }
    f.insert(f.end(), name.begin(), name.end());
    return f;
}

Bytes family_font(std::string_view family, std::string_view postscript) {
    return font(name_table({{kWin, 1, kUs, 1, utf16(family)}, {kWin, 1, kUs, 6, utf16(postscript)}}));
}

std::optional<FontNames> names_of(const Bytes& b) { return spec_font_names(b); }

TEST(FontNames, WindowsEnglishBeatsMacintoshInEitherOrder) {
    const NameRecord mac{kMac, 0, 0, 1, "Mac Family"};
    const NameRecord win{kWin, 1, kUs, 1, utf16("Win Family")};
    EXPECT_EQ(names_of(font(name_table({mac, win})))->family, "Win Family");
    EXPECT_EQ(names_of(font(name_table({win, mac})))->family, "Win Family");
    const NameRecord german{kWin, 1, 0x0407, 1, utf16("First")};
    const NameRecord french{kWin, 1, 0x040C, 1, utf16("Second")};
    // Neither record is US English and both rank the same, so the first one stored wins.
    EXPECT_EQ(names_of(font(name_table({german, french})))->family, "First");
    // Unicode records also beat Macintosh ones, and so does a Windows record in another language.
    EXPECT_EQ(names_of(font(name_table({{kUni, 3, 0, 1, utf16("Uni")}, mac})))->family, "Uni");
    EXPECT_EQ(names_of(font(name_table({mac, {kWin, 1, 0x0407, 1, utf16("German")}})))->family, "German");
    // The single byte E9 comes back as U+00E9. In the next case a Macintosh record with encoding 1
    // and a record of platform 7 are both passed over, which leaves no name at all.
    EXPECT_EQ(names_of(font(name_table({{kMac, 0, 0, 1, "Caf\xe9"}})))->family, "Caf\u00e9");
    EXPECT_EQ(names_of(font(name_table({{kMac, 1, 0, 1, "Japanese"}, {7, 0, 0, 1, "Other"}}))), std::nullopt);
}

TEST(FontNames, TypographicFamilyPostScriptAndTrimming) {
    const auto names = names_of(font(name_table({{kWin, 1, kUs, 1, utf16("Inter Light")},
                                                 {kWin, 1, kUs, 16, utf16("  Inter ")},
                                                 {kWin, 1, kUs, 6, utf16("Inter-Light")},
                                                 {kWin, 1, kUs, 4, utf16("ignored full name")}})));
    // Name 16 replaces name 1 as the family and loses its outer spaces, name 6 gives the
    // PostScript name, and name 4 is ignored.
    EXPECT_EQ(names, (FontNames{"Inter", "Inter-Light"}));
    // A family is required: a PostScript name alone, or a family of nothing but spaces, gives no
    // result. A blank PostScript name only leaves that field empty.
    EXPECT_EQ(names_of(font(name_table({{kWin, 1, kUs, 6, utf16("OnlyPostScript")}}))), std::nullopt);
    EXPECT_EQ(names_of(font(name_table({{kWin, 1, kUs, 1, utf16("   ")}}))), std::nullopt);
    EXPECT_EQ(names_of(font(name_table({{kWin, 1, kUs, 1, utf16("Kept")}, {kWin, 1, kUs, 6, utf16(" ")}}))),
              (FontNames{"Kept", std::nullopt}));
}

TEST(FontNames, Utf16Decoding) {
    std::string raw = utf16("A");
    raw += std::string("\xD8\x3D\xDE\x00", 4);  // a surrogate pair
    raw += std::string("\xDC\x00", 2);          // a lone low surrogate
    raw.push_back('B');                         // an odd last byte
    // The pair D83D DE00 joins into U+1F600, the lone low surrogate turns into the replacement
    // character U+FFFD, and the odd last byte is dropped.
    EXPECT_EQ(names_of(font(name_table({{kWin, 1, kUs, 1, raw}})))->family, "A\U0001F600\uFFFD");
}

TEST(FontNames, VersionsAndCollections) {
    const Bytes name = name_table({{kWin, 1, kUs, 1, utf16("Face")}});
    EXPECT_TRUE(names_of(font(name, "OTTO")));
    EXPECT_TRUE(names_of(font(name, "true")));
    EXPECT_FALSE(names_of(font(name, "wOFF")));

    // A collection whose first font sits after a 16-byte header.
    Bytes ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
    const Bytes first = font(name_table({{kWin, 1, kUs, 1, utf16("First Face")}}), std::string_view("\0\1\0\0", 4), 16);
    ttc.insert(ttc.end(), first.begin(), first.end());
    EXPECT_EQ(names_of(ttc)->family, "First Face");
    // Fifteen bytes cut into the 4-byte offset of the first font, which fills bytes 12 to 15.
    EXPECT_FALSE(names_of(Bytes(ttc.begin(), ttc.begin() + 15)));
    Bytes wild = ttc;
    // This is the high byte of that offset, so 16 becomes 0xFF000010.
    wild[12] = 0xFF;  // first font far past the end
    EXPECT_FALSE(names_of(wild));
}

TEST(FontNames, RecordsOutsideTheTable) {
    // A string running past the table is passed over; the next record still counts.
    const Bytes passed_over = font(name_table({{kWin, 1, kUs, 1, utf16("Long"), 200}, {kMac, 0, 0, 1, "Mac"}}));
    EXPECT_EQ(names_of(passed_over)->family, "Mac");
    // A record that itself lies past the table makes the font nameless.
    const Bytes nameless = font(name_table({{kWin, 1, kUs, 1, utf16("Found")}}, 3));
    EXPECT_EQ(names_of(nameless), std::nullopt);
}

TEST(FontNames, DamagedHeadersAreRefused) {
    const Bytes good = family_font("Face", "Face-Regular");
    ASSERT_TRUE(names_of(good));
    Bytes no_tables = good;
    // Byte 5 is the low half of the table count, so the font now claims to have no tables.
    no_tables[5] = 0;
    EXPECT_FALSE(names_of(no_tables));
    Bytes no_name = good;
    // The second directory entry starts at 12 + 16 and its first byte is the n of the tag, so no
    // table is called name any more.
    no_name[12 + 16] = 'N';
    EXPECT_FALSE(names_of(no_name));
    Bytes short_table = good;
    // The last byte of that entry is the low byte of the table length. The real length, 62, fits
    // in this byte, so the length becomes 5, less than the 6-byte header of the name table.
    short_table[12 + 16 + 15] = 5;
    EXPECT_FALSE(names_of(short_table));
    Bytes outside = good;
    // The entry's offset field starts at its byte 8. Setting the high byte moves the table from 44
    // to 0x7F00002C, far outside the file.
    outside[12 + 16 + 8] = 0x7F;
    EXPECT_FALSE(names_of(outside));
    EXPECT_FALSE(names_of(Bytes{0, 1, 0}));
    // The name table ends exactly at the end of the file, so cutting even one byte leaves it too
    // short for its stated length.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(names_of(Bytes(good.begin(), good.begin() + n))) << n;
    // Flipping a byte may or may not leave a readable name, so no result is checked; the reader
    // only has to come back from each damaged font.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes damaged = good;
        damaged[i] ^= 0xFF;
        (void)names_of(damaged);
    }
}

std::string as_text(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(FontFiles, ListingKeepsFontFilesOfTheFolderOnly) {
    test::ScratchDir dir;
    for (const char* name : {"b.otf", "A.TTF", "c.woff", "noext", "sub/d.ttf", "Z.ttc", "a.Ttf"}) dir.write(name);
    // A folder whose name ends like a font file must not be listed.
    dir.folder("x.ttc");
    const auto files = spec_font_files_in(dir.path());
    // Extensions match in any case, but the order is by plain character value, so Z.ttc comes
    // before a.Ttf. The file in sub is missing because the listing does not go into subfolders.
    EXPECT_EQ(files, (std::vector<fs::path>{dir.path() / "A.TTF", dir.path() / "Z.ttc", dir.path() / "a.Ttf",
                                            dir.path() / "b.otf"}));
    EXPECT_TRUE(spec_font_files_in(dir.path() / "missing").empty());
}

TEST(FontFiles, RootAndFamilyLookup) {
    test::ScratchDir dir;
    test::ScopedEnv env;
    env.set("VURO_FONT_ROOT", dir.write("a-file").string());
    // A root that is a plain file is not accepted. The test only rules out that path, since what
    // is returned instead may depend on the machine.
    EXPECT_NE(spec_font_root(), std::optional<fs::path>(dir.path() / "a-file"));

    env.set("VURO_FONT_ROOT", dir.path().string());
    EXPECT_EQ(spec_font_root(), dir.path());
    dir.write("0-broken.ttf", "not a font");
    dir.write("1-inter.ttf", as_text(font(name_table({{kWin, 1, kUs, 1, utf16("Inter Light")},
                                                      {kWin, 1, kUs, 16, utf16("Inter")},
                                                      {kWin, 1, kUs, 6, utf16("Inter-Light")}}))));
    dir.write("2-mono.otf", as_text(family_font(" Mono ", "INTER LIGHT")));
    // The broken font counts too, as listing goes by extension and does not need a readable name.
    // The file without an extension does not count.
    EXPECT_EQ(spec_font_files().size(), 3u);
    EXPECT_EQ(spec_font_file_for_family("inter"), dir.path() / "1-inter.ttf");
    EXPECT_EQ(spec_font_file_for_family("inter-light"), dir.path() / "1-inter.ttf");
    // The first font's name 1 is also Inter Light, but name 16 replaced it as the family. The
    // match therefore comes from the second font's PostScript name, without regard to case.
    EXPECT_EQ(spec_font_file_for_family("Inter Light"), dir.path() / "2-mono.otf");
    EXPECT_EQ(spec_font_file_for_family("MONO"), dir.path() / "2-mono.otf");
    // The stored family was trimmed to Mono, but the requested name is not trimmed, so a trailing
    // space prevents the match.
    EXPECT_EQ(spec_font_file_for_family("Mono "), std::nullopt);
    EXPECT_EQ(spec_font_file_for_family("Missing"), std::nullopt);
}

}  // namespace
}  // namespace font_discovery_test
}  // namespace vuro
