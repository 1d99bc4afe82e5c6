/*
 * Checks how a log record becomes a console line, when that line is coloured, how records made
 * before a logger exists reach it, and how contain turns a failure into a logged error and a
 * fallback value. The level and the installed logger are shared by the whole process, so the
 * logger test sets them in a fixed order. The contain test reads its records through a LogCapture
 * instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"

namespace log_test {
namespace {

TEST(Console, PlainLineForm) {
    EXPECT_EQ(vuro::console_line(vuro::Level::Info, "vuro_core", "x", false), "INFO  vuro_core: x\n");
    EXPECT_EQ(vuro::console_line(vuro::Level::Warn, "vuro_core::frames", "m", false), "WARN  vuro_core::frames: m\n");
    // With colour off, a complete colour sequence in the message vanishes, leaving "ab".
    EXPECT_EQ(vuro::console_line(vuro::Level::Error, "t", "a\x1b[1mb", false), "ERROR t: ab\n");
    EXPECT_EQ(vuro::console_line(vuro::Level::Error, "t", "m", true), "\x1b[31mERROR\x1b[0m t: m\n");
}

TEST(Console, WithoutColourNoControlCharacterReachesTheTerminal) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // Control characters are spelled out as visible text, C1 ones such as U+009B included, while
    // tab and U+00A0, just past the C1 range, pass through. The "31m" stands in a literal of its
    // own because a hex escape would otherwise swallow the digits after \x9b.
    const Case cases[] = {
        {"title\x1b]0;owned\x07!", "title\\x1b]0;owned\\x07!"},  // an OSC sequence
        {"ok\rFAKE", "ok\\x0dFAKE"},
        {"a\x1b[2;31mb\x1b[", "ab\\x1b["},  // a whole colour sequence goes, a cut one is shown
        {"del\x7f c1\xc2\x9b"
         "31m",
         "del\\x7f c1\\u009b31m"},
        {"tab\tstays", "tab\tstays"},
        {"real\nWARN  forged: line", "real\\x0aWARN  forged: line"},  // no second record
        {"crlf\r\n", "crlf\\x0d\\x0a"},
        {"caf\xc3\xa9 \xc2\xa0", "caf\xc3\xa9 \xc2\xa0"},  // other text untouched
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vuro::console_line(vuro::Level::Info, "t", c.message, false),
                  std::string("INFO  t: ") + c.shown + "\n")
            << c.message;
    }
}

TEST(Console, ColourDecision) {
    using E = vuro::ColourEnv;
    // The baseline is a capable terminal, which gets colour; the cases below change one or two
    // fields of it, or start from a default ColourEnv with no terminal.
    auto tty = [] {
        E e;
        e.stderr_is_terminal = true;
        e.term = "xterm";
        return e;
    };
    struct Case {
        E env;
        bool colour;
    };
    std::vector<Case> cases;
    {
        E e = tty();
        cases.push_back({e, true});
    }
    {
        // no_color outranks even clicolor_force.
        E e = tty();
        e.no_color = "1";
        e.clicolor_force = "1";
        cases.push_back({e, false});
    }
    {
        E e = tty();
        e.no_color = "";
        cases.push_back({e, true});
    }
    {
        // Forcing works without a terminal.
        E e;
        e.clicolor_force = "1";
        cases.push_back({e, true});
    }
    {
        E e = tty();
        e.clicolor = "0";
        cases.push_back({e, false});
    }
    {
        E e;
        e.term = "xterm";
        cases.push_back({e, false});
    }  // redirected to a file
    {
        // A missing TERM doesn't rule colour out on a terminal; "dumb" does, unless ci or clicolor
        // speaks for it, as the last cases show.
        E e = tty();
        e.term = std::nullopt;
        cases.push_back({e, true});
    }
    {
        E e = tty();
        e.term = "dumb";
        cases.push_back({e, false});
    }
    {
        E e = tty();
        e.term = "dumb";
        e.ci = "";
        cases.push_back({e, true});
    }
    {
        E e = tty();
        e.term = "dumb";
        e.clicolor = "1";
        cases.push_back({e, true});
    }
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(vuro::console_colour_enabled(cases[i].env), cases[i].colour) << "case " << i;
}

// The process's logger is installed once; this test is the one that does it.
TEST(Logger, ErrorsAndWarningsMadeBeforeTheLoggerExistAreHandedToIt) {
    // Accepts every level itself, so whatever is missing from lines was held back by the process's
    // level. It borrows the vector and doesn't own it.
    struct Recording final : vuro::Logger {
        std::vector<std::string>* lines;
        explicit Recording(std::vector<std::string>* out) : lines(out) {}
        bool enabled(vuro::Level, std::string_view) const override { return true; }
        void log(vuro::Level level, std::string_view target, std::string_view message) override {
            lines->push_back(fmt::format("{} {}: {}", vuro::level_name(level), target, message));
        }
    };
    // Static, because the installed logger keeps its pointer to this vector after the test
    // returns.
    static std::vector<std::string> lines;
    EXPECT_TRUE(vuro::log_enabled(vuro::Level::Warn));
    EXPECT_FALSE(vuro::log_enabled(vuro::Level::Info));
    vuro::log_error("early", "refused: {}", "empty token");
    vuro::log_warn("early", "busy");
    vuro::log_info("early", "never formatted");
    // Lowered before the install on purpose: "busy" was let through at Warn, and must now be
    // dropped at the hand-over.
    vuro::set_max_level(vuro::Level::Error);
    ASSERT_TRUE(vuro::install_logger(std::make_unique<Recording>(&lines)));
    vuro::log_error("late", "direct");
    vuro::log_warn("late", "filtered");
    // Stops further records, so "late: direct" stays the last line while it is checked.
    vuro::set_max_level(vuro::Level::Off);

    // Kept records are filtered by the level in force when the logger arrives.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR early: refused: empty token"), lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("busy"), std::string::npos);
        EXPECT_EQ(line.find("never formatted"), std::string::npos);
        EXPECT_EQ(line.find("filtered"), std::string::npos);
    }
    EXPECT_EQ(lines.back(), "ERROR late: direct");
}

TEST(Contain, LogsAndAnswersTheDefault) {
    vuro::LogCapture capture;
    // The lambda never returns normally, so -1 can come only from the fallback argument.
    int got = vuro::contain("vuro_core::driver", "a request filter panicked; allowing", -1,
                            []() -> int { vuro::panic("bad"); });
    EXPECT_EQ(got, -1);
    // Must stop the test on a mismatch, since the next lines index the first record.
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].level, vuro::Level::Error);
    // rfind from position 0 is a prefix test; the source location after "(at " is left open.
    EXPECT_EQ(capture.records()[0].message.rfind("a request filter panicked; allowing: bad (at ", 0), 0u);
    EXPECT_EQ(vuro::contain("t", "x", 0, [] { return 5; }), 5);
    // An ordinary exception is contained as well as a panic, and shows as false.
    EXPECT_FALSE(vuro::contain_void("t", "x", [] { throw std::runtime_error("e"); }));
}

}  // namespace
}  // namespace log_test
