/*
 * Decides from the text alone, without touching the file system, whether a relative name has no
 * way of stepping up or starting at the root. Empty names, NUL bytes, backslashes and
 * percent-encoded separators are refused too.
 */
#include "vuro/base/confined_name.hpp"

#include <string>

#include "vuro/base/ascii.hpp"

namespace vuro {
namespace {

bool has_encoded_separator(std::string_view name) {
    // Lowering first lets one search match both "%2F" and "%2f".
    const std::string lower = ascii_lower(name);
    return lower.find("%2f") != std::string::npos || lower.find("%5c") != std::string::npos;
}

bool has_parent_component(std::string_view name) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view component =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        // Compares whole components, so "a/../b" is caught but "a..b" passes.
        if (component == "..") return true;
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
}

}  // namespace

bool is_confined_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    return !has_encoded_separator(name) && !has_parent_component(name);
}

}  // namespace vuro
