// The reply of a script evaluation, as the host frames it: "1", U+001F, the
// value's JSON text; or "0", U+001F, an error name, U+001F, a message. A
// reply that does not follow the framing is kept whole as undecodable.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>

namespace vuro::webview {

struct EvalError {
    struct Unsupported {};
    struct Script {
        std::string name;
        std::string message;
    };
    struct Gone {};
    struct Undecodable {
        std::string raw;
    };

    std::variant<Unsupported, Script, Gone, Undecodable> kind;
};

// The value's JSON text, or the error.
using EvalResult = std::expected<std::string, EvalError>;

EvalResult eval_reply_parse(std::string_view reply);

// "javascript evaluation is unsupported here", "Name: message",
// "the web view is gone", "undecodable reply: <raw>".
std::string eval_error_text(const EvalError& error);

}  // namespace vuro::webview
