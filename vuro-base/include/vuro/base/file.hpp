// Replacing files so that a reader sees either the old file or the complete
// new one, never a partial write: the bytes go to a uniquely named temporary
// in the same folder, are flushed to disk, and the temporary is renamed over
// the target; the folder is flushed afterwards so the rename itself lasts.
// On a failure before the rename the temporary is removed and the target is
// untouched. Failures are answered as the system's error code; the caller
// words the message (`error.message()` is the system's text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace vuro {

// A file descriptor owned alone, closed on every path out.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports the result, which can carry a delayed write error.
    bool close();

private:
    int fd_ = -1;
};

// Writes every byte, through short writes and interruptions; false with
// errno set on a failure.
bool write_all(int fd, const void* data, std::size_t size);

// Flushes a folder, so that a name given or taken in it lasts. A file
// system that cannot flush a folder counts as done.
std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder);

// The new file gets mode 0666 less the process umask. The folder must exist.
// An error after the rename (flushing the folder) means the new content is in
// place but may not survive a power loss.
std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path,
                                                       std::span<const std::uint8_t> bytes);

// The whole content of a file.
std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path);

// Moves a damaged file out of the way of the next save, keeping it for the
// user: it is renamed in its folder to "<name>.unreadable-<16 hex digits>",
// a name no other file has, and never over an existing file. The move and a
// failure to move are both logged. Answers the new path.
std::expected<std::filesystem::path, std::error_code> move_aside(const std::filesystem::path& path);

// Keeps the file's bytes for the user under a name as `move_aside` gives,
// while the file stays in place until a write replaces it whole: a write
// that fails then leaves the file as it was. The kept name is a second link
// to the same file, so it takes no room on a full disk.
std::expected<std::filesystem::path, std::error_code> keep_aside(const std::filesystem::path& path);

// Creates the folder and its missing parents with mode 0700, whatever the
// umask, leaving folders that exist as they are. Fails when a component
// cannot be made or is not a folder.
std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& folder);

}  // namespace vuro
