/*
 * Checks how the text a page returns for an evaluation is split at 0x1f bytes into a value or a
 * named error, and how each error is worded. Every reply passes through shown, so a case covers
 * parsing and display text together.
 */
#include <gtest/gtest.h>

#include "vuro/webview/eval_reply.hpp"

namespace eval_reply_test {
namespace {

using namespace vuro::webview;

// The result as one text: "value <json>" or "error <display text>".
std::string shown(std::string_view reply) {
    auto result = eval_reply_parse(reply);
    return result ? "value " + *result : "error " + eval_error_text(result.error());
}

TEST(EvalReply, FramingDecodes) {
    struct Case {
        std::string_view reply;
        const char* shown;
    };
    // After 1 the rest is the value, further 0x1f bytes included; after 0 the next 0x1f ends the
    // error name, and without one the name becomes Error. Literals are split before b because \x
    // would absorb it as a hex digit.
    const Case cases[] = {
        {"1\x1fnull", "value null"},
        {"1\x1f", "value "},
        {"1\x1f{\"a\":\"\x1f\"}", "value {\"a\":\"\x1f\"}"},
        {"0\x1fRangeError\x1fx", "error RangeError: x"},
        {"0\x1f"
         "boom",
         "error Error: boom"},
        {"0\x1fVuroEvalRefused\x1f"
         "a\x1f"
         "b",
         "error VuroEvalRefused: a\x1f"
         "b"},
        {"", "error undecodable reply: "},
        {"1null", "error undecodable reply: 1null"},
        {"10\x1fx", "error undecodable reply: 10\x1fx"},
        {"2\x1fx", "error undecodable reply: 2\x1fx"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.reply), c.shown) << c.reply;
    EXPECT_EQ(eval_error_text(EvalError{EvalError::Gone{}}), "the web view is gone");
    EXPECT_EQ(eval_error_text(EvalError{EvalError::Unsupported{}}), "javascript evaluation is unsupported here");
}

}  // namespace
}  // namespace eval_reply_test
