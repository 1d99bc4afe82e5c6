// The library (history and bookmarks): one SQLite database served by one
// database worker, opened once per process and kept until exit. The file is
// "library.db" in the local data folder; `PELLIX_MEMORY_LIBRARY=1`, or no
// data folder, keeps it in memory instead.
//
// When the file cannot be opened the run goes on with an empty library in
// memory: the file itself is left exactly as it was (it is never created
// afresh, truncated or replaced), one error line is logged, and the
// fallback notice is kept for the browser's status message, so the user
// learns that this session's history will not be saved.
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
        bool memory = false;                                // asked for memory mode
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

private:
    LibraryWorker open();

    Options options_;
    std::once_flag once_;
    std::optional<LibraryWorker> worker_;
    mutable std::mutex lock_;
    std::optional<std::string> fallback_error_;
};

// The process's library worker, opening it on first use from any thread.
const LibraryWorker& library_store();
// The body of the detached warm-up thread the root set-up starts.
void library_store_warm_up();
// Present when this run keeps the library in memory after a failed open.
std::optional<std::string> library_store_fallback_error();

}  // namespace pellix
