// The single-instance hand-off between two starts of one application id.
// The first start holds a lock file and listens on a local socket, both in
// a folder private to the user (0700, owned by the user, not a link) under
// $XDG_RUNTIME_DIR; without that folder there is no single instance. A
// later start sends one frame: the tag, the payload length (32-bit, little
// endian) and the payload, its arguments after the program path as UTF-8
// joined by single NUL bytes. The receiver refuses a frame with another tag
// or a payload above the bound, and drops a hand-off that carries a script
// URL (javascript:, data:) as an argument.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuro::xaml {

inline constexpr std::string_view handoff_tag{"VURO1\0\0\0", 8};
inline constexpr std::size_t handoff_header_size = 12;
inline constexpr std::uint32_t handoff_payload_limit = 1u << 20;

// The folder holding the lock and the socket; none without $XDG_RUNTIME_DIR.
std::optional<std::filesystem::path> instance_folder(const char* runtime_dir);

// Makes the folder 0700 when missing; refuses one that is a link, belongs to
// someone else or is open to others.
std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder);

// The file stem shared by the lock and the socket of an application id.
std::string instance_stem(std::string_view app_id);

// Arguments joined by NUL bytes (an empty argument keeps its place).
std::string join_arguments(const std::vector<std::string>& arguments);
std::vector<std::string> split_arguments(std::string_view payload);

// Tag, length and payload.
std::string encode_handoff(std::string_view payload);

enum class FrameStatus { Incomplete, Complete, Refused };

struct DecodedFrame {
    FrameStatus status = FrameStatus::Incomplete;
    std::string payload;  // complete frames only
};

// Reads a frame from the bytes received so far.
DecodedFrame decode_handoff(std::string_view received);

// Whether an argument is a URL whose scheme runs script (javascript:, data:).
bool is_script_url(std::string_view argument);

// The arguments of this process after the program path.
std::vector<std::string> own_arguments();

}  // namespace vuro::xaml
