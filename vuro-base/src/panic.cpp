/*
 * Raises, describes and contains panics: panic throws, abort_process ends the process, and
 * report_contained logs a caught exception.
 */
#include "vuro/base/panic.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "vuro/base/log.hpp"

namespace vuro {

std::string format_location(const std::source_location& location) {
    return fmt::format("{}:{}:{}", location.file_name(), location.line(), location.column());
}

void panic(std::string message, std::source_location location) { throw Panic(std::move(message), location); }

// Also writes to stderr directly, since the log record may be filtered or still queued when the
// process dies.
void abort_process(std::string_view message) {
    log_record(Level::Error, "vuro::panic", message);
    std::fputs(std::string(message).append("\n").c_str(), stderr);
    std::abort();
}

// Rethrows to learn the type, so caught must hold an exception. Panic comes first to keep its
// location in the text.
std::string current_panic_message(std::exception_ptr caught) {
    try {
        std::rethrow_exception(caught);
    } catch (const Panic& p) {
        return fmt::format("{} (at {})", p.message(), format_location(p.location()));
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown panic";
    }
}

void report_contained(std::string_view target, std::string_view log_text, std::exception_ptr caught) {
    try {
        log_record(Level::Error, target, fmt::format("{}: {}", log_text, current_panic_message(caught)));
    } catch (...) {
        // Logging a contained stop must never stop again.
    }
}

}  // namespace vuro
