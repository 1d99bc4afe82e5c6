/*
 * Turns a text listing of font families into structured data and maps weights to numbers and
 * names. The listing is split into records, a record into a family name followed by triples of
 * face name, weight and italic flag. Bad faces or nameless families are dropped without failing
 * the rest.
 */
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "vuro/base/text.hpp"
#include "vuro/spec/font_weight.hpp"

namespace vuro {
namespace {

// Indexed by the FontWeight value, so the order must match that enum.
constexpr std::array<std::string_view, 9> kWeightNames = {
    "Ultra Light", "Thin", "Light", "Regular", "Medium", "Semibold", "Bold", "Heavy", "Black",
};

constexpr std::string_view kRecordSeparator = "\u001e";
constexpr std::string_view kFieldSeparator = "\u001f";

// Returns at least one part, even for empty text, which lets parse_record use front(). Empty parts
// are kept so that field positions hold. The views point into the given text and must not outlive
// it.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// A weight text: optional '+', decimal digits fitting 16 bits; clamped to
// 100..900 and rounded to the nearest hundred, halves upwards.
std::optional<FontWeight> parse_weight(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    // Five digits at most keep the sum below within 32 bits before the 16-bit test.
    if (text.empty() || text.size() > 5) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 0xFFFF) return std::nullopt;
    value = std::clamp<std::uint32_t>(value, 100, 900);
    // 450 gives 500 / 100 = 5, and so index 4, Medium. Clamping beforehand keeps the index within
    // 0..8.
    const std::uint32_t hundred = (value + 50) / 100;
    return static_cast<FontWeight>(hundred - 1);
}

std::optional<FontFace> parse_face(std::string_view name, std::string_view weight_text, std::string_view italic_text) {
    const auto weight = parse_weight(trim_white_space(weight_text));
    // An unreadable weight drops the face, while an unknown italic word just means upright.
    if (!weight) return std::nullopt;
    const std::string_view italic_word = trim_white_space(italic_text);
    const bool italic = italic_word == "true" || italic_word == "1";
    const std::string_view face_name = trim_white_space(name);
    return FontFace{face_name.empty() ? spec_font_face_default_name(*weight, italic) : std::string(face_name), italic,
                    *weight};
}

std::optional<FontFamilyInfo> parse_record(std::string_view record) {
    const std::vector<std::string_view> fields = split(record, kFieldSeparator);
    const std::string_view family = trim_white_space(fields.front());
    if (family.empty()) return std::nullopt;
    FontFamilyInfo info{std::string(family), {}};
    // Steps through whole triples after the family name; with six fields only fields 1 to 3 are
    // read, and the leftovers are ignored.
    for (std::size_t i = 1; i + 3 <= fields.size(); i += 3) {
        auto face = parse_face(fields[i], fields[i + 1], fields[i + 2]);
        if (!face) continue;
        // The first face of a given weight and slant wins, whatever later ones are called.
        const bool duplicate = std::any_of(info.faces.begin(), info.faces.end(), [&](const FontFace& kept) {
            return kept.weight == face->weight && kept.italic == face->italic;
        });
        if (!duplicate) info.faces.push_back(std::move(*face));
    }
    return info;
}

}  // namespace

std::uint32_t spec_font_weight_number(std::optional<FontWeight> weight) {
    // 0 stands for no weight; value 3 gives 400.
    if (!weight) return 0;
    return static_cast<std::uint32_t>(*weight) * 100 + 100;
}

std::string spec_font_face_default_name(FontWeight weight, bool italic) {
    const std::string_view name = kWeightNames[static_cast<std::size_t>(weight)];
    if (italic) return fmt::format("{} Italic", name);
    return std::string(name);
}

std::vector<FontFamilyInfo> spec_font_families_parse(std::string_view listing) {
    std::vector<FontFamilyInfo> families;
    for (std::string_view record : split(listing, kRecordSeparator))
        if (auto family = parse_record(record)) families.push_back(std::move(*family));
    return families;
}

}  // namespace vuro
