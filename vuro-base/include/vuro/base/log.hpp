// The logging facade: targets (module paths such as `vuro_core::frames`) and
// five levels. A disabled record costs one comparison and is never formatted.
// One process-wide logger; errors and warnings made before it exists wait for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace vuro {

enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(Level level, std::string_view target) const = 0;
    virtual void log(Level level, std::string_view target, std::string_view message) = 0;
    virtual void flush() {}
};

namespace detail {
extern std::atomic<std::uint8_t> g_max_level;
bool capture_active();
}  // namespace detail

inline Level max_level() { return static_cast<Level>(detail::g_max_level.load(std::memory_order_relaxed)); }
void set_max_level(Level level);
inline bool log_enabled(Level level) {
    return static_cast<std::uint8_t>(level) <= detail::g_max_level.load(std::memory_order_relaxed) ||
           detail::capture_active();
}

// Installs the process's logger, handing it the records that waited; false when one is.
bool install_logger(std::unique_ptr<Logger> logger);

// Hands an already formatted record to the logger (and any capture).
void log_record(Level level, std::string_view target, std::string_view message);

template <class... A>
void log(Level level, std::string_view target, fmt::format_string<A...> f, A&&... args) {
    if (!log_enabled(level)) return;
    log_record(level, target, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void log_error(std::string_view t, fmt::format_string<A...> f, A&&... a) {
    log(Level::Error, t, f, std::forward<A>(a)...);
}
template <class... A>
void log_warn(std::string_view t, fmt::format_string<A...> f, A&&... a) {
    log(Level::Warn, t, f, std::forward<A>(a)...);
}
template <class... A>
void log_info(std::string_view t, fmt::format_string<A...> f, A&&... a) {
    log(Level::Info, t, f, std::forward<A>(a)...);
}
template <class... A>
void log_debug(std::string_view t, fmt::format_string<A...> f, A&&... a) {
    log(Level::Debug, t, f, std::forward<A>(a)...);
}
template <class... A>
void log_trace(std::string_view t, fmt::format_string<A...> f, A&&... a) {
    log(Level::Trace, t, f, std::forward<A>(a)...);
}

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE" ("OFF" for Off).
std::string_view level_name(Level level);

// The console writer: sets the maximum level from VURO_LOG (info when unset or
// not a level name; a second call keeps what the first set) and installs the
// console writer as the logger.
void app_logger_init();
bool app_console_enabled(Level level, std::string_view target);
void app_console_log(Level level, std::string_view target, std::string_view message);

// The console line without colour: padded level, space, target, ": ", message, "\n".
// Without colour, colour sequences in target and message are dropped and any
// other control character but tab (line feeds too) is written as "\xNN" (C0
// and DEL) or "\u00NN" (C1): a message can neither drive the terminal nor forge a line.
std::string console_line(Level level, std::string_view target, std::string_view message, bool colour);

// The colour decision for standard error, from the environment and whether
// standard error is a terminal.
struct ColourEnv {
    std::optional<std::string> no_color, clicolor_force, clicolor, term, ci;
    bool stderr_is_terminal = false;
    static ColourEnv from_process();
};
bool console_colour_enabled(const ColourEnv& env);

// Records every log record made on this thread while alive, whatever the
// maximum level, in addition to the installed logger. For tests.
class LogCapture {
public:
    struct Record {
        Level level;
        std::string target;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<Record>& records() const { return records_; }
    bool contains(std::string_view needle) const;

private:
    friend void log_record(Level, std::string_view, std::string_view);
    std::vector<Record> records_;
    LogCapture* previous_;
};

}  // namespace vuro
