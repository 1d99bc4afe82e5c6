/*
 * Implements the shared text helpers: decoding UTF-8, comparing without regard to case, and
 * trimming or filling in address text. scalar_at is the base of the scans that go character by
 * character, and each caller advances by the length it returns. The case-insensitive searches work
 * byte by byte while the text is ASCII and hand the whole text to the Unicode mapping otherwise.
 * Several functions return views into their argument, which must outlive the result.
 */
#include "text_scan.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "vuro/base/ascii.hpp"
#include "vuro/base/text.hpp"
#include "vuro/url/url.hpp"

namespace pellix::detail {

using vuro::ascii_lower;

Scalar scalar_at(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {byte, 1};
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    // Addresses never come near the 32-bit limit of ICU's macros; longer
    // texts are read as if they ended there.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    auto i = static_cast<std::int32_t>(at);
    UChar32 c;
    // U8_NEXT moves i past what it read and sets c negative for ill-formed bytes. The length
    // returned below is taken from that move, so a caller's loop steps over bad bytes instead of
    // stalling on them.
    U8_NEXT(s, i, length, c);
    if (c < 0) c = 0xFFFD;
    return {static_cast<char32_t>(c), static_cast<std::size_t>(i) - at};
}

bool has_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Scalar s = scalar_at(text, i);
        if (vuro::is_white_space(s.value)) return true;
        i += s.length;
    }
    return false;
}

// The number categories go beyond decimal digits, so a superscript two counts while an underscore
// does not.
bool is_letter_or_digit(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(code);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string unicode_lowercase(std::string_view text) {
    if (is_ascii(text)) return ascii_lower(text);
    return vuro::to_lower(text);
}

// Both scans below read ASCII text in place and fall back to the full
// mapping at the first other byte: a match found within an ASCII prefix is a
// match of the lowercased text too, since ASCII maps alone and in place.

bool lowercase_contains(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    const std::size_t n = needle.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The whole text is searched again, not just the rest, because a match may begin in the
        // ASCII part and run on into this character.
        if (c >= 0x80) return unicode_lowercase(text).find(needle) != std::string::npos;
        // Too few bytes left is no reason to stop, since lowercasing can lengthen the text: U+0130
        // takes two bytes and its lowercase form three. The scan goes on in case such a character
        // follows.
        if (ascii_lower(static_cast<char>(c)) != needle[0] || text.size() - i < n) continue;
        std::size_t j = 1;
        while (j < n && static_cast<unsigned char>(text[i + j]) < 0x80 && ascii_lower(text[i + j]) == needle[j]) ++j;
        if (j == n) return true;
    }
    return false;
}

bool lowercase_starts_with(std::string_view text, std::string_view prefix) {
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Everything before this point was ASCII and keeps its length in lowercase, so a text that
        // ends here is too short to match.
        if (i >= text.size()) return false;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) return unicode_lowercase(text).starts_with(prefix);
        if (ascii_lower(static_cast<char>(c)) != prefix[i]) return false;
    }
    return true;
}

namespace {

// Ill-formed bytes decode to U+FFFD, so they are compared as that character and not by their raw
// bytes.
std::string scalar_lowercase(std::string_view bytes, char32_t value) {
    if (value == 0xFFFD) return "\xEF\xBF\xBD";
    return vuro::to_lower(bytes);
}

}  // namespace

std::optional<std::string_view> strip_prefix_ignore_case(std::string_view prefix, std::string_view candidate) {
    // The two positions move separately because matching characters may differ in length: the
    // Kelvin sign U+212A takes three bytes and matches "k", which takes one.
    std::size_t p = 0;
    std::size_t c = 0;
    while (p < prefix.size()) {
        if (c >= candidate.size()) return std::nullopt;
        const Scalar a = scalar_at(prefix, p);
        const Scalar b = scalar_at(candidate, c);
        if (a.value < 0x80 && b.value < 0x80) {
            if (ascii_lower(static_cast<char>(a.value)) != ascii_lower(static_cast<char>(b.value))) return std::nullopt;
        } else if (a.value != b.value && scalar_lowercase(prefix.substr(p, a.length), a.value) !=
                                             scalar_lowercase(candidate.substr(c, b.length), b.value)) {
            return std::nullopt;
        }
        p += a.length;
        c += b.length;
    }
    // The rest keeps its original case, and it is empty when the prefix covers the whole
    // candidate.
    return candidate.substr(c);
}

std::optional<std::string_view> url_host(const vuro::url::Url& url) {
    const auto kind = url.host_kind();
    if (kind == vuro::url::HostKind::none || kind == vuro::url::HostKind::empty) return std::nullopt;
    return url.hostname();
}

std::string_view strip_scheme_and_www(std::string_view text) {
    if (text.starts_with("https://")) {
        text.remove_prefix(8);
    } else if (text.starts_with("http://")) {
        text.remove_prefix(7);
    } else if (const std::size_t sep = text.find("://"); sep != std::string_view::npos) {
        text.remove_prefix(sep + 3);
    }
    if (text.starts_with("www.")) text.remove_prefix(4);
    return text;
}

// Matches are found from left to right, and inserted text is not searched again, so `to` may
// contain `from`. `from` must not be empty, because the position would then stop advancing.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t hit = text.find(from, at);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(at, hit - at));
        out.append(to);
        at = hit + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace pellix::detail
