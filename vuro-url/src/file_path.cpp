/*
 * Converts between absolute paths and file URLs: one direction escapes bytes and lets Url::parse
 * build the result, the other vets the URL's pathname and then percent-decodes it, both giving no
 * value for input they refuse.
 */
#include "vuro/url/file_path.hpp"

#include "chars.hpp"
#include "vuro/url/percent_encoding.hpp"

namespace vuro::url {

std::optional<Url> file_url_from_path(std::string_view absolute_path) {
    if (absolute_path.empty() || absolute_path[0] != '/') return std::nullopt;
    if (absolute_path.find('\0') != std::string_view::npos) return std::nullopt;
    std::string text = "file://";
    text.reserve(absolute_path.size() + 16);
    for (const char ch : absolute_path) {
        const auto c = static_cast<unsigned char>(ch);
        // "%" and "\" must survive parsing literally, and "|" would turn a
        // first segment like "C|" into a drive letter.
        if (detail::in_set(c, EncodeSet::path) || c == '%' || c == '\\' || c == '|') {
            detail::append_percent(text, c);
        } else {
            text.push_back(ch);
        }
    }
    return Url::parse(text);
}

std::optional<std::string> path_from_file_url(const Url& url) {
    if (url.scheme() != "file" || url.host_kind() != HostKind::empty) return std::nullopt;
    const std::string_view path = url.pathname();
    // Checked before decoding, since afterwards a decoded slash would look like a separator;
    // "%252F" passes and decodes to the literal text "%2F".
    for (std::size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] == '%' && path[i + 1] == '2' && (path[i + 2] == 'F' || path[i + 2] == 'f')) return std::nullopt;
    }
    std::string decoded = percent_decode(path);
    // A "%00" shows up as a NUL only after decoding.
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return decoded;
}

}  // namespace vuro::url
