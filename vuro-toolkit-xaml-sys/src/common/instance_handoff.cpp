/*
 * Supplies the steps of the hand-off that need no socket: where its files live, whether the folder
 * is private, and how arguments become a frame and back. A sender's arguments pass through
 * join_arguments and encode_handoff; the receiver's bytes go through decode_handoff and then
 * split_arguments.
 */
#include "common/instance_handoff.hpp"

#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vuro/base/file.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/url/url.hpp"

namespace vuro::xaml {

std::optional<std::filesystem::path> instance_folder(const char* runtime_dir) {
    // An empty or relative path is refused too, since it would depend on the working directory.
    if (runtime_dir == nullptr || runtime_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(runtime_dir) / "vuro";
}

std::expected<void, std::string> ensure_private_folder(const std::filesystem::path& folder) {
    if (auto made = vuro::create_private_dirs(folder); !made)
        return std::unexpected(fmt::format("cannot create {}: {}", folder.string(), made.error().message()));
    struct stat info {};
    // lstat does not follow a link at the folder itself, so a link fails the directory check
    // below. The checks come after creation because the folder may have existed already with
    // another owner or mode.
    if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(fmt::format("cannot read {}", folder.string()));
    if (!S_ISDIR(info.st_mode)) return std::unexpected(fmt::format("{} is not a folder", folder.string()));
    if (info.st_uid != ::getuid()) return std::unexpected(fmt::format("{} belongs to another user", folder.string()));
    // The mask keeps the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is
    // refused.
    if ((info.st_mode & 077) != 0) return std::unexpected(fmt::format("{} is open to other users", folder.string()));
    return {};
}

std::string instance_stem(std::string_view app_id) {
    // A hash keeps any id a short, plain file name.
    return fmt::format("instance-{:016x}", vuro::fnv1a64(app_id));
}

std::string join_arguments(const std::vector<std::string>& arguments) {
    std::string joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) joined.push_back('\0');
        joined += arguments[i];
    }
    return joined;
}

std::vector<std::string> split_arguments(std::string_view payload) {
    std::vector<std::string> arguments;
    // Without this, an empty payload would come back as one empty argument.
    if (payload.empty()) return arguments;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = payload.find('\0', start);
        // For the last piece end is npos, and substr cuts the oversized count down to what
        // remains.
        arguments.emplace_back(payload.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::string encode_handoff(std::string_view payload) {
    std::string frame(handoff_tag);
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Lowest byte first: a length of 300 (0x12C) is written as 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) frame.push_back(static_cast<char>((length >> shift) & 0xFF));
    frame += payload;
    return frame;
}

DecodedFrame decode_handoff(std::string_view received) {
    // Only the tag bytes received so far are compared, so a wrong start is refused at once while a
    // partial right one stays Incomplete.
    const std::size_t tag_seen = std::min(received.size(), handoff_tag.size());
    if (received.substr(0, tag_seen) != handoff_tag.substr(0, tag_seen)) return {FrameStatus::Refused, {}};
    if (received.size() < handoff_header_size) return {};
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(static_cast<unsigned char>(received[handoff_tag.size() + i])) << (8 * i);
    // Checked before waiting for the payload, so an excessive length is refused as soon as the
    // header is in.
    if (length > handoff_payload_limit) return {FrameStatus::Refused, {}};
    const std::size_t total = handoff_header_size + length;
    if (received.size() < total) return {};
    // A connection carries exactly one frame: for a 5-byte payload the total is 17, so 16 bytes
    // are Incomplete and 18 are Refused.
    if (received.size() > total) return {FrameStatus::Refused, {}};
    return {FrameStatus::Complete, std::string(received.substr(handoff_header_size))};
}

bool is_script_url(std::string_view argument) {
    auto url = vuro::url::Url::parse(argument);
    if (!url) return false;
    return url->scheme() == "javascript" || url->scheme() == "data";
}

std::vector<std::string> own_arguments() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string command_line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // "prog", NUL, "a", NUL splits into "prog", "a" and ""; dropping the last and the first piece
    // leaves "a". An unreadable file gives no arguments.
    std::vector<std::string> arguments = split_arguments(command_line);
    // The line ends with a NUL, which leaves one empty piece behind the last argument.
    if (!arguments.empty() && command_line.ends_with('\0')) arguments.pop_back();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

}  // namespace vuro::xaml
