/*
 * Decodes the text reply of an evaluation into a value or an error, and words such errors for
 * people.
 */
#include "vuro/webview/eval_reply.hpp"

#include "vuro/base/overloaded.hpp"

namespace vuro::webview {

namespace {

constexpr char kEvalReplySeparator = '\x1f';

EvalResult undecodable(std::string_view reply) {
    return std::unexpected(EvalError{EvalError::Undecodable{std::string(reply)}});
}

}  // namespace

// The first separator must sit at index 1, after a single status character, so an empty reply is
// undecodable and never reaches front(). With | for the separator, "1|42" gives the value "42",
// "0|TypeError|x is null" gives that name and message, and "0|boom" gets the name "Error". Further
// separators stay in the value or message.
EvalResult eval_reply_parse(std::string_view reply) {
    if (reply.find(kEvalReplySeparator) != 1) return undecodable(reply);
    const std::string_view rest = reply.substr(2);
    if (reply.front() == '1') return std::string(rest);
    if (reply.front() != '0') return undecodable(reply);
    const std::size_t split = rest.find(kEvalReplySeparator);
    if (split == std::string_view::npos) {
        return std::unexpected(EvalError{EvalError::Script{"Error", std::string(rest)}});
    }
    return std::unexpected(
        EvalError{EvalError::Script{std::string(rest.substr(0, split)), std::string(rest.substr(split + 1))}});
}

// The first and third texts match the constants in eval.cpp, so callbacks get the same wording by
// either route; change them together.
std::string eval_error_text(const EvalError& error) {
    return std::visit(
        Overloaded{
            [](const EvalError::Unsupported&) { return std::string("javascript evaluation is unsupported here"); },
            [](const EvalError::Script& e) { return e.name + ": " + e.message; },
            [](const EvalError::Gone&) { return std::string("the web view is gone"); },
            [](const EvalError::Undecodable& e) { return "undecodable reply: " + e.raw; },
        },
        error.kind);
}

}  // namespace vuro::webview
