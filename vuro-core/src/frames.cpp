/*
 * Remembers window frames in a text file in the data folder, one line per key with tab-separated
 * fields: escaped key, x, y, width, height, and 1 or 0 for maximised. frames_lookup returns the
 * first line that matches a key. frames_save reads the file again, drops the key's old lines,
 * appends the new one and replaces the file in a single atomic write. Lines that do not parse are
 * skipped by lookups but carried over by saves. frames_frame_visible does not touch the file; it
 * judges a frame against the screens it is given.
 */
#include "vuro/core/frames.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/spec/app_dirs.hpp"

namespace vuro {

namespace {

constexpr std::string_view kFramesLog = "vuro_core::frames";

// Missing and Unreadable both come with empty text, but Unreadable makes frames_save move the old
// file aside first.
enum class FileState { Missing, Read, Unreadable };

struct FileText {
    FileState state = FileState::Missing;
    std::string text;
};

FileText read_frames_file(const std::filesystem::path& path) {
    std::expected<std::string, std::error_code> read = read_file(path);
    if (!read) {
        if (read.error() == std::errc::no_such_file_or_directory) return {};
        return {FileState::Unreadable, {}};
    }
    // Invalid UTF-8 counts as unreadable, so a save sets the damaged file aside instead of mixing
    // its bytes into the new one.
    if (!utf8_is_valid(*read)) return {FileState::Unreadable, {}};
    return {FileState::Read, std::move(*read)};
}

// A last line without a newline still counts, and a closing newline adds no empty line: "a\r\nb"
// and "a\nb\n" both give a and b. A carriage return is removed only in front of a newline.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A finite number: a hand-edited "inf" or "nan" places no window.
std::optional<double> parse_number(std::string_view field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must fill the whole field, so "12px" is rejected because parsing stops before its
    // end. std::from_chars ignores the locale, so the decimal separator is a point everywhere.
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

void append_number(std::string& out, double value) {
    char buffer[32];
    // Without a format, std::to_chars writes the shortest text that reads back as the same double.
    // That takes at most 24 characters, so the buffer suffices; on an error nothing is appended.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

std::string unescape_key(std::string_view field) {
    std::string key;
    key.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (field[i] != '\\' || i + 1 == field.size()) {
            key += field[i];
            continue;
        }
        // The index moves past the escaped character, so an escaped backslash followed by t yields
        // a backslash and a t, not a tab.
        switch (field[++i]) {
            case 't': key += '\t'; break;
            case 'n': key += '\n'; break;
            case 'r': key += '\r'; break;
            case '\\': key += '\\'; break;
            default:
                key += '\\';
                key += field[i];
                break;  // not ours: kept as written
        }
    }
    return key;
}

// The smaller or larger of two values, ignoring a NaN in favour of the other.
double min_of(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double max_of(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

}  // namespace

// Empty when there is no data folder; reads then find no lines and saves do nothing.
std::optional<std::filesystem::path> frames_file() {
    std::optional<std::filesystem::path> folder = spec_data_dir();
    if (!folder) return std::nullopt;
    return *folder / kFramesFileName;
}

std::vector<std::string> frames_read_lines() {
    const std::optional<std::filesystem::path> path = frames_file();
    if (!path) return {};
    FileText file = read_frames_file(*path);
    return split_lines(file.text);
}

std::optional<std::pair<std::string, RememberedFrame>> frames_parse_line(std::string_view line) {
    std::string_view fields[6];
    // Five tabs are required. The sixth field ends at a further tab if there is one, and whatever
    // follows is ignored, so a line with extra fields still parses.
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos && i < 5) return std::nullopt;
        fields[i] = line.substr(0, tab);
        line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    const std::optional<double> x = parse_number(fields[1]);
    const std::optional<double> y = parse_number(fields[2]);
    const std::optional<double> width = parse_number(fields[3]);
    const std::optional<double> height = parse_number(fields[4]);
    // Width and height must be above zero, while x and y may be negative. A last field other than
    // "1" means not maximised.
    if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    return std::pair(unescape_key(fields[0]), RememberedFrame{*x, *y, *width, *height, fields[5] == "1"});
}

// Escapes tabs and line breaks, which would split the line, and the backslash itself, so that
// unescape_key restores the exact key.
std::string frames_escape_key(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out += c; break;
        }
    }
    return out;
}

// The key "main" at 10, 20.5 with size 800 by 600, maximised, becomes the fields main, 10, 20.5,
// 800, 600 and 1. No newline is added here.
std::string frames_format_line(std::string_view key, const RememberedFrame& frame) {
    std::string line = frames_escape_key(key);
    for (const double value : {frame.x, frame.y, frame.width, frame.height}) {
        line += '\t';
        append_number(line, value);
    }
    line += frame.maximised ? "\t1" : "\t0";
    return line;
}

// Compares unescaped keys and removes duplicates too. Lines that do not parse have no key to
// compare and stay.
void frames_drop_key(std::vector<std::string>& lines, std::string_view key) {
    std::erase_if(lines, [key](const std::string& line) {
        const auto parsed = frames_parse_line(line);
        return parsed && parsed->first == key;
    });
}

std::optional<RememberedFrame> frames_lookup(std::string_view key) {
    for (const std::string& line : frames_read_lines()) {
        auto parsed = frames_parse_line(line);
        if (parsed && parsed->first == key) return parsed->second;
    }
    return std::nullopt;
}

void frames_save(std::string_view key, const RememberedFrame& frame) {
    const std::optional<std::filesystem::path> path = frames_file();
    if (!path) return;
    FileText file = read_frames_file(*path);
    // A file we cannot read is kept for the user instead of being written over.
    if (file.state == FileState::Unreadable) (void)move_aside(*path);
    // Empty text from a missing or unreadable file gives no lines, so the new file starts with
    // this frame alone.
    std::vector<std::string> lines = split_lines(file.text);
    frames_drop_key(lines, key);

    std::string text;
    for (const std::string& line : lines) text.append(line).push_back('\n');
    text += frames_format_line(key, frame);
    text += '\n';

    // The folder may not exist before the first save. Failure here or in the write is not reported
    // to the caller.
    if (!create_private_dirs(path->parent_path())) return;
    if (auto written = write_file_atomic(*path, text); !written)
        log_debug(kFramesLog, "remembered window frame not saved: {}", written.error().message());
}

// At least 64 across and 32 down must lie on one single screen; parts on two screens are not added
// up. On a screen 1920 wide starting at 0, a frame 800 wide at x 1860 shows 60 and fails, while at
// x 1856 it shows 64 and passes if enough of its height is on the screen. With no screens known,
// the frame is accepted.
bool frames_frame_visible(const RememberedFrame& frame, std::span<const Rect> screens) {
    if (screens.empty()) return true;
    return std::ranges::any_of(screens, [&](const Rect& screen) {
        const double across = min_of(frame.x + frame.width, screen.x + screen.width) - max_of(frame.x, screen.x);
        const double down = min_of(frame.y + frame.height, screen.y + screen.height) - max_of(frame.y, screen.y);
        return across >= 64 && down >= 32;
    });
}

}  // namespace vuro
