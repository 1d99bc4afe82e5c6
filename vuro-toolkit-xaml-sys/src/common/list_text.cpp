#include "common/list_text.hpp"

#include <algorithm>
#include <cstring>

namespace vuro::xaml {

namespace {

// Sized once: the menu texts are split line by line at every change of the
// bar, and growing each line's fields one at a time allocated five times.
std::vector<std::string_view> split_on(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    pieces.reserve(static_cast<std::size_t>(std::ranges::count(text, separator)) + 1);
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

bool is_continuation_byte(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

std::string_view list_text(const char* text) { return text == nullptr ? std::string_view{} : std::string_view{text}; }

std::vector<std::string_view> split_lines(std::string_view text) { return split_on(text, '\n'); }

std::vector<std::string_view> split_lines_dropping_empty_text(std::string_view text) {
    if (text.empty()) return {};
    return split_on(text, '\n');
}

std::vector<std::string_view> split_values(const char* text, char separator) {
    if (text == nullptr || *text == '\0') return {};
    return split_on(text, separator);
}

std::vector<std::string_view> split_fields(std::string_view line) { return split_on(line, '\t'); }

void copy_utf8_truncated(char* destination, std::size_t capacity, std::string_view utf8) {
    if (destination == nullptr || capacity == 0) return;
    std::size_t length = utf8.size() < capacity - 1 ? utf8.size() : capacity - 1;
    // Move the cut left while the first byte it would drop continues a character.
    while (length < utf8.size() && length > 0 && is_continuation_byte(static_cast<unsigned char>(utf8[length])))
        --length;
    std::memcpy(destination, utf8.data(), length);
    destination[length] = '\0';
}

}  // namespace vuro::xaml
