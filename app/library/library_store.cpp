#include "library/library_store.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "library/history_text_index.hpp"
#include "library/library_queries.hpp"
#include "library/library_records.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/persistence/row_cache.hpp"
#include "vuro/persistence/table_sync.hpp"
#include "vuro/spec/app_dirs.hpp"

namespace pellix {

namespace db = vuro::persist;

namespace {

constexpr std::uint64_t kLibraryRowCacheLimit = 2048;
constexpr std::uint32_t kBusyTimeoutMs = 5000;
// A search per keystroke reads the best-ranked entries and the text index
// again and again: reads go through a memory map of the file (up to 256 MiB)
// instead of one read call per page, and 16 MiB of pages stay cached. An
// array, not a literal: start-up reads it, and the release link keeps named
// constants with the others start-up reads (app/type-names.ld).
constexpr char kLibraryPragmas[] = "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -16384;";

db::DbResult<vuro::Rc<db::ModelContainer>> container_open(LibraryLocation location) {
    db::ConnectionOptions options;
    options.path = std::move(location);
    options.busy_timeout_ms = kBusyTimeoutMs;
    options.wal = true;
    options.foreign_keys = true;
    options.on_open = vuro::SharedFn<void(db::ConnectionBackend&)>(
        [](db::ConnectionBackend& connection) { (void)connection.execute_batch(kLibraryPragmas); });
    db::StoreSchema schema = db::persist_schema_add_model<Bookmark>(db::persist_schema_add_model<HistoryEntry>({}));
    auto container = db::store_container_open(std::move(options), std::move(schema), {});
    if (!container) return container;
    db::set_row_cache_limit(**container, kLibraryRowCacheLimit);
    return container;
}

db::DbResult<LibraryWorker> start_worker(LibraryLocation location) {
    return LibraryWorker::start({}, [location = std::move(location)]() -> db::DbResult<vuro::Rc<db::ModelContainer>> {
        if (location) {
            const std::filesystem::path folder = location->parent_path();
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (error)
                return db::db_fail(db::DbErrorKind::Driver,
                                   fmt::format("creating {}: {}", folder.string(), error.message()));
        }
        return container_open(location);
    });
}

// A new library, or one from before the text index, is indexed on the
// worker, so that the opening does not wait for it; searches read every
// entry until then. A failure rolls the whole step back.
void index_on_worker(const LibraryWorker& worker) {
    (void)worker.submit_edit<bool>(false, [](db::ModelContainer& container) -> db::DbResult<bool> {
        auto indexed = history_text_index_ensure_within(container);
        if (indexed) return true;
        vuro::log_warn(kLibraryLogTarget, "the history text index could not be made: {}", indexed.error().display());
        return vuro::propagate_error(indexed);
    });
}

// SQLite's own words for a file whose content it cannot use. Other
// failures (a locked file, a missing permission, a newer schema) say
// nothing about the file's content, which is then left alone.
bool is_damaged_database(const db::DbError& error) {
    static constexpr std::string_view kDamage[] = {"file is not a database", "database disk image is malformed",
                                                   "malformed database schema"};
    return error.kind == db::DbErrorKind::Driver &&
           std::ranges::any_of(kDamage, [&](std::string_view words) { return error.message.contains(words); });
}

std::filesystem::path with_suffix(std::filesystem::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

}  // namespace

db::DbResult<vuro::Rc<db::ModelContainer>> library_container_open(LibraryLocation location) {
    auto container = container_open(std::move(location));
    if (!container) return container;
    // Without its index the search still finds the same rows, only slower.
    if (auto indexed = history_text_index_ensure(**container); !indexed)
        vuro::log_warn(kLibraryLogTarget, "the history text index could not be made: {}", indexed.error().display());
    return container;
}

LibraryStore::Options LibraryStore::options_from_environment() {
    const char* memory = std::getenv("PELLIX_MEMORY_LIBRARY");
    return {memory != nullptr && std::string_view(memory) == "1", vuro::spec_local_data_dir()};
}

const LibraryWorker& LibraryStore::get() {
    std::call_once(once_, [this] { worker_.emplace(open()); });
    return *worker_;
}

std::optional<std::string> LibraryStore::fallback_error() const {
    std::lock_guard guard(lock_);
    return notice_.memory_error;
}

std::optional<LibraryNotice> LibraryStore::take_notice() {
    std::lock_guard guard(lock_);
    if (notice_taken_ || notice_ == LibraryNotice{}) return std::nullopt;
    notice_taken_ = true;
    return notice_;
}

LibraryWorker LibraryStore::open() {
    LibraryLocation location;
    if (!options_.memory && options_.data_folder) location = *options_.data_folder / "library.db";
    std::error_code unknown;  // a file that cannot be looked at counts as one from before
    const bool made_now = !location || (!std::filesystem::exists(*location, unknown) && !unknown);
    auto opened = start_worker(location);
    if (!opened && location && is_damaged_database(opened.error())) {
        if (set_aside_damaged(*location, opened.error())) opened = start_worker(location);
    }
    if (opened) {
        // A new library has nothing to index yet: its index waits for the
        // search's warm-up, so that making it takes no time from the first
        // page. One from before the index is indexed at once.
        if (made_now) {
            index_waits_ = true;
        } else {
            index_on_worker(*opened);
        }
        return std::move(*opened);
    }
    const std::string error = opened.error().display();
    vuro::log_error(kLibraryLogTarget, "the library could not open ({}); this session keeps it in memory", error);
    {
        std::lock_guard guard(lock_);
        notice_.memory_error = error;
    }
    auto memory = start_worker(std::nullopt);
    if (!memory) vuro::panic(fmt::format("in-memory library: {}", memory.error().debug()));
    return std::move(*memory);
}

void LibraryStore::index_search() {
    const LibraryWorker& worker = get();
    std::call_once(indexed_, [&] {
        if (index_waits_) index_on_worker(worker);
    });
}

void LibraryStore::flush() {
    // The worker runs its jobs in order: the checkpoint answered is every earlier write done.
    auto done = get().submit_checkpoint().wait();
    if (!done) {
        vuro::log_warn(kLibraryLogTarget, "the library's log was not folded into its file ({})",
                       done.error().display());
    }
}

// The log goes with the file: replayed into a new library it would bring
// back pages of the damaged one. The shared-memory index is rebuilt from
// the log whenever it is missing.
bool LibraryStore::set_aside_damaged(const std::filesystem::path& file, const db::DbError& error) {
    vuro::log_warn(kLibraryLogTarget, "the library is damaged ({}); it is moved aside", error.display());
    const auto moved = vuro::move_aside(file);
    if (!moved) return false;
    std::error_code ignored;
    std::filesystem::rename(with_suffix(file, "-wal"), with_suffix(*moved, "-wal"), ignored);
    std::filesystem::remove(with_suffix(file, "-shm"), ignored);
    std::lock_guard guard(lock_);
    notice_.moved_to = *moved;
    return true;
}

namespace {

LibraryStore& process_library() {
    static LibraryStore store(LibraryStore::options_from_environment());
    return store;
}

}  // namespace

const LibraryWorker& library_store() { return process_library().get(); }

void library_store_warm_up() { (void)library_store(); }

void library_store_flush() { process_library().flush(); }

void library_store_warm_search() {
    static std::once_flag warmed;
    std::call_once(warmed, [] {
        process_library().index_search();
        (void)library_store().submit_read<std::monostate>(
            false, [](db::ModelContainer& container) -> db::DbResult<std::monostate> {
                if (auto done = library_search_warm(container); !done) return vuro::propagate_error(done);
                return std::monostate{};
            });
    });
}

std::optional<std::string> library_store_fallback_error() { return process_library().fallback_error(); }

std::optional<LibraryNotice> library_store_take_notice() { return process_library().take_notice(); }

}  // namespace pellix
