/*
 * Feeds request bodies as byte streams from memory, from a file or from several readers in a row.
 * A read returns the number of bytes copied, 0 at the end, or an error, and read_to_end and
 * BodyChain both build on that rule.
 */
#include "vuro/http/body.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vuro::http {

namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

}  // namespace

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

SharedBytes shared_bytes(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// Gathers the whole stream in memory with no size limit; an error discards what was read so far.
// An interrupted read is tried again.
std::expected<Bytes, std::error_code> read_to_end(BodyReader& reader) {
    Bytes all;
    std::uint8_t buffer[16384];
    for (;;) {
        auto n = reader.read(buffer);
        if (!n) {
            if (n.error() == std::errc::interrupted) continue;
            return std::unexpected(n.error());
        }
        if (*n == 0) return all;
        all.insert(all.end(), buffer, buffer + *n);
    }
}

std::expected<std::size_t, std::error_code> MemoryReader::read(std::span<std::uint8_t> buffer) {
    std::size_t n = std::min(buffer.size(), bytes_.size() - position_);
    // An empty body may have a null data pointer, which memcpy must not get even for 0 bytes.
    if (n > 0) std::memcpy(buffer.data(), bytes_.data() + position_, n);
    position_ += n;
    return n;
}

std::expected<std::unique_ptr<FileReader>, std::error_code> FileReader::open(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_error());
    struct stat info {};
    // The error is worked out before the close, which may change errno. After a failed fstat the
    // zeroed info does not look like a folder, so errno is used.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A folder opens for reading here but has no bytes to send.
        std::error_code error = S_ISDIR(info.st_mode) ? std::make_error_code(std::errc::is_a_directory) : last_error();
        ::close(fd);
        return std::unexpected(error);
    }
    return std::unique_ptr<FileReader>(new FileReader(fd, static_cast<std::uint64_t>(info.st_size)));
}

FileReader::~FileReader() { ::close(fd_); }

std::expected<std::size_t, std::error_code> FileReader::read(std::span<std::uint8_t> buffer) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n < 0) return std::unexpected(last_error());
    return static_cast<std::size_t>(n);
}

std::expected<std::size_t, std::error_code> BodyChain::read(std::span<std::uint8_t> buffer) {
    if (buffer.empty()) return std::size_t{0};  // would look like an exhausted reader
    while (!readers_.empty()) {
        auto n = readers_.front()->read(buffer);
        // On an error the reader stays at the front, so a retry goes on with the same one.
        if (!n) return n;
        if (*n > 0) return n;
        readers_.pop_front();
    }
    return std::size_t{0};
}

std::unique_ptr<BodyReader> BodyReaderSlot::take() {
    std::lock_guard guard(lock_);
    // Moves the reader out, so it can be taken once; a later call gets null.
    return std::move(reader_);
}

}  // namespace vuro::http
