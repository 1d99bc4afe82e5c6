#include "download_move.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

namespace vuro::webview::qt {

namespace fs = std::filesystem;

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// A slow disk takes a chunk in a moment, so a stop waits no longer than that.
constexpr std::size_t kCopyChunkBytes = std::size_t{1} << 20;

// Where the copies' threads hand their ends to the user-interface thread:
// an object of the application's, forgotten under the lock once it goes,
// so that a copy ending after the application tells no one.
struct CopyEnds {
    std::mutex lock;
    QObject* receiver = nullptr;
};

CopyEnds& copy_ends() {
    static auto* ends = new CopyEnds();  // lives as long as the detached copies
    return *ends;
}

void ready_copy_ends() {
    CopyEnds& ends = copy_ends();
    const std::lock_guard held(ends.lock);
    if (ends.receiver != nullptr || QCoreApplication::instance() == nullptr) return;
    ends.receiver = new QObject(QCoreApplication::instance());
    QObject::connect(ends.receiver, &QObject::destroyed, [] {
        const std::lock_guard gone(copy_ends().lock);
        copy_ends().receiver = nullptr;
    });
}

void hand_end(OnceFn<void(std::error_code)> done, std::error_code outcome) {
    CopyEnds& ends = copy_ends();
    const std::lock_guard held(ends.lock);
    if (ends.receiver == nullptr) return;
    auto shared = std::make_shared<OnceFn<void(std::error_code)>>(std::move(done));
    QMetaObject::invokeMethod(
        ends.receiver, [shared, outcome] { (*shared)(outcome); }, Qt::QueuedConnection);
}

struct CopyJob {
    fs::path from;
    Fd partial_fd;
    fs::path partial;
    fs::path to;
    OnceFn<void(std::error_code)> done;
};

std::error_code copy_and_name(const fs::path& from, Fd partial_fd, const fs::path& partial, const fs::path& to,
                              const std::atomic<bool>& stop) {
    if (!partial_fd) {
        auto made = create_partial_file(partial);
        if (!made) return made.error();
        partial_fd = std::move(*made);
    }
    if (const std::error_code error = copy_durably(from, partial_fd.get(), stop)) return error;
    if (::close(partial_fd.release()) != 0) return last_error();
    if (stop.load()) return std::make_error_code(std::errc::operation_canceled);
    if (const std::error_code error = rename_no_replace(partial, to)) return error;
    // The copy is whole and named either way; a folder that cannot be
    // flushed is no failure of it.
    (void)sync_folder(to.parent_path());
    return {};
}

}  // namespace

std::error_code rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // A file system that cannot refuse to replace: a second name, then the first one gone.
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    ::unlink(from.c_str());
    return {};
}

std::expected<Fd, std::error_code> create_partial_file(const fs::path& path) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), kFlags, 0666);
    if (fd < 0) return std::unexpected(last_error());
    return Fd(fd);
}

std::error_code copy_durably(const fs::path& from, int to, const std::atomic<bool>& stop) {
    const Fd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source) return last_error();
    (void)::posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> chunk(kCopyChunkBytes);
    while (true) {
        if (stop.load()) return std::make_error_code(std::errc::operation_canceled);
        const ssize_t got = ::read(source.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (got == 0) break;
        if (!write_all(to, chunk.data(), static_cast<std::size_t>(got))) return last_error();
    }
    if (::fsync(to) != 0) return last_error();
    return {};
}

std::shared_ptr<CopyMove> start_copy_move(fs::path from, Fd partial_fd, fs::path partial, fs::path to,
                                          OnceFn<void(std::error_code)> done) {
    ready_copy_ends();
    auto move = std::make_shared<CopyMove>();
    auto job = std::make_shared<CopyJob>(
        CopyJob{std::move(from), std::move(partial_fd), std::move(partial), std::move(to), std::move(done)});
    try {
        std::thread([move, job] {
            const std::error_code outcome =
                copy_and_name(job->from, std::move(job->partial_fd), job->partial, job->to, move->stop);
            hand_end(std::move(job->done), outcome);
        }).detach();
    } catch (const std::system_error& error) {
        hand_end(std::move(job->done), error.code());
    }
    return move;
}

}  // namespace vuro::webview::qt
