// Unicode text helpers over UTF-8 std::string (UTF-16 only for toolkit calls).
// Ill-formed UTF-8 is read the lossy way everywhere: each maximal subpart of
// an ill-formed sequence counts as one U+FFFD, so repair, counting and the
// UTF-16 conversion agree on what the text holds. Case mapping is the full,
// language-neutral mapping (so "ß" upper-cases to "SS", and a capital sigma
// at the end of a word lower-cases to "ς").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vuro {

// The text with every maximal ill-formed subpart replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool utf8_is_valid(std::string_view bytes);

// Number of Unicode scalar values (an ill-formed subpart counts as one).
std::size_t count_scalars(std::string_view text);

std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// The text without White_Space at both ends, at the start, at the end.
std::string_view trim_white_space(std::string_view text);
std::string_view trim_white_space_start(std::string_view text);
std::string_view trim_white_space_end(std::string_view text);

std::u16string utf8_to_utf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace vuro
