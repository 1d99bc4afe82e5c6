// Texts crossing the flat boundary are C strings: one that holds a NUL byte
// cannot cross whole, so it crosses as the empty text.
#pragma once

#include <string>

namespace vuro::webview::detail {

inline std::string boundary_text(std::string text) {
    return text.find('\0') == std::string::npos ? std::move(text) : std::string();
}

}  // namespace vuro::webview::detail
