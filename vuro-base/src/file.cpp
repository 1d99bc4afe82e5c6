#include "vuro/base/file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"

namespace vuro {

namespace {

constexpr std::string_view kLogTarget = "vuro_base::file";

std::unexpected<std::error_code> last_error() {
    return std::unexpected(std::error_code(errno, std::system_category()));
}

std::uint64_t random_word() {
    std::uint64_t word = 0;
    if (::getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word)) return word;
    // Without the random source a counter still keeps names of this process apart;
    // O_EXCL keeps them apart from everyone else's.
    static std::atomic<std::uint64_t> counter{0};
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (now * 0x9E3779B97F4A7C15ull) ^ (counter.fetch_add(1) << 32) ^ static_cast<std::uint64_t>(::getpid());
}

struct Temporary {
    std::filesystem::path path;
    int fd = -1;
};

// Tries names for a temporary beside the target until `claim` takes one
// that nobody else has.
template <class Claim>
std::expected<std::filesystem::path, std::error_code> claim_temporary_name(const std::filesystem::path& folder,
                                                                           const std::string& name, Claim claim) {
    // Leave room for the suffix within the usual 255-byte name limit.
    const std::string stem = name.substr(0, 200);
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::filesystem::path candidate = folder / fmt::format(".{}.{:016x}.tmp", stem, random_word());
        if (claim(candidate)) return candidate;
        if (errno != EEXIST) return last_error();
    }
    return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::expected<Temporary, std::error_code> create_temporary(const std::filesystem::path& folder,
                                                           const std::string& name) {
    int fd = -1;
    auto path = claim_temporary_name(folder, name, [&](const std::filesystem::path& candidate) {
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    if (!path) return propagate_error(path);
    return Temporary{std::move(*path), fd};
}

// Gives the unnamed file a temporary name beside the target, through its
// entry in /proc (linking a descriptor directly needs a privilege).
std::expected<std::filesystem::path, std::error_code> name_unnamed(const std::filesystem::path& folder,
                                                                   const std::string& name, int fd) {
    const std::string source = fmt::format("/proc/self/fd/{}", fd);
    return claim_temporary_name(folder, name, [&](const std::filesystem::path& candidate) {
        return ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Fd::~Fd() {
    if (fd_ >= 0) ::close(fd_);
}

bool Fd::close() { return ::close(std::exchange(fd_, -1)) == 0; }

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return last_error();
    // Some file systems cannot flush a folder; the rename has happened either way.
    if (::fsync(dir.get()) != 0 && errno != EINVAL) return last_error();
    return {};
}

std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path,
                                                       std::span<const std::uint8_t> bytes) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::unexpected(std::make_error_code(std::errc::is_a_directory));
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";

    // The bytes go into a file without a name, which gets one only to be
    // renamed over the target: a process ended while it writes (a
    // shutdown's SIGKILL) leaves no temporary behind. A file system without
    // unnamed files, or a system without /proc, gets a named one throughout.
    Fd unnamed(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (unnamed.get() < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return last_error();
    if (unnamed.get() >= 0) {
        if (!write_all(unnamed.get(), bytes.data(), bytes.size())) return last_error();
        if (::fsync(unnamed.get()) != 0) return last_error();
        auto named = name_unnamed(folder, name, unnamed.get());
        if (named || named.error() != std::errc::no_such_file_or_directory) {
            if (!named) return propagate_error(named);
            if (!unnamed.close() || ::rename(named->c_str(), path.c_str()) != 0) {
                const std::error_code error(errno, std::system_category());
                ::unlink(named->c_str());
                return std::unexpected(error);
            }
            return sync_folder(folder);
        }
    }

    auto temporary = create_temporary(folder, name);
    if (!temporary) return propagate_error(temporary);
    Fd fd(temporary->fd);
    const auto fail = [&]() -> std::unexpected<std::error_code> {
        const std::error_code error(errno, std::system_category());
        ::unlink(temporary->path.c_str());
        return std::unexpected(error);
    };
    if (!write_all(fd.get(), bytes.data(), bytes.size())) return fail();
    if (::fsync(fd.get()) != 0) return fail();
    if (!fd.close()) return fail();
    if (::rename(temporary->path.c_str(), path.c_str()) != 0) return fail();
    return sync_folder(folder);
}

std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    return write_file_atomic(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return last_error();
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

namespace {

// Renames without replacing an existing file. Where the file system cannot
// refuse to replace, a random name not present a moment ago is as good.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::access(to.c_str(), F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// Puts the file under a name beside it that no other file has, by `place`
// (which must refuse an existing name with EEXIST), logging the outcome.
template <class Place>
std::expected<std::filesystem::path, std::error_code> set_aside(const std::filesystem::path& path, Place place,
                                                                std::string_view verb, std::string_view to) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::filesystem::path aside = path;
        aside += fmt::format(".unreadable-{:016x}", random_word());
        if (place(path, aside) == 0) {
            log_warn(kLogTarget, "unreadable file {} {} {} {}", path.string(), verb, to, aside.string());
            return aside;
        }
        if (errno != EEXIST) break;
    }
    const std::error_code error =
        errno == EEXIST ? std::make_error_code(std::errc::file_exists) : std::error_code(errno, std::system_category());
    log_warn(kLogTarget, "unreadable file {} could not be {}: {}", path.string(), verb, error.message());
    return std::unexpected(error);
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> move_aside(const std::filesystem::path& path) {
    return set_aside(path, rename_no_replace, "moved aside", "to");
}

std::expected<std::filesystem::path, std::error_code> keep_aside(const std::filesystem::path& path) {
    return set_aside(
        path,
        [](const std::filesystem::path& from, const std::filesystem::path& to) {
            return ::link(from.c_str(), to.c_str());
        },
        "kept aside", "as");
}

std::expected<void, std::error_code> create_private_dirs(const std::filesystem::path& folder) {
    if (folder.empty()) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    std::filesystem::path built;
    for (const std::filesystem::path& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0) {
            // mkdir applies the umask; a private folder is 0700 whatever it is.
            if (::chmod(built.c_str(), 0700) != 0) return last_error();
            continue;
        }
        if (errno != EEXIST) return last_error();
        struct stat info {};
        if (::stat(built.c_str(), &info) != 0) return last_error();
        if (!S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
    }
    return {};
}

}  // namespace vuro
