// Stops: a broken invariant stops the current operation by throwing
// vuro::Panic. It is caught only at the boundaries where foreign code calls
// in (native callbacks, the tree driver's turn, posted tasks, request filters,
// automation steps, worker jobs), by `contain`, which logs and answers a
// default. "Ends the process" is `abort_process`.
#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

namespace vuro {

class Panic : public std::exception {
public:
    Panic(std::string message, std::source_location location) : message_(std::move(message)), location_(location) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const noexcept { return message_; }
    const std::source_location& location() const noexcept { return location_; }

private:
    std::string message_;
    std::source_location location_;
};

// "file:line:column" of a source location.
std::string format_location(const std::source_location& location);

[[noreturn]] void panic(std::string message, std::source_location location = std::source_location::current());

// Logs `message` as an error (target "vuro::panic") and aborts the process.
[[noreturn]] void abort_process(std::string_view message);

// Text of whatever was caught by a containment boundary: a Panic's message,
// a std::exception's what(), or "unknown panic".
std::string current_panic_message(std::exception_ptr caught);

// Logs a contained stop: `log_text`, then ": " and the stop's message.
void report_contained(std::string_view target, std::string_view log_text, std::exception_ptr caught);

// Runs `body`; a stop inside it is logged at error level under `target` with
// `log_text` and `fallback` is answered instead. The one containment helper
// used at every boundary.
template <class T, class F>
T contain(std::string_view target, std::string_view log_text, T fallback, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (...) {
        report_contained(target, log_text, std::current_exception());
        return fallback;
    }
}

// The same for bodies without a result; answers whether the body completed.
template <class F>
bool contain_void(std::string_view target, std::string_view log_text, F&& body) noexcept {
    try {
        std::forward<F>(body)();
        return true;
    } catch (...) {
        report_contained(target, log_text, std::current_exception());
        return false;
    }
}

}  // namespace vuro
