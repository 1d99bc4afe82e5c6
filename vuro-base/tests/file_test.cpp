#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "vuro/base/file.hpp"
#include "vuro/testing/support.hpp"

namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
protected:
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    vuro::testing::TempDir temp_;
    fs::path dir_ = temp_.path();
};

TEST_F(AtomicWrite, CreatesAndReplacesLeavingOnlyTheTarget) {
    const fs::path target = dir_ / "state.json";
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view("first version, longer")));
    EXPECT_EQ(vuro::read_file(target).value(), "first version, longer");
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view("second")));
    EXPECT_EQ(vuro::read_file(target).value(), "second");
    ASSERT_TRUE(vuro::write_file_atomic(target, std::string_view()));
    EXPECT_EQ(vuro::read_file(target).value(), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"state.json"});
}

TEST_F(AtomicWrite, FailureLeavesTargetAndNoTemporary) {
    // The target is a folder: the rename fails after the temporary was written.
    const fs::path folder_target = dir_ / "engine.dat";
    fs::create_directory(folder_target);
    fs::path inside = folder_target / "keep";
    ASSERT_TRUE(vuro::write_file_atomic(inside, std::string_view("kept")));
    auto result = vuro::write_file_atomic(folder_target, std::string_view("new bytes"));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error() == std::errc::is_a_directory || result.error() == std::errc::directory_not_empty)
        << result.error().message();
    EXPECT_TRUE(fs::is_directory(folder_target));
    EXPECT_EQ(vuro::read_file(inside).value(), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"engine.dat"});

    // A missing folder, and a path that names no file.
    auto missing = vuro::write_file_atomic(dir_ / "absent" / "x", std::string_view("x"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(vuro::write_file_atomic(dir_ / "", std::string_view("x")));
    EXPECT_EQ(entries(), std::vector<std::string>{"engine.dat"});
}

TEST_F(AtomicWrite, ConcurrentWritersNeverShareATemporary) {
    const fs::path target = dir_ / "list.txt";
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            const std::string content(4096, static_cast<char>('a' + t));
            for (int i = 0; i < 25; ++i) EXPECT_TRUE(vuro::write_file_atomic(target, std::string_view(content)));
        });
    }
    for (auto& w : writers) w.join();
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
