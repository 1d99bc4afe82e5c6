// Text and buffer conversions at the boundary: UTF-8 in and out of the
// layer, UTF-16 (QString) only at Qt calls. Invalid input degrades to
// replacement characters, empty strings or a null stream; nothing here
// reports an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <QString>

class QBuffer;

namespace vuro::xaml::qt {

// NUL-terminated UTF-8 to QString; null and empty give the empty string;
// malformed bytes become U+FFFD.
QString shell_utf8_to_qstring(const char* text);

// QString to UTF-8, ending at the first U+0000; unpaired surrogates become U+FFFD.
std::string shell_qstring_to_utf8(const QString& text);

// Copies the text as UTF-8 into a caller's field of `capacity` bytes,
// NUL-terminated, never cutting a character in two.
void shell_copy_utf8_truncated(char* destination, std::size_t capacity, const QString& text);

// A readable in-memory stream holding a copy of the bytes, at position 0;
// null for null data or a length of 0.
std::unique_ptr<QBuffer> shell_bytes_to_stream(const void* data, std::uint32_t length);

}  // namespace vuro::xaml::qt
