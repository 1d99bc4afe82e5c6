// Script texts that the piece builds for pages: JavaScript string literals
// and the two evaluation wrappers. A wrapped script answers one reply text:
// "1", U+001F, the value as JSON; or "0", U+001F, an error name, U+001F, a
// message. The first wrapper probes eval and answers "VuroEvalRefused" when
// the page forbids it; the second evaluates the script as an expression.
#pragma once

#include <string>
#include <string_view>

namespace vuro::webview {

inline constexpr std::string_view kEvalRefusedName = "VuroEvalRefused";

// A double-quoted literal that reads back as `text` in any script context
// (line and paragraph separators escaped too).
std::string js_string_literal(std::string_view text);

std::string eval_wrap_script(std::string_view script);
std::string eval_wrap_expression(std::string_view script);

}  // namespace vuro::webview
