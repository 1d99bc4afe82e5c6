/*
 * Provides UTF-8 validation, repair, case mapping, trimming and UTF-16 conversion on top of ICU.
 * ICU indexes with 32-bit signed integers, so input lengths pass through length_of, which panics
 * on longer text, except for the UTF-16 input. Malformed input does not fail: conversions and case
 * mapping put U+FFFD in its place, and trimming stops at it.
 */
#include "vuro/base/text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

#include "vuro/base/panic.hpp"

namespace vuro {

namespace {

const std::uint8_t* bytes_of(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

std::int32_t length_of(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) panic("text too long for Unicode processing");
    return static_cast<std::int32_t>(text.size());
}

// The macro does not check its argument, so c must be a valid code point; callers turn bad input
// into U+FFFD first.
void append_utf8(std::string& out, UChar32 c) {
    char buf[U8_MAX_LENGTH];
    std::int32_t len = 0;
    U8_APPEND_UNSAFE(buf, len, c);
    out.append(buf, static_cast<std::size_t>(len));
}

// Repairs the text before ICU sees it. The result may be longer than the input, as "ß" becomes
// "SS" in upper case, so the reserve is just a starting size.
template <class Map>
std::string map_case(std::string_view text, Map map) {
    std::string valid = utf8_lossy(text);
    std::string out;
    out.reserve(valid.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    // "" is the root locale: no language-specific rules.
    map("", 0, icu::StringPiece(valid.data(), length_of(valid)), sink, nullptr, status);
    if (U_FAILURE(status)) panic(std::string("case mapping failed: ") + u_errorName(status));
    return out;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    if (utf8_is_valid(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    const std::uint8_t* s = bytes_of(bytes);
    const std::int32_t length = length_of(bytes);
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            append_utf8(out, 0xFFFD);
        } else {
            // Well-formed characters are copied as their original bytes, from start up to where
            // U8_NEXT left i. For "a", 0xFF, "b" that gives a, the three bytes of U+FFFD, then b.
            out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return out;
}

bool utf8_is_valid(std::string_view bytes) {
    const std::uint8_t* s = bytes_of(bytes);
    const std::int32_t length = length_of(bytes);
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    for (std::int32_t i = 0; i < length;) {
        // Most text is ASCII: eight bytes at a time while none has its high bit.
        if (length - i >= 8) {
            std::uint64_t word = 0;
            // memcpy allows a read from an unaligned position, and byte order is irrelevant
            // because the mask is the same for all eight bytes.
            std::memcpy(&word, s + i, sizeof word);
            if ((word & kHighBits) == 0) {
                i += 8;
                continue;
            }
        }
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        // Advances i past the character and sets c negative for malformed input, which includes
        // overlong forms and encoded surrogates.
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// Counts code points, not bytes or visible characters: "é" as one code point is two bytes and
// counts 1, but as e plus a combining accent it counts 2.
std::size_t count_scalars(std::string_view text) {
    const std::uint8_t* s = bytes_of(text);
    const std::int32_t length = length_of(text);
    std::size_t count = 0;
    for (std::int32_t i = 0; i < length; ++count) U8_FWD_1(s, i, length);
    return count;
}

std::string to_lower(std::string_view text) {
    return map_case(text, [](auto&&... args) { icu::CaseMap::utf8ToLower(args...); });
}

std::string to_upper(std::string_view text) {
    return map_case(text, [](auto&&... args) { icu::CaseMap::utf8ToUpper(args...); });
}

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0; }

std::string_view trim_white_space_start(std::string_view text) {
    const std::uint8_t* s = bytes_of(text);
    const std::int32_t length = length_of(text);
    std::int32_t i = 0;
    while (i < length) {
        // A separate cursor, so that i moves on only once the character is known to be white space
        // and the first other character stays in the result.
        std::int32_t next = i;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
        i = next;
    }
    return text.substr(static_cast<std::size_t>(i));
}

std::string_view trim_white_space_end(std::string_view text) {
    const std::uint8_t* s = bytes_of(text);
    std::int32_t end = length_of(text);
    while (end > 0) {
        std::int32_t prev = end;
        UChar32 c;
        // Steps prev back over a whole character, so the cut at end does not fall inside a
        // multi-byte sequence.
        U8_PREV(s, 0, prev, c);
        if (c < 0 || !is_white_space(static_cast<char32_t>(c))) break;
        end = prev;
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

// Returns a view into the caller's bytes, which must outlive it; text that is all white space
// gives an empty view.
std::string_view trim_white_space(std::string_view text) { return trim_white_space_end(trim_white_space_start(text)); }

std::u16string utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, and four give at most two when well
    // formed.
    out.reserve(text.size());
    const std::uint8_t* s = bytes_of(text);
    const std::int32_t length = length_of(text);
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT_OR_FFFD(s, i, length, c);
        if (U_IS_BMP(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Code points above U+FFFF need a surrogate pair: U+1F600 becomes D83D DE00.
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    const std::size_t length = text.size();
    for (std::size_t i = 0; i < length;) {
        char32_t c = text[i++];
        // Joins a lead with the trail right after it, so D83D DE00 gives U+1F600. The bounds test
        // makes a lead at the very end count as unpaired.
        if (U16_IS_LEAD(c) && i < length && U16_IS_TRAIL(text[i])) {
            c = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(c, text[i]));
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            // Replaces just the lone surrogate; the unit after it is still read on its own in the
            // next round.
            c = 0xFFFD;
        }
        append_utf8(out, static_cast<UChar32>(c));
    }
    return out;
}

}  // namespace vuro
