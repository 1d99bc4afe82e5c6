// The text form of the preference file: one "key=value" line per entry, in
// key byte order, each line ending with a line feed. Escaping makes the first
// unescaped "=" of a line the separator.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::detail {

using PrefsEntries = std::map<std::string, std::string, std::less<>>;

std::string prefs_file_escape(std::string_view text);
// A backslash before any other character gives that character; one that
// ends the text is dropped.
std::string prefs_file_unescape(std::string_view text);

std::string prefs_file_format(const PrefsEntries& entries);

// The entries of a file's text. CR LF line ends are accepted; empty lines,
// lines without "=" and lines that are not UTF-8 are passed over (the last
// named by number, from 1); a later line for a key replaces an earlier one.
struct PrefsParse {
    PrefsEntries entries;
    std::vector<std::size_t> lines_not_utf8;
};
PrefsParse prefs_file_parse(std::string_view text);

}  // namespace vuro::detail
