#include "vuro/prefs/file.hpp"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "file_format.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/app_dirs.hpp"

namespace vuro {
namespace {

constexpr std::string_view kPreferenceFileLog = "vuro_part_preferences::file";

// What this process knows of the file at `path`. Nothing else writes the
// file, so the entries stay true between operations; `dirty` entries are
// newer than the file.
struct FileStore {
    std::mutex lock;
    std::optional<std::filesystem::path> path;
    bool loaded = false;
    // False while a file that could not be read is still in place: writing
    // would destroy what the user may still want back.
    bool writable = true;
    // True while the file in place holds lines that were passed over: its
    // bytes are kept aside before the first write replaces it.
    bool damaged = false;
    bool dirty = false;
    detail::PrefsEntries entries;
    // Keys changed since the last write, named when a deferred write fails.
    std::vector<std::string> unwritten;
};

FileStore& store() {
    static FileStore s;
    return s;
}

// Whether a write of this thread's changes is already queued for the end of
// the running round.
thread_local bool t_write_queued = false;

void load(FileStore& s, const std::filesystem::path& path) {
    s.path = path;
    s.loaded = true;
    s.writable = true;
    s.damaged = false;
    s.dirty = false;
    s.entries.clear();
    s.unwritten.clear();
    auto text = read_file(path);
    if (!text) {
        if (text.error() == std::errc::no_such_file_or_directory || text.error() == std::errc::not_a_directory)
            return;  // no file yet
        log_warn(kPreferenceFileLog,
                 "vuro-part-preferences: cannot read the preference file {}: {}; preferences are not saved",
                 path.string(), text.error().message());
        s.writable = false;
        return;
    }
    auto parsed = detail::prefs_file_parse(*text);
    s.entries = std::move(parsed.entries);
    if (parsed.lines_not_utf8.empty()) return;
    // One damaged line costs only itself; the rest of the file is read.
    log_warn(kPreferenceFileLog,
             "vuro-part-preferences: the preference file {} has lines that are not UTF-8 text ({}); they are "
             "passed over and the file is kept beside it before the next save",
             path.string(), fmt::join(parsed.lines_not_utf8, ", "));
    s.damaged = true;
}

bool write_locked(FileStore& s, bool report);

// A process that ends through exit() rather than the program's own end.
void write_at_exit() { (void)prefs_file_write_kept(); }

// Writes the entries when they are newer than the file. `report` names every
// changed key in a warning on failure, for writers that were already told
// their change was stored.
bool write_locked(FileStore& s, bool report) {
    if (!s.dirty || !s.path) return true;
    // The passed-over lines stay with the user, never silently overwritten.
    // The file stays in place until a write replaces it, so one that fails
    // (a full disk) leaves it to be read at the next start; a file system
    // without links has it moved aside.
    if (s.damaged && (keep_aside(*s.path) || move_aside(*s.path))) s.damaged = false;
    (void)create_private_dirs(s.path->parent_path());  // a failure shows in the write
    if (!s.damaged && write_file_atomic(*s.path, detail::prefs_file_format(s.entries))) {
        s.dirty = false;
        s.unwritten.clear();
        return true;
    }
    static std::once_flag exit_write;
    std::call_once(exit_write, [] { std::atexit(write_at_exit); });
    if (report) {
        for (const auto& key : s.unwritten) prefs_after_write(key, false);
    }
    s.unwritten.clear();  // still dirty: the next change writes them again
    return false;
}

// The store made current for the path of this moment: changes still due for
// another path are written first.
FileStore* open_locked(FileStore& s) {
    const auto path = prefs_file_path();
    if (!path) return nullptr;
    if (!s.loaded || s.path != path) {
        (void)write_locked(s, true);
        load(s, *path);
    }
    return &s;
}

// The write queued for the end of the round. It clears the queued flag also
// when the runtime drops it uncalled (after an aborted turn), so that a later
// change queues a write again.
class QueuedWrite {
public:
    QueuedWrite() { t_write_queued = true; }
    QueuedWrite(QueuedWrite&& other) noexcept : armed_(std::exchange(other.armed_, false)) {}
    QueuedWrite(const QueuedWrite&) = delete;
    QueuedWrite& operator=(const QueuedWrite&) = delete;
    QueuedWrite& operator=(QueuedWrite&&) = delete;
    ~QueuedWrite() { disarm(); }
    bool operator()() {
        disarm();
        FileStore& s = store();
        std::lock_guard guard(s.lock);
        return write_locked(s, true);
    }

private:
    void disarm() {
        if (std::exchange(armed_, false)) t_write_queued = false;
    }
    bool armed_ = true;
};

// After a change: written now, or once at the end of the running round.
bool write_soon() {
    if (t_write_queued) return true;
    if (!run_or_defer(QueuedWrite())) return true;
    // Written now, the result goes to the caller, who reports a failure.
    FileStore& s = store();
    std::lock_guard guard(s.lock);
    return write_locked(s, false);
}

}  // namespace

std::optional<std::filesystem::path> prefs_file_path() {
    const char* dir = std::getenv("VURO_PREFS_DIR");
    if (dir != nullptr && *dir != '\0') return std::filesystem::path(dir) / (spec_app_id() + ".store");
    auto data = spec_data_dir();
    if (!data) return std::nullopt;
    return *data / "preferences.store";
}

std::optional<std::string> prefs_file_get(std::string_view key) {
    FileStore& s = store();
    std::lock_guard guard(s.lock);
    if (open_locked(s) == nullptr) return std::nullopt;
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return std::nullopt;
    return it->second;
}

bool prefs_file_set(std::string_view key, std::string_view value) {
    {
        FileStore& s = store();
        std::lock_guard guard(s.lock);
        if (open_locked(s) == nullptr || !s.writable) return false;
        s.entries.insert_or_assign(std::string(key), std::string(value));
        s.dirty = true;
        s.unwritten.emplace_back(key);
    }
    return write_soon();
}

bool prefs_file_set_now(std::string_view key, std::string_view value) {
    FileStore& s = store();
    std::lock_guard guard(s.lock);
    if (open_locked(s) == nullptr || !s.writable) return false;
    s.entries.insert_or_assign(std::string(key), std::string(value));
    s.dirty = true;
    return write_locked(s, false);
}

bool prefs_file_write_kept() {
    FileStore& s = store();
    std::lock_guard guard(s.lock);
    return write_locked(s, false);
}

bool prefs_file_remove(std::string_view key) {
    {
        FileStore& s = store();
        std::lock_guard guard(s.lock);
        if (open_locked(s) == nullptr || !s.writable) return false;
        auto it = s.entries.find(key);
        if (it == s.entries.end()) return false;
        s.entries.erase(it);
        s.dirty = true;
        s.unwritten.emplace_back(key);
    }
    return write_soon();
}

}  // namespace vuro
