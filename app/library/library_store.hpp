// The library (history and bookmarks): one SQLite database served by one
// database worker, opened once per process and kept until exit. The file is
// "library.db" in the local data folder; `PELLIX_MEMORY_LIBRARY=1`, or no
// data folder, keeps it in memory instead.
//
// A file SQLite reports as damaged (not a database, or malformed) is moved
// aside with its write-ahead log, keeping it for the user, and a new library
// starts in its place. Any other file that cannot be opened is left exactly
// as it was (never created afresh, truncated or replaced): one error line is
// logged and the run goes on with an empty library in memory. Either way the
// store keeps a notice that the browser shows the user once, so no session
// is lost without the user having been told.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "vuro/persistence/database_worker.hpp"

namespace pellix {

inline constexpr std::string_view kLibraryLogTarget = "vuroapp::store";
// The catalog key of the fallback notice and its English text.
inline constexpr std::string_view kLibraryInMemoryKey = "library_in_memory";
inline constexpr std::string_view kLibraryInMemoryText =
    "The library could not be opened. History and bookmarks of this session will not be saved.";

// What the user must be told about this run's library.
struct LibraryNotice {
    // Where the damaged library file now is.
    std::optional<std::filesystem::path> moved_to;
    // Set when this session keeps the library in memory: the error's text.
    std::optional<std::string> memory_error;
    friend bool operator==(const LibraryNotice&, const LibraryNotice&) = default;
};

using LibraryWorker = vuro::persist::DatabaseWorker;

// Where the library lives: none keeps it in memory.
using LibraryLocation = std::optional<std::filesystem::path>;

// The container over `location` with the history and bookmark models, the
// row cache limited to 2048 rows.
vuro::persist::DbResult<vuro::Rc<vuro::persist::ModelContainer>> library_container_open(LibraryLocation location);

// One process's library: opened on first use by exactly one thread, others
// waiting for it. Tests make their own; the browser uses `library_store`.
class LibraryStore {
public:
    struct Options {
        bool memory = false;                               // asked for memory mode
        std::optional<std::filesystem::path> data_folder;  // none: memory mode
    };

    // The options the environment gives: `PELLIX_MEMORY_LIBRARY` and the
    // local data folder.
    static Options options_from_environment();

    explicit LibraryStore(Options options) : options_(std::move(options)) {}

    const LibraryWorker& get();
    // Set when the file could not be opened and the library runs in memory:
    // the error's display text.
    std::optional<std::string> fallback_error() const;
    // Once the library is open: the notice for the user, the first time it
    // is asked for; none when there is nothing to tell or it was taken.
    std::optional<LibraryNotice> take_notice();
    // Returns once every write queued before it is committed and folded from
    // the write-ahead log into the file, so that "library.db" alone holds
    // the library (a copy or backup of it, or a lost log, loses nothing).
    void flush();
    // Queues making a new library's search index on the worker, the first
    // time only; see `library_store_warm_search`.
    void index_search();

private:
    LibraryWorker open();
    // Answers whether the file was moved.
    bool set_aside_damaged(const std::filesystem::path& file, const vuro::persist::DbError& error);

    Options options_;
    std::once_flag once_;
    std::once_flag indexed_;
    bool index_waits_ = false;  // set once, while opening
    std::optional<LibraryWorker> worker_;
    mutable std::mutex lock_;
    LibraryNotice notice_;
    bool notice_taken_ = false;
};

// The process's library worker, opening it on first use from any thread.
const LibraryWorker& library_store();
// The body of the detached warm-up thread the root set-up starts.
void library_store_warm_up();
// The process library's `flush`, the last step before exit: the process
// ends without running static destructors, so nothing else would wait for
// the writes or close the database.
void library_store_flush();
// Queues a new library's search index and the address search's warm-up on
// the library worker, the first time only: called once the first page has
// loaded, or at the first search typed before that, so that neither takes
// time from the first frame or page and the first keystroke finds the
// library's pages already read.
void library_store_warm_search();
// Present when this run keeps the library in memory after a failed open.
std::optional<std::string> library_store_fallback_error();
// The process library's notice for the user, once (see `take_notice`).
std::optional<LibraryNotice> library_store_take_notice();

}  // namespace pellix
