/*
 * Turns the map of entries into the preference file's text and back. Formatting escapes keys and
 * values, so no raw line feed, carriage return or "=" from the data reaches the output. Parsing
 * can therefore cut the text into lines, and each line at its first "=", before it unescapes the
 * two halves. UTF-8 entries come back unchanged from a round trip.
 */
#include "file_format.hpp"

#include "vuro/base/text.hpp"

namespace vuro::detail {

std::string prefs_file_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '=': out += "\\e"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string prefs_file_unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) break;
        switch (text[i]) {
            case 'e': out += '='; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: out += text[i];
        }
    }
    return out;
}

std::string prefs_file_format(const PrefsEntries& entries) {
    std::string out;
    for (const auto& [key, value] : entries) {
        out += prefs_file_escape(key);
        out += '=';
        out += prefs_file_escape(value);
        out += '\n';
    }
    return out;
}

PrefsParse prefs_file_parse(std::string_view text) {
    PrefsParse result;
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Only a line closed by a line feed loses its carriage return: "a=1\r" at the very end of
        // the text keeps it in the value. One that belongs to stored data was escaped and is not
        // touched here.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        // A stray or damaged line is passed over: the file is read as far as
        // its lines are good. A line feed is never part of a UTF-8 sequence,
        // so damage stays within its line.
        if (!utf8_is_valid(line)) {
            result.lines_not_utf8.push_back(number);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        // The cut comes before unescaping, so "a\eb=x" gives the key "a=b" and the value "x".
        result.entries.insert_or_assign(prefs_file_unescape(line.substr(0, eq)),
                                        prefs_file_unescape(line.substr(eq + 1)));
    }
    return result;
}

}  // namespace vuro::detail
