/*
 * Wraps a script in JavaScript that evaluates it and returns the outcome as one string. Success is
 * "1", U+001F and the value as JSON; failure is "0", the error's name and its message, separated
 * by U+001F.
 */
#include "vuro/webview/script_text.hpp"

#include <fmt/format.h>

#include "vuro/base/text.hpp"

namespace vuro::webview {

namespace {

// The stored "\u001f" is six characters that the page reads as U+001F.
constexpr std::string_view kProbe = R"((function(){var v;try{eval("0");}catch(e){return "0\u001f)";
// Follows the name reported when the trial eval throws, then opens the real eval call.
constexpr std::string_view kAfterRefusal = R"(\u001f"+((e&&e.message)||String(e));}try{v=eval()";
// Its first parenthesis closes the one left open by either head. Values without a JSON form, such
// as undefined, become "null"; a cyclic object throws and is reported as a failure.
constexpr std::string_view kReply =
    R"();}catch(e){return "0\u001f"+((e&&e.name)||"Error")+"\u001f"+((e&&e.message)||String(e));})"
    R"(try{var s=JSON.stringify(v);return "1\u001f"+(s===undefined?"null":s);})"
    R"(catch(e){return "0\u001f"+((e&&e.name)||"TypeError")+"\u001f"+((e&&e.message)||String(e));}})())";
constexpr std::string_view kExpressionHead = "(function(){var v;try{v=(";

}  // namespace

std::string js_string_literal(std::string_view text) {
    const std::string valid = utf8_lossy(text);
    std::string out;
    out.reserve(valid.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < valid.size(); ++at) {
        const char c = valid[at];
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            default: break;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            continue;
        }
        // U+2028 and U+2029 end lines in older script grammars.
        if (valid.compare(at, 3, "\xE2\x80\xA8") == 0 || valid.compare(at, 3, "\xE2\x80\xA9") == 0) {
            out += valid[at + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            // The loop's own step skips the third byte.
            at += 2;
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string eval_wrap_script(std::string_view script) {
    std::string out(kProbe);
    out += kEvalRefusedName;
    out += kAfterRefusal;
    out += js_string_literal(script);
    out += kReply;
    return out;
}

// Needs no eval, but the script must be a single expression. The line breaks stop a trailing line
// comment from swallowing the closing parenthesis.
std::string eval_wrap_expression(std::string_view script) {
    std::string out(kExpressionHead);
    out += '\n';
    out += script;
    out += '\n';
    out += kReply;
    return out;
}

}  // namespace vuro::webview
