// Character-level helpers shared by the address model: scalar decoding of
// UTF-8 (an ill-formed subpart reads as one U+FFFD, as vuro::count_scalars
// counts it), the letter-or-digit class of host labels, and case folding with
// an ASCII fast path so that ranking many library rows stays cheap.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/ascii.hpp"

namespace vuro::url {
class Url;
}

namespace pellix::detail {

struct Scalar {
    char32_t value;
    std::size_t length;  // bytes taken from the text
};

// The scalar starting at byte `at` (which must be inside the text).
Scalar scalar_at(std::string_view text, std::size_t at);

using vuro::is_ascii;
bool has_white_space(std::string_view text);
// The Alphabetic property, or general category Nd, Nl or No.
bool is_letter_or_digit(char32_t c);

// The full Unicode lowercase mapping of a text.
std::string unicode_lowercase(std::string_view text);
// Whether the Unicode lowercase mapping of `text` contains `needle`, which is
// already lowercase; no copy is made for ASCII text.
bool lowercase_contains(std::string_view text, std::string_view needle);
bool lowercase_starts_with(std::string_view text, std::string_view prefix);

// The rest of `candidate` after a prefix that matches `prefix` character by
// character under the full lowercase mapping of single characters.
std::optional<std::string_view> strip_prefix_ignore_case(std::string_view prefix, std::string_view candidate);

// A parsed URL's host text, or none when the host is null or empty.
std::optional<std::string_view> url_host(const vuro::url::Url& url);

// The text without everything through its first "://" and one leading "www.".
std::string_view strip_scheme_and_www(std::string_view text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace pellix::detail
