/*
 * Routes log records from log_record to the calling thread's LogCapture, if there is one, and to
 * the single installed logger. Errors and warnings that come before a logger exists wait in a
 * bounded queue, and install_logger replays them. The console logger formats a line, decides on
 * colour from the environment and writes it to stderr. g_max_level filters delivery, while
 * g_logger_mutex guards the handover from queue to logger.
 */
#include "vuro/base/log.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "vuro/base/ascii.hpp"

namespace vuro {
namespace detail {
// Until a logger is installed the level admits errors and warnings, which
// wait for it (start-up runs before the console writer exists).
std::atomic<std::uint8_t> g_max_level{static_cast<std::uint8_t>(Level::Warn)};
namespace {
// The innermost capture on this thread; the ones outside it are reached through each capture's
// previous_.
thread_local LogCapture* t_capture = nullptr;
}
bool capture_active() { return t_capture != nullptr; }
}  // namespace detail

namespace {

// Owns copies of the text, since the views passed to log_record need not outlive that call.
struct EarlyRecord {
    Level level;
    std::string target;
    std::string message;
};
// A process that never installs a logger (a test program) keeps no more.
constexpr std::size_t kMaxEarlyRecords = 256;

std::mutex g_logger_mutex;
std::unique_ptr<Logger> g_logger;          // guarded by g_logger_mutex
std::vector<EarlyRecord> g_early_records;  // guarded by g_logger_mutex
// Records that a level has been chosen, so the Info default in app_logger_init is applied at most
// once and does not overwrite it.
std::atomic<bool> g_level_set{false};
// Lets log_record find the logger without taking the mutex. It is stored under the lock, right
// after g_logger takes ownership.
std::atomic<Logger*> g_logger_ptr{nullptr};

bool kept_early(Level level) { return level == Level::Error || level == Level::Warn; }

// Keeps an unset variable (nullopt) apart from one set to an empty string, a difference the colour
// rules depend on.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string_view colour_code(Level level) {
    switch (level) {
        case Level::Error: return "\x1b[31m";
        case Level::Warn: return "\x1b[33m";
        case Level::Info: return "\x1b[32m";
        case Level::Debug: return "\x1b[34m";
        case Level::Trace: return "\x1b[36m";
        case Level::Off: break;
    }
    return "";
}

// Without colour the line must not drive the terminal either: colour
// sequences in the message are dropped, and every other control character but
// tab (an OSC title, a bell, a carriage return that would hide the line, a
// line feed that would start a forged record, a C1 control) is written as a
// visible escape.
std::string plain_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = byte(i);
        if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < text.size() && byte(j) >= 0x20 && byte(j) <= 0x3f) ++j;
            // Drops a complete control sequence: for ESC [31m the scan passes 3 and 1, stops at m,
            // and the loop carries on after it. A sequence without a valid final byte falls
            // through, and its ESC is written as \x1b.
            if (j < text.size() && byte(j) >= 0x40 && byte(j) <= 0x7e) {
                i = j;
                continue;
            }
        }
        if ((c < 0x20 && c != '\t') || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else if (c == 0xc2 && i + 1 < text.size() && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9f) {
            out += fmt::format("\\u{:04x}", byte(++i));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

class ConsoleWriter final : public Logger {
public:
    bool enabled(Level level, std::string_view target) const override { return app_console_enabled(level, target); }
    void log(Level level, std::string_view target, std::string_view message) override {
        app_console_log(level, target, message);
    }
};
}  // namespace

void set_max_level(Level level) { detail::g_max_level.store(static_cast<std::uint8_t>(level)); }

// The first logger wins; a later one is refused with false and destroyed. The logger must not be
// null, as waiting records are passed straight to it.
bool install_logger(std::unique_ptr<Logger> logger) {
    std::vector<EarlyRecord> early;
    Logger* installed = nullptr;
    {
        std::lock_guard lock(g_logger_mutex);
        if (g_logger) return false;
        g_logger = std::move(logger);
        installed = g_logger.get();
        g_logger_ptr.store(installed);
        // Taken in the same locked step that publishes the logger, so a record is either in this
        // batch or goes directly to the logger.
        early.swap(g_early_records);
    }
    // Replayed with the lock released, so the logger's work does not hold g_logger_mutex. A record
    // logged by another thread meanwhile may therefore appear ahead of these.
    for (const EarlyRecord& record : early) {
        if (static_cast<std::uint8_t>(record.level) <= detail::g_max_level.load(std::memory_order_relaxed))
            installed->log(record.level, record.target, record.message);
    }
    return true;
}

void log_record(Level level, std::string_view target, std::string_view message) {
    // Captured before the level test, so a capture also sees records the current level would drop.
    if (LogCapture* capture = detail::t_capture)
        capture->records_.push_back({level, std::string(target), std::string(message)});
    Logger* logger = g_logger_ptr.load();
    if (logger == nullptr && kept_early(level)) {
        std::lock_guard lock(g_logger_mutex);
        // Looks again under the lock, because install_logger may have finished since the load
        // above. Without this the record would join a queue that has already been emptied and
        // would not be shown.
        logger = g_logger.get();
        if (logger == nullptr) {
            // Once full, the queue keeps the oldest records and drops new ones. The level is not
            // tested here but at replay, when the final setting is known.
            if (g_early_records.size() < kMaxEarlyRecords)
                g_early_records.push_back({level, std::string(target), std::string(message)});
            return;
        }
    }
    if (static_cast<std::uint8_t>(level) > detail::g_max_level.load(std::memory_order_relaxed)) return;
    if (logger != nullptr) logger->log(level, target, message);
}

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Off: return "OFF";
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "OFF";
}

