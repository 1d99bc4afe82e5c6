// List texts at the boundary: several values travel as one UTF-8 text of
// lines separated by a line feed, fields within a line separated by a tab.
// A carriage return is not special. A null pointer is the empty text. The
// views returned point into the text given.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace vuro::xaml {

// The separator of lists whose values may hold line feeds (U+001F).
inline constexpr char unit_separator = '\x1F';

// Null counts as the empty text.
std::string_view list_text(const char* text);

// The piece after the last line feed is always a line: "a\n" gives "a" and
// "", the empty text gives one empty line.
std::vector<std::string_view> split_lines(std::string_view text);

// The same, except that the empty text gives no line at all.
std::vector<std::string_view> split_lines_dropping_empty_text(std::string_view text);

// Empty fields are kept: "x\t\ty" gives "x", "", "y".
std::vector<std::string_view> split_fields(std::string_view line);

// Copies UTF-8 into a caller's field of `capacity` bytes, always
// NUL-terminated, storing at most capacity - 1 bytes and never cutting a
// character in two. A capacity of 0 writes nothing.
void copy_utf8_truncated(char* destination, std::size_t capacity, std::string_view utf8);

}  // namespace vuro::xaml
