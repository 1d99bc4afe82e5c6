/*
 * Reads the family and PostScript names from the bytes of a font file. spec_font_names finds the
 * font's start, then its "name" table, then ranks the records for each wanted name and keeps the
 * best. Offsets come from the file itself, so they pass through View before bytes are touched.
 */
#include <array>
#include <cstdint>

#include "vuro/base/text.hpp"
#include "vuro/spec/font_discovery.hpp"

namespace vuro {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kFamilyId = 1;
constexpr std::uint16_t kPostScriptId = 6;
constexpr std::uint16_t kTypographicFamilyId = 16;

// Every read is checked against the span; a read that would not fit fails.
struct View {
    Bytes bytes;
    // Compares by subtraction, since at + count could wrap around for huge values.
    bool fits(std::uint64_t at, std::uint64_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    std::optional<std::uint16_t> u16(std::uint64_t at) const {
        if (!fits(at, 2)) return std::nullopt;
        return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
    }
    std::optional<std::uint32_t> u32(std::uint64_t at) const {
        const auto high = u16(at);
        const auto low = u16(at + 2);
        if (!high || !low) return std::nullopt;
        return (std::uint32_t{*high} << 16) | *low;
    }
    // The tag must hold at least four characters, as its length is not checked.
    bool tag_at(std::uint64_t at, std::string_view tag) const {
        if (!fits(at, 4)) return false;
        for (std::size_t i = 0; i < 4; ++i)
            if (bytes[at + i] != static_cast<std::uint8_t>(tag[i])) return false;
        return true;
    }
};

struct Candidate {
    std::string text;
    int priority = -1;  // -1: no candidate yet
};

// Big-endian UTF-16; an odd last byte is dropped, unpaired surrogates become U+FFFD.
std::string decode_utf16be(Bytes raw) {
    std::u16string units;
    units.reserve(raw.size() / 2);
    // Stops while a full pair is left, so a five-byte string yields two units.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        units.push_back(static_cast<char16_t>((raw[i] << 8) | raw[i + 1]));
    return utf16_to_utf8(units);
}

// Each byte is the character of the same number (U+0000..U+00FF).
std::string decode_latin1(Bytes raw) {
    const std::u16string units(raw.begin(), raw.end());
    return utf16_to_utf8(units);
}

// The offset of the font within the content (the first font of a collection).
std::optional<std::uint64_t> font_start(const View& file) {
    if (file.bytes.size() < 4) return std::nullopt;
    // Without the collection tag the font starts at byte 0. In a collection the first font's
    // offset is the 32-bit value at byte 12, hence the 16 bytes required.
    if (!file.tag_at(0, "ttcf")) return 0;
    if (file.bytes.size() < 16) return std::nullopt;
    return file.u32(12);
}

// The offset and length of the first table tagged "name", checked to lie in the content.
std::optional<std::pair<std::uint64_t, std::uint64_t>> name_table(const View& file, std::uint64_t start) {
    if (!file.fits(start, 4)) return std::nullopt;
    // The length is given explicitly because the tag begins with a NUL byte, which would otherwise
    // end the literal at once.
    const bool known_version =
        file.tag_at(start, std::string_view("\0\1\0\0", 4)) || file.tag_at(start, "OTTO") || file.tag_at(start, "true");
    if (!known_version) return std::nullopt;
    const auto table_count = file.u16(start + 4);
    if (!table_count || *table_count == 0) return std::nullopt;
    for (std::uint64_t i = 0; i < *table_count; ++i) {
        // Table records are 16 bytes each and start 12 bytes after the font's start.
        const std::uint64_t record = start + 12 + 16 * i;
        if (!file.fits(record, 16)) return std::nullopt;
        if (!file.tag_at(record, "name")) continue;
        // The dereferences rely on the 16-byte check above. The offset counts from the start of
        // the content, not of the font, so in a collection start must not be added.
        const std::uint64_t offset = *file.u32(record + 8);
        const std::uint64_t length = *file.u32(record + 12);
        // The six bytes are the table's header; spec_font_names reads its fields unchecked on the
        // strength of this test.
        if (!file.fits(offset, length) || length < 6) return std::nullopt;
        return std::pair{offset, length};
    }
    return std::nullopt;
}

}  // namespace

std::optional<FontNames> spec_font_names(Bytes content) {
    const View file{content};
    const auto start = font_start(file);
    if (!start) return std::nullopt;
    const auto table_at = name_table(file, *start);
    if (!table_at) return std::nullopt;
    const View table{content.subspan(table_at->first, table_at->second)};
    const std::uint16_t record_count = *table.u16(2);
    const std::uint16_t storage = *table.u16(4);

    std::array<Candidate, 3> found;  // family, PostScript name, typographic family
    for (std::uint64_t i = 0; i < record_count; ++i) {
        const std::uint64_t record = 6 + 12 * i;
        // A record cut off by the table's end rejects the whole font, whereas a string out of
        // range further down just skips its record.
        if (!table.fits(record, 12)) return std::nullopt;
        const std::uint16_t platform = *table.u16(record);
        const std::uint16_t encoding = *table.u16(record + 2);
        const std::uint16_t language = *table.u16(record + 4);
        const std::uint16_t name_id = *table.u16(record + 6);
        const std::uint16_t length = *table.u16(record + 8);
        const std::uint16_t offset = *table.u16(record + 10);
        Candidate* slot = name_id == kFamilyId              ? &found[0]
                          : name_id == kPostScriptId        ? &found[1]
                          : name_id == kTypographicFamilyId ? &found[2]
                                                            : nullptr;
        // String offsets count from the storage area inside the table. Widening first keeps the
        // sum of two 16-bit values exact.
        const std::uint64_t string_at = std::uint64_t{storage} + offset;
        if (!slot || !table.fits(string_at, length)) continue;
        const Bytes raw = table.bytes.subspan(string_at, length);
        std::string text;
        int priority = 0;
        if (platform == 0 || platform == 3) {
            text = decode_utf16be(raw);
            // Platform 3 with language 0x0409 ranks 3, its other languages 2, platform 0 ranks 1,
            // and platform 1 keeps 0.
            priority = platform == 0 ? 1 : (language == 0x0409 ? 3 : 2);
        } else if (platform == 1 && encoding == 0) {
            text = decode_latin1(raw);
        } else {
            continue;
        }
        const std::string_view trimmed = trim_white_space(text);
        // Blank names do not count, and on equal rank the earlier record stays.
        if (trimmed.empty() || slot->priority >= priority) continue;
        *slot = Candidate{std::string(trimmed), priority};
    }
    // A typographic family wins at any rank, so one of rank 0 beats a plain family of rank 3.
    // Without either, the font has no usable name; a missing PostScript name is allowed.
    const Candidate& family = found[2].priority >= 0 ? found[2] : found[0];
    if (family.priority < 0) return std::nullopt;
    FontNames names{family.text, std::nullopt};
    if (found[1].priority >= 0) names.postscript_name = found[1].text;
    return names;
}

}  // namespace vuro
