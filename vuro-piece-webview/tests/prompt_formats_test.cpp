/*
 * Checks how JSON texts from the host become typed prompt reports and notices. Each text goes
 * through read_prompt_report or read_notice, and the result is compared with an expected value or
 * must be an error. The same record can arrive as an object with named members or as an array
 * whose positions stand for them, so both spellings are covered. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "vuro/webview/prompt_formats.hpp"

namespace prompt_formats_test {
namespace {

using namespace vuro::webview;

TEST(PromptFormats, ReportsReadWithTheirDefaults) {
    struct Case {
        const char* text;
        PromptReport expected;
    };
    // Members may come in any order, an unknown one such as "x" is skipped, and absent ones take
    // defaults, so a missing size reads as -1 while a written 0 stays 0. A dialog kind may also be
    // a one-member object holding null or {}. The ids and failure counts include the largest
    // 64-bit and 32-bit values.
    const Case cases[] = {
        {R"({"kind":"dialog","id":1,"dialog":"alert"})", Dialog{1, DialogKind::Alert, "", "", ""}},
        {R"({"id":1,"dialog":"alert","kind":"dialog"} )", Dialog{1, DialogKind::Alert, "", "", ""}},
        {R"(["dialog",2,"prompt"])", Dialog{2, DialogKind::Prompt, "", "", ""}},
        {R"({"kind":"dialog","id":3,"dialog":{"confirm":null},"message":"m","x":[null]})",
         Dialog{3, DialogKind::Confirm, "m", "", ""}},
        {R"({"kind":"dialog","id":3,"dialog":{"confirm":{}}})", Dialog{3, DialogKind::Confirm, "", "", ""}},
        {R"({"kind":"auth","id":0,"host":"h","failures":4294967295})", Auth{0, "h", "", false, 4294967295u}},
        {R"({"kind":"files","id":18446744073709551615,"accept":[]})", Files{UINT64_MAX, {}, false}},
        {R"({"kind":"files","id":1,"accept":["image/*",".txt"],"multiple":true})", Files{1, {"image/*", ".txt"}, true}},
        {R"({"kind":"download","id":5,"name":"a.pdf"})", Download{5, "", "a.pdf", "", -1}},
        {R"({"kind":"download","id":5,"size":0})", Download{5, "", "", "", 0}},
    };
    for (const Case& c : cases) {
        auto read = read_prompt_report(c.text);
        // The assertion ends the test on a failed read, because the next line dereferences the
        // result.
        ASSERT_TRUE(read) << c.text << ": " << read.error().to_string();
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(PromptFormats, ReportsRejected) {
    // Near misses of the accepted forms. 4294967296 is one past the 32-bit limit, 7.0 and "7" are
    // not integers, and a null message differs from an absent one. The array form holds at most
    // six elements for a dialog, so "extra" is one too many. Names are case-sensitive, and a
    // repeated kind fails even when both values agree.
    const char* cases[] = {
        R"({"kind":"auth","id":1,"failures":-1})",
        R"({"kind":"auth","id":1,"failures":4294967296})",
        R"({"kind":"dialog","id":7.0,"dialog":"alert"})",
        R"({"kind":"dialog","id":"7","dialog":"alert"})",
        R"({"kind":"dialog","id":1,"dialog":"alert","message":null})",
        R"({"kind":"files","id":1,"accept":"image/*"})",
        R"({"kind":"dialog","id":1,"dialog":{"confirm":null,"alert":null}})",
        R"({"kind":"dialog","id":1,"dialog":{"confirm":1}})",
        R"({"kind":"dialog","id":1,"dialog":{}})",
        R"({"kind":"dialog","dialog":"alert"})",
        R"(["dialog",1,"prompt","m","d","u","extra"])",
        R"({"kind":"Dialog","id":1,"dialog":"alert"})",
        R"({"kind":"dialog","kind":"dialog","id":1,"dialog":"alert"})",
        R"({"kind":"nope","id":1})",
        R"({"id":1,"dialog":"alert"})",
        R"([])",
        R"({"kind":"dialog","id":1,"dialog":"alert"} x)",
        R"("dialog")",
    };
    for (const char* text : cases) EXPECT_FALSE(read_prompt_report(text)) << text;
}

TEST(PromptFormats, Notices) {
    // Only the error is required in a load error: the url, code and text default to "", 0 and "".
    // In the array form the url comes before the error, so ["load-error"] alone lacks a required
    // element.
    EXPECT_EQ(*read_notice(R"({"kind":"load-error","error":"host-not-found"})"),
              Notice(LoadError{"", LoadErrorKind::HostNotFound, 0, ""}));
    EXPECT_EQ(*read_notice(R"(["load-error","u","timeout",-5,"t"])"),
              Notice(LoadError{"u", LoadErrorKind::Timeout, -5, "t"}));
    EXPECT_EQ(*read_notice(R"({"kind":"renderer-gone"})"), Notice(RendererGone{false}));
    EXPECT_EQ(*read_notice(R"(["renderer-gone",true])"), Notice(RendererGone{true}));
    EXPECT_FALSE(read_notice(R"({"kind":"load-error","url":"u"})"));
    EXPECT_FALSE(read_notice(R"(["load-error"])"));
    EXPECT_FALSE(read_notice(R"({"kind":"load-error","error":"Offline"})"));
    // A download notice needs its state, and an unknown state is an error rather than a default. A
    // total of -1 passes through unchanged, and the array may stop early, leaving the trailing
    // text empty.
    EXPECT_EQ(*read_notice(R"({"kind":"download","id":3,"state":"running","received":5,"total":-1})"),
              Notice(DownloadNotice{3, DownloadPhase::Running, 5, -1, "", ""}));
    EXPECT_EQ(*read_notice(R"(["download",3,"done",7,7,"/d/a.bin"])"),
              Notice(DownloadNotice{3, DownloadPhase::Done, 7, 7, "/d/a.bin", ""}));
    EXPECT_FALSE(read_notice(R"({"kind":"download","id":3})"));
    EXPECT_FALSE(read_notice(R"({"kind":"download","id":3,"state":"paused"})"));
    EXPECT_EQ(*read_notice(R"({"kind":"zoom","steps":-2})"), Notice(ZoomSteps{-2}));
    EXPECT_FALSE(read_notice(R"({"kind":"zoom"})"));
}

}  // namespace
}  // namespace prompt_formats_test
