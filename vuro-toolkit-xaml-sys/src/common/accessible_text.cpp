/*
 * Filters text byte by byte for screen readers and splits a menu label before filtering each half.
 */
#include "common/accessible_text.hpp"

namespace vuro::xaml {

namespace {

// U+2066 to U+2069 in UTF-8: E2 81 A6 to E2 81 A9.
bool isolation_mark_at(std::string_view text, std::size_t at) {
    // The length test comes first, so a sequence cut off at the end of the text is kept rather
    // than read past.
    return at + 2 < text.size() && text[at] == '\xE2' && text[at + 1] == '\x81' &&
           static_cast<unsigned char>(text[at + 2]) >= 0xA6 && static_cast<unsigned char>(text[at + 2]) <= 0xA9;
}

}  // namespace

std::string accessible_text(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (isolation_mark_at(text, at)) {
            // Skips two bytes; the loop's own step skips the third.
            at += 2;
            continue;
        }
        kept += text[at];
    }
    return kept;
}

AccessibleLabel accessible_label(std::string_view text) {
    const std::size_t tab = text.find('\t');
    if (tab == std::string_view::npos) return {accessible_text(text), {}};
    // Later tabs stay in the shortcut.
    return {accessible_text(text.substr(0, tab)), accessible_text(text.substr(tab + 1))};
}

}  // namespace vuro::xaml
