/*
 * Checks the file helpers against a real file system: whole-file replacement, setting damaged
 * files aside, and making private folders. The fixtures work in a temporary folder of their own,
 * so a test can list the folder and notice leftovers. Failures are forced with real obstacles,
 * such as a folder in the target's place, a missing parent or a file size limit that kills the
 * writer. The helpers report failure through their result, and the tests compare its error code
 * with the standard ones.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/testing/support.hpp"

namespace file_test {
namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
protected:
    // Sorted, because directory iteration has no fixed order; comparing the whole list also
    // exposes a stray temporary file.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    vuro::testing::TempDir temp_;
    // Initialised from temp_, so it must stay declared after it: members are built in declaration
    // order.
    fs::path dir_ = temp_.path();
};

TEST_F(AtomicWrite, CreatesAndReplacesLeavingOnlyTheTarget) {
    const fs::path target = dir_ / "state.json";
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view("first version, longer")));
    EXPECT_EQ(vuro::read_file(target).value(), "first version, longer");
    // Shorter than the first text, so bytes left over from an overwrite in place would show up.
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view("second")));
    EXPECT_EQ(vuro::read_file(target).value(), "second");
    // Empty content must still replace the file, leaving it with no bytes.
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view()));
    EXPECT_EQ(vuro::read_file(target).value(), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"state.json"});
}

TEST_F(AtomicWrite, FailureLeavesTargetAndNoTemporary) {
    // The target is a folder: the rename fails after the temporary was written.
    const fs::path folder_target = dir_ / "engine.dat";
    fs::create_directory(folder_target);
    fs::path inside = folder_target / "keep";
    // The file inside makes the folder non-empty, and reading it back later shows that the failed
    // write did not touch the contents.
    ASSERT_TRUE(vuro::write_file_atomic(inside, std::string_view("kept")));
    auto result = vuro::write_file_atomic(folder_target, std::string_view("new bytes"));
    ASSERT_FALSE(result);
    // Either code is a fair answer to renaming a file over a folder that is not empty.
    EXPECT_TRUE(result.error() == std::errc::is_a_directory || result.error() == std::errc::directory_not_empty)
        << result.error().message();
    EXPECT_TRUE(fs::is_directory(folder_target));
    EXPECT_EQ(vuro::read_file(inside).value(), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"engine.dat"});

    // A missing folder, and a path that names no file.
    auto missing = vuro::write_file_atomic(dir_ / "absent" / "x", std::string_view("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    // Joining an empty name leaves a path that ends in a separator and has no file name.
    EXPECT_FALSE(vuro::write_file_atomic(dir_ / "", std::string_view("x")));
    EXPECT_EQ(entries(), std::vector<std::string>{"engine.dat"});
}

TEST_F(AtomicWrite, AProcessEndedWhileItWritesLeavesTheOldFileAlone) {
    // The file size limit's signal ends the writer in the middle of its
    // bytes, as a shutdown's SIGKILL can: the old file stays, and no
    // temporary is left beside it.
    const fs::path target = dir_ / "preferences.store";
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view("old")));
    // One MiB against a limit of 4096 bytes, so the writer is stopped long before it is done.
    const std::string bytes(1 << 20, 'x');
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const rlimit size_limit{4096, 4096};
        // The signal's default action would dump core; a limit of zero keeps a core file from
        // being written.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::signal(SIGXFSZ, SIG_DFL);
        ::setrlimit(RLIMIT_FSIZE, &size_limit);
        (void)vuro::write_file_atomic(target, std::string_view(bytes));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // A child that got through the write would leave by _exit(0) and fail here, so the checks
    // below cannot pass without an interrupted write.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(vuro::read_file(target).value(), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"preferences.store"});
}

TEST_F(AtomicWrite, ConcurrentWritersNeverShareATemporary) {
    const fs::path target = dir_ / "list.txt";
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            // Each thread writes one repeated letter, from "a" to "d", which makes a mixture of
            // two writers' bytes visible.
            const std::string content(4096, static_cast<char>('a' + t));
            for (int i = 0; i < 25; ++i) EXPECT_TRUE(vuro::write_file_atomic(target, std::string_view(content)));
        });
    }
    for (auto& w : writers) w.join();
    // Which writer comes last is left open, so the first letter decides what the rest must be.
    const std::string final_text = vuro::read_file(target).value();
    ASSERT_EQ(final_text.size(), 4096u);
    EXPECT_EQ(final_text, std::string(4096, final_text[0]));  // one writer's whole content
    EXPECT_EQ(entries(), std::vector<std::string>{"list.txt"});
}

TEST(ReadFile, MissingFileIsAnError) {
    auto r = vuro::read_file("/nonexistent-vuro-folder/file");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace file_test

namespace file_test {
namespace {

class MoveAside : public ::testing::Test {
protected:
    vuro::testing::TempDir temp_;
};

// Damages the same file name twice, since a second copy under a fixed name would overwrite the
// first.
TEST_F(MoveAside, KeepsEveryDamagedCopyUnderItsOwnNameAndLogsIt) {
    const fs::path target = temp_.file("jar.txt");
    std::vector<fs::path> asides;
    // Must exist before the calls whose messages it is asked about.
    vuro::LogCapture log;
    for (const char* content : {"first damage", "second damage"}) {
        temp_.write("jar.txt", content);
        auto aside = vuro::move_aside(target);
        ASSERT_TRUE(aside) << aside.error().message();
        EXPECT_EQ(aside->parent_path(), target.parent_path());
        EXPECT_TRUE(aside->filename().string().starts_with("jar.txt.unreadable-")) << *aside;
        // The original name is free again, which lets the next round write a new file there.
        EXPECT_FALSE(fs::exists(target));
        asides.push_back(*aside);
    }
    // Stops here if the names are equal, as the reads below would then look at one file twice.
    ASSERT_NE(asides[0], asides[1]);
    EXPECT_EQ(vuro::read_file(asides[0]).value(), "first damage");
    EXPECT_EQ(vuro::read_file(asides[1]).value(), "second damage");
    EXPECT_TRUE(log.contains("moved aside"));
}

TEST_F(MoveAside, AMissingFileIsAnErrorAndLogged) {
    vuro::LogCapture log;
    auto aside = vuro::move_aside(temp_.file("absent"));
    ASSERT_FALSE(aside);
    EXPECT_EQ(aside.error(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(log.contains("could not be moved aside"));
}

// Unlike moving aside, this leaves the damaged file readable under its own name, with a second
// name beside it.
TEST_F(MoveAside, KeepingAsideLeavesTheFileInPlaceUntilAWriteReplacesIt) {
    const fs::path target = temp_.file("preferences.store");
    temp_.write("preferences.store", "damaged");
    vuro::LogCapture log;
    auto kept = vuro::keep_aside(target);
    ASSERT_TRUE(kept) << kept.error().message();
    EXPECT_TRUE(kept->filename().string().starts_with("preferences.store.unreadable-")) << *kept;
    EXPECT_EQ(vuro::read_file(target).value(), "damaged");
    EXPECT_TRUE(log.contains("kept aside"));
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view("mended")));
    // Read again after the replacement: the copy must keep the old bytes although the target now
    // holds new ones.
    EXPECT_EQ(vuro::read_file(*kept).value(), "damaged");

    EXPECT_EQ(vuro::keep_aside(temp_.file("absent")).error(), std::errc::no_such_file_or_directory);
}

class PrivateDirs : public ::testing::Test {
protected:
    static unsigned mode(const fs::path& p) {
        struct stat info {};
        EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
        // Masks off the file type bits, leaving the permissions for owner, group and others.
        return info.st_mode & 0777;
    }
    vuro::testing::TempDir temp_;
};

TEST_F(PrivateDirs, MakesMissingFoldersOwnerOnlyWhateverTheUmask) {
    // With a umask of 0 nothing is stripped from the requested mode, so 0700 has to come from the
    // function itself. The umask belongs to the whole process and is put back before the
    // assertions, which may leave the test early.
    const mode_t old = ::umask(0);
    const fs::path deep = temp_.path() / "a" / "b" / "c";
    auto made = vuro::create_private_dirs(deep);
    ::umask(old);
    ASSERT_TRUE(made) << made.error().message();
    for (const fs::path& p : {temp_.path() / "a", temp_.path() / "a" / "b", deep}) EXPECT_EQ(mode(p), 0700u) << p;
}

TEST_F(PrivateDirs, LeavesExistingFoldersAloneAndReportsFailures) {
    const fs::path open = temp_.folder("open");
    // Set explicitly, because the mode a new folder gets depends on the umask.
    fs::permissions(open, fs::perms(0755));
    ASSERT_TRUE(vuro::create_private_dirs(open / "inner"));
    // Only the newly made folder becomes private; the existing parent keeps its wider mode.
    EXPECT_EQ(mode(open), 0755u);
    EXPECT_EQ(mode(open / "inner"), 0700u);

    const fs::path file = temp_.write("plain");
    auto under_file = vuro::create_private_dirs(file / "below");
    ASSERT_FALSE(under_file);
    EXPECT_EQ(under_file.error(), std::errc::not_a_directory);
    // An existing path counts as success only if it is a folder, so a plain file at the very end
    // is refused just like one in the middle.
    auto onto_file = vuro::create_private_dirs(file);
    ASSERT_FALSE(onto_file);
    EXPECT_EQ(onto_file.error(), std::errc::not_a_directory);
}

}  // namespace
}  // namespace file_test
