/*
 * Runs the library store against real temporary folders, in file mode and in memory mode. A test
 * builds a store from a memory flag and a data folder, takes the worker from get(), submits
 * closures to it and waits for each result. What reached the disk is judged from outside, by
 * reading file bytes or by opening another store on the same folder as a later session would.
 * Failed opens are checked through the log, fallback_error() and take_notice(), which hands its
 * notice out once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <thread>

#include "library/library_queries.hpp"
#include "library/library_store.hpp"
#include "vuro/base/log.hpp"
#include "vuro/testing/support.hpp"

namespace library_store_test {
namespace {

using namespace pellix;
using vuro::testing::ScopedEnv;
using vuro::testing::TempDir;

// Waits for the edit to finish, so a count, a file check or a flush that follows already sees the
// row. The address is captured by value because the closure is handed to the worker.
std::uint64_t add_bookmark(const LibraryWorker& worker, std::string url) {
    return worker
        .submit_edit<std::uint64_t>(false, [url](ModelContainer& c) { return library_add_bookmark(c, url, "t", 1); })
        .wait()
        .value();
}

std::size_t bookmark_count(const LibraryWorker& worker) {
    return worker
        .submit_read<std::size_t>(false,
                                  [](ModelContainer& c) -> DbResult<std::size_t> {
                                      auto all = library_bookmarks_by_position(c);
                                      // A failed read is passed on as an error, so it can't be
                                      // mistaken for an empty library with a count of 0.
                                      if (!all) return std::unexpected(all.error());
                                      return all->size();
                                  })
        .wait()
        .value();
}

// Binary mode keeps the bytes exact for comparison. A file that can't be opened yields an empty
// string, so callers can't tell a missing file from an empty one.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(LibraryStore, MemoryModeOnlyForExactlyOne) {
    TempDir dir;
    ScopedEnv env;
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"true", false}, {"0", false}, {"", false}};
    env.set("VURO_DATA_DIR", dir.path().string());
    for (const auto& [value, memory] : cases) {
        env.set("PELLIX_MEMORY_LIBRARY", value);
        EXPECT_EQ(LibraryStore::options_from_environment().memory, memory) << value;
    }
    // An unset variable is a case of its own beside the values above. The data folder variable
    // stays set, so the last check still finds it.
    env.unset("PELLIX_MEMORY_LIBRARY");
    EXPECT_FALSE(LibraryStore::options_from_environment().memory);
    EXPECT_EQ(LibraryStore::options_from_environment().data_folder, dir.path());
}

TEST(LibraryStore, FileLibraryCreatesItsFolderAndKeepsBookmarksAcrossRuns) {
    TempDir dir;
    // Two levels are missing here, so the store has to create the parent folder as well as its
    // own.
    const auto folder = dir.path() / "deep" / "er";
    {
        LibraryStore store({false, folder});
        add_bookmark(store.get(), "https://a.test/");
        EXPECT_FALSE(store.fallback_error());
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "library.db"));
    LibraryStore again({false, folder});
    EXPECT_EQ(bookmark_count(again.get()), 1u);
}

TEST(LibraryStore, MemoryModeWritesNothing) {
    TempDir dir;
    {
        // The folder exists and is writable, so a missing library.db can only come from the memory
        // flag.
        LibraryStore store({true, dir.path()});
        add_bookmark(store.get(), "https://a.test/");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "library.db"));
    LibraryStore again({true, dir.path()});
    EXPECT_EQ(bookmark_count(again.get()), 0u);
}

TEST(LibraryStore, UncreatableFolderFallsBackToMemoryWithOneErrorLine) {
    TempDir dir;
    // A plain file stands where a parent folder is needed, so creating "data" beneath it fails
    // whatever rights the test runs with.
    const auto blocker = dir.write("not-a-folder", "x");
    // The capture has to be in place before the store is built and used, or the error line would
    // be missed.
    vuro::LogCapture log;
    LibraryStore store({false, blocker / "data"});
    add_bookmark(store.get(), "https://a.test/");
    EXPECT_EQ(bookmark_count(store.get()), 1u);
    // The store was used twice above, yet one line is logged: the fallback is reported once, not
    // per use. The assertion also guards the access to the first record below.
    ASSERT_EQ(log.records().size(), 1u);
    const auto& line = log.records()[0];
    EXPECT_EQ(line.level, vuro::Level::Error);
    EXPECT_EQ(line.target, kLibraryLogTarget);
    EXPECT_TRUE(line.message.starts_with("the library could not open (Driver: creating ")) << line.message;
    EXPECT_TRUE(line.message.ends_with("); this session keeps it in memory")) << line.message;
    ASSERT_TRUE(store.fallback_error());
    EXPECT_TRUE(store.fallback_error()->starts_with("Driver: creating "));
}

// The process ends right after the flush without closing the library: the
// file alone must then hold every row, and the log nothing.
TEST(LibraryStore, FlushLeavesEveryRowInTheFileAndTheLogEmpty) {
    TempDir dir;
    TempDir copy;
    LibraryStore store({false, dir.path()});
    for (int i = 0; i < 60; ++i) add_bookmark(store.get(), "https://site" + std::to_string(i) + ".test/");
    store.flush();
    const auto log = dir.file("library.db-wal");
    // Either outcome counts as flushed: the log is gone, or it is still there with zero length.
    EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0) << file_bytes(log).size();
    // The file alone, as a backup or a sync takes it, opens with every row.
    std::filesystem::copy_file(dir.file("library.db"), copy.file("library.db"));
    LibraryStore backup({false, copy.path()});
    EXPECT_EQ(bookmark_count(backup.get()), 60u);
    EXPECT_FALSE(backup.take_notice());
    EXPECT_EQ(bookmark_count(store.get()), 60u) << "the library goes on after a flush";
}

// A library of a few pages, cut off halfway as a crash of the disk or a
// careless copy leaves it.
std::string truncated_library(const std::filesystem::path& scratch) {
    {
        LibraryStore store({false, scratch});
        for (int i = 0; i < 200; ++i) add_bookmark(store.get(), "https://site" + std::to_string(i) + ".test/page");
    }
    // The worker closes the database on its own thread; its log is folded
    // into the file and removed then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Reading the file before the log disappears could miss rows that are still only in the log,
    // so this polls until it is gone, for 20 seconds at most.
    while (std::filesystem::exists(scratch / "library.db-wal")) {
        if (std::chrono::steady_clock::now() > deadline) {
            // ADD_FAILURE records the failure without returning; the ASSERT macros return void and
            // wouldn't compile in a function that returns a string.
            ADD_FAILURE() << "the library was never closed";
            break;
        }
        std::this_thread::yield();
    }
    const std::string whole = file_bytes(scratch / "library.db");
    return whole.substr(0, whole.size() / 2);
}

TEST(LibraryStore, ADamagedFileIsMovedAsideOnceAndANewLibraryKeepsTheNextSessions) {
    TempDir scratch;
    // The two fixtures differ in where the damage shows: the garbage is wrong from its first byte,
    // while the truncated file starts as a real library and just ends too early.
    const struct {
        std::string_view name;
        std::string bytes;
    } damaged[] = {
        {"garbage", std::string(8192, '\x5a')},
        {"truncated", truncated_library(scratch.path())},
    };
    for (const auto& fixture : damaged) {
        SCOPED_TRACE(fixture.name);
        TempDir dir;
        dir.write("library.db", fixture.bytes);
        dir.write("library.db-wal", "stale log");
        {
            LibraryStore first({false, dir.path()});
            // The new library is used before the notice is read, so the checks cover a store that
            // has already replaced the damaged file.
            add_bookmark(first.get(), "https://kept.test/");
            EXPECT_FALSE(first.fallback_error());
            const auto notice = first.take_notice();
            // Both the notice and its path are dereferenced below, so the test has to stop here if
            // either is missing.
            ASSERT_TRUE(notice && notice->moved_to);
            EXPECT_FALSE(notice->memory_error);
            EXPECT_EQ(notice->moved_to->parent_path(), dir.path());
            EXPECT_EQ(file_bytes(*notice->moved_to), fixture.bytes) << "the damaged file is kept for the user";
            EXPECT_NE(file_bytes(dir.file("library.db-wal")), "stale log") << "the old log is not replayed";
            EXPECT_FALSE(first.take_notice()) << "the user is told once";
        }
        // The next sessions open the new library and keep what they add.
        for (std::size_t start = 1; start <= 2; ++start) {
            // The loop variable is also the expected count: the first pass finds the one kept
            // bookmark and adds another, so the second pass finds 2.
            LibraryStore next({false, dir.path()});
            EXPECT_EQ(bookmark_count(next.get()), start);
            EXPECT_FALSE(next.take_notice());
            add_bookmark(next.get(), "https://again" + std::to_string(start) + ".test/");
        }
    }
}

TEST(LibraryStore, AFileThatCannotBeOpenedForOtherReasonsIsLeftAsItWasAndTheUserIsTold) {
    TempDir dir;
    const auto blocker = dir.write("not-a-folder", "x");
    LibraryStore store({false, blocker / "data"});
    add_bookmark(store.get(), "https://a.test/");
    const auto notice = store.take_notice();
    ASSERT_TRUE(notice);
    // Nothing was moved aside, so the notice carries only the reason for keeping the library in
    // memory.
    EXPECT_FALSE(notice->moved_to);
    ASSERT_TRUE(notice->memory_error);
    EXPECT_TRUE(notice->memory_error->starts_with("Driver: creating ")) << *notice->memory_error;
    EXPECT_FALSE(store.take_notice());
    EXPECT_EQ(file_bytes(blocker), "x");
}

TEST(LibraryStore, AHealthyOrMemoryLibraryHasNothingToTell) {
    TempDir dir;
    LibraryStore file({false, dir.path()});
    (void)file.get();
    EXPECT_FALSE(file.take_notice());
    LibraryStore memory({true, dir.path()});
    (void)memory.get();
    EXPECT_FALSE(memory.take_notice());
}

TEST(LibraryStore, ConcurrentFirstUsersShareOneWorker) {
    TempDir dir;
    LibraryStore store({false, dir.path()});
    // The latch releases both threads together, so their calls to get() compete to be the first
    // use.
    std::latch start(2);
    const LibraryWorker* seen[2] = {};
    std::thread a([&] {
        start.arrive_and_wait();
        seen[0] = &store.get();
    });
    std::thread b([&] {
        start.arrive_and_wait();
        seen[1] = &store.get();
    });
    a.join();
    b.join();
    // Each thread wrote only its own slot, and the joins above make both writes visible here, so
    // the pointers need no lock.
    EXPECT_EQ(seen[0], seen[1]);
    add_bookmark(*seen[0], "https://a.test/");
    EXPECT_EQ(bookmark_count(*seen[1]), 1u);
}

}  // namespace
}  // namespace library_store_test
