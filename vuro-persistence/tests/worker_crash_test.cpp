// A writer killed at random points never leaves a damaged file, and every
// batch it was told was written is in the file. The writer is a forked child
// that writes batches through a database worker in a loop and reports each
// acknowledged batch over a pipe until it is killed with SIGKILL.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "library_fixture.hpp"
#include "vuro/persistence/database_worker.hpp"

namespace worker_crash_test {
namespace {

using namespace persist_test;

constexpr std::uint64_t kBatchRows = 8;
constexpr int kRounds = 200;

// Ids of round r, batch b: one range per round, so rounds never collide.
std::uint64_t first_id(std::uint64_t round, std::uint64_t batch) { return round * 1'000'000 + batch * kBatchRows + 1; }

// The child: writes batches forever, reporting each one after its write was answered.
[[noreturn]] void write_until_killed(const std::filesystem::path& db, std::uint64_t round, int fd) {
    auto worker = vp::DatabaseWorker::start({}, [db] { return open_library(db); });
    if (!worker) ::_exit(2);
    for (std::uint64_t batch = 0;; ++batch) {
        auto written = worker->submit_edit<void>(false, [round, batch](vp::ModelContainer& container) -> vp::DbStatus {
            auto history = vp::persist_container_model_store<HistoryEntry>(container);
            for (std::uint64_t i = 0; i < kBatchRows; ++i) {
                HistoryEntry entry = visit(first_id(round, batch) + i);
                entry.title = std::string(200, 'x');  // pages of log per batch, so kills land mid-write
                insert(history, std::move(entry));
            }
            return {};
        });
        if (!written.wait()) ::_exit(3);
        if (::write(fd, &batch, sizeof batch) != sizeof batch) ::_exit(4);
    }
}

struct Child {
    pid_t pid = -1;
    int acks = -1;  // read end
};

Child spawn_writer(const std::filesystem::path& db, int round) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::close(fds[0]);
        write_until_killed(db, static_cast<std::uint64_t>(round), fds[1]);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Reads one acknowledgement; none at the end of the pipe.
std::optional<std::uint64_t> read_ack(int fd) {
    std::uint64_t batch = 0;
    std::size_t got = 0;
    while (got < sizeof batch) {
        const ssize_t n = ::read(fd, reinterpret_cast<char*>(&batch) + got, sizeof batch - got);
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return batch;
}

TEST(WorkerCrash, KilledWritersLeaveIntactFilesWithEveryAcknowledgedBatch) {
    TempDir dir;
    const auto db = dir.path() / "library.db";
    std::mt19937 random(20261214);
    for (int round = 0; round < kRounds; ++round) {
        Child child = spawn_writer(db, round);
        const int wait_for = static_cast<int>(random() % 3);  // 0: kill while it opens
        std::vector<std::uint64_t> acknowledged;
        for (int i = 0; i < wait_for; ++i) {
            auto ack = read_ack(child.acks);
            if (!ack) break;
            acknowledged.push_back(*ack);
        }
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        while (auto ack = read_ack(child.acks)) acknowledged.push_back(*ack);
        ::close(child.acks);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << " status " << status;

        RawDb raw(db);
        ASSERT_EQ(raw.rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << "round " << round;
        for (std::uint64_t batch : acknowledged) {
            const std::uint64_t first = first_id(round, batch);
            const auto rows = raw.rows(
                fmt::format("SELECT count(*) FROM history WHERE id BETWEEN {} AND {}", first, first + kBatchRows - 1));
            ASSERT_EQ(rows, std::vector<std::string>{std::to_string(kBatchRows)})
                << "round " << round << " batch " << batch;
        }
    }
    auto reopened = open_library(db);
    ASSERT_TRUE(reopened) << reopened.error().display();
}

}  // namespace
}  // namespace worker_crash_test
