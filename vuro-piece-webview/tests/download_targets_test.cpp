#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"
#include "vuro/testing/support.hpp"
#include "vuro/webview/browsing.hpp"
#include "vuro/webview/download_targets.hpp"
#include "vuro/webview/fake_host.hpp"
#include "vuro/webview/host_callbacks.hpp"

namespace download_targets_test {
namespace {

using namespace vuro::webview;
using vuro::testing::ScopedEnv;
using vuro::testing::TempDir;

TEST(DownloadTargets, FolderNeverFallsBackToTheWorkingDirectory) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"/data/dl", "/home/u", "/data/dl"},
        {"", "/home/u", "/home/u/Downloads"},
        {std::nullopt, "/home/u", "/home/u/Downloads"},
        {"relative/dl", "/home/u", "/home/u/Downloads"},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {"", "home", std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.assign("XDG_DOWNLOAD_DIR", c.xdg).assign("HOME", c.home).assign("XDG_CONFIG_HOME", std::nullopt);
        auto folder = webview_downloads_folder();
        EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, c.folder)
            << c.xdg.value_or("<unset>") << " " << c.home.value_or("<unset>");
    }
}

// A desktop in another language names its downloads folder in
// user-dirs.dirs, which its file manager shows: the downloads go there, not
// into a "Downloads" folder made beside it.
TEST(DownloadTargets, FolderIsTheOneTheDesktopNames) {
    struct Case {
        const char* dirs;    // the file's text; null for no file
        const char* folder;  // under the home folder unless absolute
    };
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9\x63hargements\"\n",
         "T\xc3\xa9l\xc3\xa9\x63hargements"},
        {"XDG_DOWNLOAD_DIR=\"/srv/files\"", "/srv/files"},
        {"  XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\r\n", "My \"Files\""},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "b"},
        // The home folder itself, a shape the format does not have and no
        // line at all leave the usual folder.
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "Downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOMEdir\"\nXDG_DOWNLOAD_DIR=dl\nXDG_DOWNLOAD_DIR=\"$HOME/x\n", "Downloads"},
        {"#XDG_DOWNLOAD_DIR=\"$HOME/x\"\nXDG_MUSIC_DIR=\"$HOME/x\"\n", "Downloads"},
        {nullptr, "Downloads"},
    };
    for (const Case& c : cases) {
        TempDir home;
        ScopedEnv env;
        env.assign("XDG_DOWNLOAD_DIR", std::nullopt).assign("HOME", home.path().string());
        env.assign("XDG_CONFIG_HOME", std::nullopt);
        if (c.dirs != nullptr) {
            std::filesystem::create_directories(home.path() / ".config");
            ASSERT_TRUE(vuro::write_file_atomic(home.path() / ".config" / "user-dirs.dirs", c.dirs));
        }
        EXPECT_EQ(webview_downloads_folder(), home.path() / c.folder) << (c.dirs ? c.dirs : "<no file>");
    }
    // The file is read from the configuration folder the desktop gives.
    TempDir home;
    TempDir config;
    ScopedEnv env;
    env.assign("XDG_DOWNLOAD_DIR", std::nullopt).assign("HOME", home.path().string());
    env.assign("XDG_CONFIG_HOME", config.path().string());
    ASSERT_TRUE(vuro::write_file_atomic(config.path() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n"));
    EXPECT_EQ(webview_downloads_folder(), home.path() / "Unduhan");
}

TEST(DownloadTargets, SuggestedNamesAreCleaned) {
    struct Case {
        const char* name;
        const char* cleaned;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"a:b?c.txt", "abc.txt"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"dir/", "download"},
        {"..", "download"},
        {" . . ", "download"},
        {"<>|*\"", "download"},
        {"\u3000 .hidden. \u3000", "hidden"},
        {"a\x01\x7f\u0085b", "ab"},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        // Invisible formatting: a right-to-left override would show this as
        // "reportexe.txt"; zero-width characters hide inside a name.
        {"report\u202etxt.exe", "reporttxt.exe"},
        {"\u2066a\u200bb\u200e\u200f\u202a\u2069\ufeff.txt\u2060", "ab.txt"},
        {"\u061c\u200d ", "download"},
        // White space bared by a removal or by trimming a dot goes too.
        {"x.txt\u3000\x01", "x.txt"},
        {"\x01\u3000.x.txt.\u3000", "x.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(webview_clean_file_name(c.name, "download"), c.cleaned) << c.name;
    EXPECT_EQ(webview_clean_file_name(std::string_view("nul\0byte", 8), "d"), "nulbyte");
}

// The web engine writes "<name>.download" until the file is whole, so a
// name leaves 9 of the file system's 255 bytes for that suffix.
TEST(DownloadTargets, LongNamesAreShortenedBeforeTheExtensionToLeaveRoomForThePartialFile) {
    const std::string e_acute = "\xc3\xa9";
    const std::string sun = "\xe6\x97\xa5";  // three bytes
    std::string accents, suns;
    for (int i = 0; i < 500; ++i) accents += e_acute;
    for (int i = 0; i < 100; ++i) suns += sun;
    struct Case {
        std::string name;
        std::string cleaned;
    };
    const Case cases[] = {
        {std::string(300, 'L') + ".txt", std::string(242, 'L') + ".txt"},
        {accents, accents.substr(0, 246)},  // never half a character
        {accents + ".txt", accents.substr(0, 242) + ".txt"},
        {suns + ".txt", suns.substr(0, 240) + ".txt"},
        {"x." + std::string(300, 'e'), ("x." + std::string(300, 'e')).substr(0, 246)},  // no room for a stem
        {std::string(255, 'L'), std::string(246, 'L')},
        {std::string(246, 'L'), std::string(246, 'L')},
        // A cut that ends on a blank loses it.
        {"x." + std::string(243, 'e') + " " + std::string(40, 'e'), "x." + std::string(243, 'e')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(webview_clean_file_name(c.name, "download"), c.cleaned) << c.name.size();
        TempDir dir;
        const auto first = webview_unique_download_path(dir.path(), c.name);
        ASSERT_TRUE(first) << first.error().message();
        EXPECT_EQ(*first, dir.file(c.cleaned));
        EXPECT_LE(first->filename().string().size() + std::string_view(".download").size(), 255u);
        // The number takes the place of the stem's end.
        const auto second = webview_unique_download_path(dir.path(), c.name);
        ASSERT_TRUE(second) << second.error().message();
        const std::string numbered = second->filename().string();
        EXPECT_LE(numbered.size(), 246u) << numbered;
        EXPECT_NE(numbered.find(" (2)"), std::string::npos) << numbered;
        EXPECT_TRUE(vuro::utf8_is_valid(numbered)) << numbered;
    }
    TempDir dir;
    const auto path = webview_unique_download_path(dir.path(), std::string(300, 'L') + ".txt");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->filename(), std::string(242, 'L') + ".txt");
    EXPECT_EQ(webview_unique_download_path(dir.path(), std::string(300, 'L') + ".txt").value().filename(),
              std::string(238, 'L') + " (2).txt");
}

// A claimed path holds its name for the process's later downloads until it
// is released, and leaves nothing on disk: a process ended before the
// engine's first byte left an empty file under the download's own name,
// which read as the file saved. Releasing touches no file, not even an
// empty one of the person's own.
TEST(DownloadTargets, AClaimLeavesNothingOnDiskAndHoldsItsNameUntilReleased) {
    TempDir dir;
    const auto claimed = webview_unique_download_path(dir.path(), "report.pdf");
    ASSERT_TRUE(claimed);
    EXPECT_EQ(*claimed, dir.file("report.pdf"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(webview_unique_download_path(dir.path(), "report.pdf").value(), dir.file("report (2).pdf"));
    webview_release_download_path(*claimed);
    EXPECT_EQ(webview_unique_download_path(dir.path(), "report.pdf").value(), *claimed);
    // Another thread's downloads see the claims too.
    vuro::testing::on_fresh_thread(
        [&] { EXPECT_EQ(webview_unique_download_path(dir.path(), "report.pdf").value(), dir.file("report (3).pdf")); });
    dir.write("own.txt");
    webview_release_download_path(dir.file("own.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("own.txt")));
}

TEST(DownloadTargets, FreePathIsClaimedInTheFolder) {
    struct Case {
        std::vector<std::string> taken;
        const char* name;
        const char* chosen;
    };
    const Case cases[] = {
        {{}, "report.pdf", "report.pdf"},
        {{"report.pdf"}, "report.pdf", "report (2).pdf"},
        {{"report.pdf", "report (2).pdf"}, "report.pdf", "report (3).pdf"},
        // The partial file of a download cut off when its run was killed
        // holds no name: no download of this process writes it.
        {{"report.pdf.download"}, "report.pdf", "report.pdf"},
        {{"archive.tar.gz"}, "archive.tar.gz", "archive.tar (2).gz"},
        {{".profile"}, ".profile", ".profile (2)"},
        {{"notes"}, "notes", "notes (2)"},
        {{}, "../../escape.sh", "escape.sh"},
        {{}, "..", "download"},
        {{"download"}, "/", "download (2)"},
        // A name given whole is cleaned all the same, but for leading dots.
        {{},
         "a\x01"
         "b.txt",
         "ab.txt"},
        {{}, "\xff.txt", "\ufffd.txt"},
        {{}, ".a\u202e.txt ", "a.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& name : c.taken) dir.write(name);
        auto path = webview_unique_download_path(dir.path(), c.name);
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(*path, dir.file(c.chosen)) << c.name;
    }
}

// Another process saving the same name into the same folder (a second
// profile) writes its partial file: that holds the name, where one left by a
// killed run does not.
TEST(DownloadTargets, APartialFileBeingWrittenHoldsItsName) {
    TempDir dir;
    dir.write("report.pdf.download");
    {
        std::ofstream writer(dir.file("report.pdf.download"), std::ios::app);
        ASSERT_TRUE(writer);
        EXPECT_EQ(webview_unique_download_path(dir.path(), "report.pdf").value(), dir.file("report (2).pdf"));
    }
    EXPECT_EQ(webview_unique_download_path(dir.path(), "report.pdf").value(), dir.file("report.pdf"));
}

TEST(DownloadTargets, SearchIsBoundedAndFailsWithoutAFolder) {
    TempDir dir;
    dir.write("a");
    for (int n = 2; n <= kMaxNumberedNames + 1; ++n) dir.write("a (" + std::to_string(n) + ")");
    EXPECT_EQ(webview_unique_download_path(dir.path(), "a").error(), std::errc::file_exists);
    EXPECT_EQ(webview_unique_download_path(dir.file("missing"), "a").error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(webview_unique_download_path(dir.file("a"), "b").error(), std::errc::not_a_directory);
}

TEST(DownloadTargets, RegistrationsAreRemembered) {
    vuro::testing::on_fresh_thread([] {
        EXPECT_FALSE(webview_download_registered(4));
        webview_register_download(4, 10);
        webview_register_download(4, 11);
        EXPECT_TRUE(webview_download_registered(4));
        EXPECT_FALSE(webview_download_registered(5));
    });
}

TEST(DownloadTargets, NoticesReachTheHandlerOfTheirDownloadOnly) {
    vuro::testing::on_fresh_thread([] {
        std::vector<std::pair<std::uint64_t, DownloadPhase>> heard;
        webview_register_download(4, 10, DownloadReportHandler([&](std::uint64_t id, const DownloadNotice& notice) {
                                      heard.emplace_back(id, notice.phase);
                                  }));
        webview_register_download(5, 11);
        webview_download_report(DownloadNotice{4, DownloadPhase::Running, 1, -1, "", ""});
        webview_download_report(DownloadNotice{5, DownloadPhase::Done, 1, 1, "/d/x", ""});
        webview_download_report(DownloadNotice{6, DownloadPhase::Done, 1, 1, "/d/y", ""});
        webview_download_report(DownloadNotice{4, DownloadPhase::Failed, 1, -1, "", "network"});
        const std::vector<std::pair<std::uint64_t, DownloadPhase>> expected = {{10, DownloadPhase::Running},
                                                                               {10, DownloadPhase::Failed}};
        EXPECT_EQ(heard, expected);
    });
}

TEST(DownloadTargets, ADownloadIsCancelledByItsIdAndHeardAfterItsViewIsGone) {
    vuro::testing::on_fresh_thread([] {
        vuro::webview::testing::fake_web_reset();
        webview_install_host_callbacks();
        std::vector<DownloadNotice> heard;
        webview_register_download(7, 70, DownloadReportHandler([&](std::uint64_t id, const DownloadNotice& notice) {
                                      EXPECT_EQ(id, 70u);
                                      heard.push_back(notice);
                                  }));
        EXPECT_FALSE(webview_download_cancel(7)) << "the application's id names the download, not the prompt's";
        EXPECT_TRUE(webview_download_cancel(70));
        EXPECT_EQ(vuro::webview::testing::fake_web_calls().back(), "cancel_download(7)");

        // Notices that come without a view (context 0) still reach the download.
        vuro::webview::testing::fake_web_report_download(
            R"({"kind":"download","id":7,"state":"running","received":3,"total":9})");
        vuro::webview::testing::fake_web_report_download(
            R"({"kind":"download","id":7,"state":"failed","received":3,"total":9,"text":"canceled"})");
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].received, 3u);
        EXPECT_EQ(heard[1].phase, DownloadPhase::Failed);
        EXPECT_EQ(heard[1].text, "canceled");

        // An ended download is forgotten: nothing left to cancel.
        const std::size_t calls = vuro::webview::testing::fake_web_calls().size();
        EXPECT_FALSE(webview_download_cancel(70));
        EXPECT_FALSE(webview_download_registered(7));
        EXPECT_EQ(vuro::webview::testing::fake_web_calls().size(), calls);
    });
}

TEST(Browsing, CertificateFailuresPassOnlyWhereTheApplicationSays) {
    EXPECT_FALSE(webview_certificate_allowed("https://self-signed.test/", "vuro-1"));
    webview_set_certificate_check([](std::string_view url, std::string_view profile) {
        return url.starts_with("https://granted.test") && profile == "vuro-1";
    });
    EXPECT_EQ(webview_certificate_hook("https://granted.test:443/a", "vuro-1"), 1);
    EXPECT_EQ(webview_certificate_hook("https://granted.test:443/a", "vuro-2"), 0);
    EXPECT_EQ(webview_certificate_hook("https://other.test/", "vuro-1"), 0);
    EXPECT_EQ(webview_certificate_hook(nullptr, "vuro-1"), 0);
    webview_set_certificate_check(nullptr);
    EXPECT_EQ(webview_certificate_hook("https://granted.test/", "vuro-1"), 0);
}

TEST(Browsing, AllowedHostsIgnoreAsciiCase) {
    webview_allow_host("Example.TEST");
    webview_allow_host("example.test");
    EXPECT_TRUE(webview_host_allowed("EXAMPLE.test"));
    EXPECT_FALSE(webview_host_allowed("other.test"));
}

TEST(Browsing, SchemesThatStayInTheView) {
    struct Case {
        const char* address;
        bool stays;
    };
    const Case cases[] = {
        {"https://a/", true},       {"JavaScript:void(0)", true},    {"vuro-resource://x", true},
        {"mailto:a@b", false},      {"localhost:8080", false},       {":nothing", true},
        {"no scheme at all", true}, {"view-source:https://a", true}, {"ftp://a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(webview_scheme_stays_in_view(c.address), c.stays) << c.address;
}

TEST(Browsing, APageOpensATabOnlyForTheWebABlobABlankPageOrAFileFromAFile) {
    struct Case {
        const char* address;
        const char* opener;
        bool opens;
    };
    const Case cases[] = {
        {"https://a.example/x", "http://b.example/", true},
        {"", "https://b.example/", true},
        {"about:blank", "https://b.example/", true},
        {"blob:https://b.example/0f6e", "https://b.example/", true},
        {"data:text/html,<script>alert(1)</script>", "https://b.example/", false},
        {"DATA:text/html,x", "https://b.example/", false},
        {"javascript:alert(1)", "https://b.example/", false},
        {"view-source:https://b.example/", "https://b.example/", false},
        {"chrome://gpu", "https://b.example/", false},
        {"about:version", "https://b.example/", false},
        {"file:///etc/passwd", "https://b.example/", false},
        {"file:///home/a/b.html", "file:///home/a/index.html", true},
        {"mailto:a@b.example", "https://b.example/", false},
        {"not an address", "https://b.example/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(webview_page_may_open_tab(c.address, c.opener), c.opens) << c.address;
}

}  // namespace
}  // namespace download_targets_test
