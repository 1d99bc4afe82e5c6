/*
 * Checks what may be handed to the system opener, using a recording tree that notes each
 * tk_open_url call. Addresses are filtered by scheme, and files must have absolute paths; a file
 * that could run is replaced by its folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "view_tree.hpp"
#include "vuro/webview/browsing.hpp"
#include "vuro/webview/command_channel.hpp"

namespace outside_test {
namespace {

using namespace vuro;
using namespace vuro::webview;

using OutsideFixture = vuro::webview::testing::ViewTree;

TEST_F(OutsideFixture, OnlyWebAndMailAddressesLeaveTheBrowser) {
    struct Case {
        std::string url;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"https://example.com/a", true},
        {"http://example.com/", true},
        {"mailto:me@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"vuro-tab:1", false},
        {"", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        // Clearing first lets each address be judged by its own calls: a refused one must return
        // false and also open nothing.
        fake->clear_calls();
        EXPECT_EQ(webview_open_outside(c.url), c.opens) << c.url;
        EXPECT_EQ(opened().size(), c.opens ? 1U : 0U) << c.url;
    }
}

TEST_F(OutsideFixture, ADownloadedProgramIsShownInItsFolderNotRun) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "vuro-open-outside";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "notes.txt") << "x";
    // Nothing sets an execute bit on setup.run, so it is recognised by its name; tool has no
    // extension and is recognised by the 0755 mode set below.
    std::ofstream(folder / "setup.run") << "x";
    std::ofstream(folder / "tool") << "x";
    ::chmod((folder / "tool").c_str(), 0755);

    EXPECT_TRUE(webview_open_file_externally((folder / "notes.txt").string()));
    EXPECT_TRUE(webview_open_file_externally((folder / "setup.run").string()));
    EXPECT_TRUE(webview_open_file_externally((folder / "tool").string()));
    EXPECT_FALSE(webview_open_file_externally("relative/notes.txt"));

    const std::string url = "file://" + folder.string();
    // Three entries for four calls: notes.txt opens itself, both programs open the folder, and the
    // relative path adds nothing.
    EXPECT_EQ(opened(), (std::vector<std::string>{"tk_open_url(" + url + "/notes.txt)", "tk_open_url(" + url + ")",
                                                  "tk_open_url(" + url + ")"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace outside_test
