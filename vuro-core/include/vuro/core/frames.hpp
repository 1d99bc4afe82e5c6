// Remembered window frames: the last position, size and maximised state of
// each window that has a frame key, kept across runs in "vuro-windows.txt"
// in the application's data folder. One line per key: key, x, y, width,
// height and "1"/"0" for maximised, separated by TAB, each line ended by LF.
//
// Invariants: a save replaces the file whole (`write_file_atomic`), so a
// reader sees the old file or the new one; lines that are not frame lines
// survive every save; a key holding TAB, LF, CR or a backslash is written
// escaped ("\t", "\n", "\r", "\\"), so no key can split or add a line; a
// file that exists but cannot be read as UTF-8 text is moved aside
// (`move_aside`) before a save writes over it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/core/geometry.hpp"

namespace vuro {

struct RememberedFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool maximised = false;
    friend bool operator==(const RememberedFrame&, const RememberedFrame&) = default;
};

inline constexpr std::string_view kFramesFileName = "vuro-windows.txt";

// "vuro-windows.txt" in the data folder; absent when there is no data folder.
std::optional<std::filesystem::path> frames_file();

// The file's lines without their endings (a CR before LF is dropped too); no
// lines when there is no data folder or the file is missing or not UTF-8.
std::vector<std::string> frames_read_lines();

// The key (unescaped) and frame of a frame line; nothing for any other line,
// nor for one whose numbers are not finite.
std::optional<std::pair<std::string, RememberedFrame>> frames_parse_line(std::string_view line);

// The frame line of the key, without its line feed; a frame of finite
// numbers reads back the same.
std::string frames_format_line(std::string_view key, const RememberedFrame& frame);

// The key as it is written in field 1.
std::string frames_escape_key(std::string_view key);

// Keeps, in order, every line that is not a frame line of exactly this key.
void frames_drop_key(std::vector<std::string>& lines, std::string_view key);

// The frame of the first frame line with this key, read from the file afresh.
std::optional<RememberedFrame> frames_lookup(std::string_view key);

// Rewrites the file with the key's line last. Failures are not reported to
// the caller; a failed write is logged at debug level.
void frames_save(std::string_view key, const RememberedFrame& frame);

// Whether a remembered frame may be placed where it was: always with no
// screens, else when some screen overlaps it by at least 64 across and 32 down.
bool frames_frame_visible(const RememberedFrame& frame, std::span<const Rect> screens);

}  // namespace vuro