// Sets the level before installing the writer, because the replay of early records filters by it:
// with VURO_LOG=error, waiting warnings are dropped. Names match in either case, and an unknown
// name counts as no choice.
void app_logger_init() {
    static const std::pair<std::string_view, Level> kNames[] = {{"off", Level::Off},     {"error", Level::Error},
                                                                {"warn", Level::Warn},   {"info", Level::Info},
                                                                {"debug", Level::Debug}, {"trace", Level::Trace}};
    bool chosen = false;
    if (auto value = env("VURO_LOG")) {
        for (auto [name, level] : kNames) {
            if (ascii_iequals(*value, name)) {
                set_max_level(level);
                g_level_set.store(true);
                chosen = true;
                break;
            }
        }
    }
    if (!chosen && !g_level_set.exchange(true)) set_max_level(Level::Info);
    install_logger(std::make_unique<ConsoleWriter>());
}

bool app_console_enabled(Level level, std::string_view) {
    return static_cast<std::uint8_t>(level) <= detail::g_max_level.load(std::memory_order_relaxed);
}

// The level is padded to five characters so targets line up: "WARN " is followed by " net: lost".
// In the plain form the line feed is added after plain_text has run, so it is the one real line
// break.
std::string console_line(Level level, std::string_view target, std::string_view message, bool colour) {
    std::string rest = fmt::format(" {}: {}", target, message);
    std::string field = fmt::format("{:<5}", level_name(level));
    if (!colour) return field + plain_text(rest) + "\n";
    return fmt::format("{}{}\x1b[0m{}\n", colour_code(level), field, rest);
}

void app_console_log(Level level, std::string_view target, std::string_view message) {
    if (!app_console_enabled(level, target)) return;
    static std::mutex stderr_mutex;
    std::string line = console_line(level, target, message, console_colour_enabled(ColourEnv::from_process()));
    // Held across the whole loop, as one line may need several writes and another thread's line
    // could otherwise land in the middle.
    std::lock_guard lock(stderr_mutex);
    std::size_t written = 0;
    while (written < line.size()) {
        ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n <= 0) return;  // the line is lost; logging never fails its caller
        written += static_cast<std::size_t>(n);
    }
}

ColourEnv ColourEnv::from_process() {
    ColourEnv e;
    e.no_color = env("NO_COLOR");
    e.clicolor_force = env("CLICOLOR_FORCE");
    e.clicolor = env("CLICOLOR");
    e.term = env("TERM");
    e.ci = env("CI");
    e.stderr_is_terminal = ::isatty(STDERR_FILENO) == 1;
    return e;
}

// The order is the precedence. A non-empty NO_COLOR beats everything, and a non-empty
// CLICOLOR_FORCE gives colour even when stderr is not a terminal. An empty value of either counts
// as unset.
bool console_colour_enabled(const ColourEnv& e) {
    auto set_nonempty = [](const std::optional<std::string>& v) { return v && !v->empty(); };
    if (set_nonempty(e.no_color)) return false;
    if (set_nonempty(e.clicolor_force)) return true;
    if (e.clicolor && *e.clicolor == "0") return false;
    if (!e.stderr_is_terminal) return false;
    if (!set_nonempty(e.term)) return true;
    // A dumb terminal gets colour just when asked for: CLICOLOR=1 is enough, and so is CI being
    // present, even empty.
    if (*e.term == "dumb") return (e.clicolor && *e.clicolor != "0") || e.ci.has_value();
    return true;
}

// Captures nest like a stack. Destroy them in reverse order on the thread that made them, or
// t_capture is left pointing at the wrong one.
LogCapture::LogCapture() : previous_(detail::t_capture) { detail::t_capture = this; }
LogCapture::~LogCapture() { detail::t_capture = previous_; }
bool LogCapture::contains(std::string_view needle) const {
    for (const auto& r : records_)
        if (r.message.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace vuro
