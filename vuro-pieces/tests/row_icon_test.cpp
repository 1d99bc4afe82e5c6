// A row icon's path is read only inside the icon roots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "vuro/pieces/navigation/row_icon.hpp"

namespace vuro::pieces {
namespace row_icon_test {
namespace {

namespace fs = std::filesystem;

// Builds a small directory tree for each test, with one icon root and several paths that lie
// outside it or only seem to be inside, and resolves them against that root. The constructor
// creates the tree and the destructor removes it.
class RowIconTest : public ::testing::Test {
protected:
    RowIconTest() {
        base = fs::temp_directory_path() /
               ("row-icon-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory name can repeat between runs, so anything a stopped run left behind goes
        // first.
        fs::remove_all(base);
        fs::create_directories(base / "icons" / "sub");
        fs::create_directories(base / "outside");
        std::ofstream(base / "icons" / "sub" / "a.png") << "png";
        std::ofstream(base / "outside" / "secret.png") << "secret";
        // A sibling whose name starts with the root's name: comparing paths as plain text would
        // take it for a part of the root.
        fs::create_directories(base / "icons-x");
        std::ofstream(base / "icons-x" / "b.png") << "png";
        // The link lies inside the root but its target does not.
        fs::create_symlink(base / "outside" / "secret.png", base / "icons" / "link.png");
        roots = {base / "icons"};
    }
    ~RowIconTest() override { fs::remove_all(base); }
    RowIcon resolve(const fs::path& p) { return nav_row_icon_resolve(p.string(), roots); }
    fs::path base;
    std::vector<fs::path> roots;
};

TEST_F(RowIconTest, SymbolsPassAndPathsStayInsideTheRoots) {
    EXPECT_EQ(nav_row_icon_resolve("gear", roots), RowIcon(RowIconSymbol{"gear"}));
    EXPECT_EQ(nav_row_icon_resolve(std::nullopt, roots), RowIcon());
    EXPECT_EQ(nav_row_icon_resolve("", roots), RowIcon());
    // The expected path is canonical because the temporary directory may itself be reached through
    // a link.
    EXPECT_EQ(resolve(base / "icons" / "sub" / "a.png"), RowIcon(RowIconFile{fs::canonical(base / "icons/sub/a.png")}));
    // A path must name an existing regular file within the root after links and ".." are resolved,
    // so directories and the root itself are refused as well.
    for (const fs::path& refused : {base / "outside" / "secret.png", base / "icons" / ".." / "outside" / "secret.png",
                                    base / "icons" / "link.png", base / "icons-x" / "b.png",
                                    base / "icons" / "missing.png", base / "icons" / "sub", base / "icons"})
        EXPECT_EQ(resolve(refused), RowIcon()) << refused;
    // With no roots even an existing icon resolves to nothing.
    EXPECT_EQ(nav_row_icon_resolve((base / "icons/sub/a.png").string(), {}), RowIcon());
}

}  // namespace
}  // namespace row_icon_test
}  // namespace vuro::pieces
