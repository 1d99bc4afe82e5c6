// Helpers for the persistence tests: a private folder per test for file
// databases, a raw SQLite handle to build fixtures in older shapes and to
// read `sqlite_master` back, and the library schema the browser opens.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vuro/base/panic.hpp"
#include "vuro/model/testing/sample_records.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/table_sync.hpp"
#include "vuro/testing/support.hpp"

// The sample records carry the browser library's pinned constants, so the
// tests read and write files of the same fingerprints as a stored library.
namespace vuro::persist {
template <>
struct PersistTraits<testing::HistoryEntry> {
    static constexpr std::uint64_t declaration_constant = 0x3dc2be5d67409070ull;
    static constexpr std::uint64_t declaration_shape = 0x01b24a71caf46671ull;
};
template <>
struct PersistTraits<testing::Bookmark> {
    static constexpr std::uint64_t declaration_constant = 0x968010635285b6acull;
    static constexpr std::uint64_t declaration_shape = 0x0118a41f085b22b0ull;
};
}  // namespace vuro::persist

namespace persist_test {

namespace vp = vuro::persist;

using vuro::testing::TempDir;

// A pending set of one store's records, in the given order.
inline vp::ChangeSet change_set_of(std::uint64_t store, std::vector<std::pair<vuro::RecordKey, vp::ChangeKind>> ops) {
    vp::ChangeSet set;
    for (auto& [key, kind] : ops) {
        set.order.push_back({store, key});
        set.model_keys[store].push_back(key);
        set.ops.emplace(vp::StoreRecord{store, key}, std::move(kind));
    }
    return set;
}

// A raw connection for building fixtures and reading files back.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
        // A worker that is closing its connection checkpoints under a lock for a moment.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error != nullptr ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(text + " in " + sql);
        }
    }

    // Every row as texts ("NULL" for NULL), columns joined by "|".
    std::vector<std::string> rows(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        std::vector<std::string> out;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i > 0) row += "|";
                const auto* text = sqlite3_column_text(statement, i);
                row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

inline vp::StoreSchema library_schema() {
    return vp::persist_schema_add_model<vuro::testing::Bookmark>(
        vp::persist_schema_add_model<vuro::testing::HistoryEntry>({}));
}

inline vp::ConnectionOptions library_options(std::optional<std::filesystem::path> path) {
    vp::ConnectionOptions options;
    options.path = std::move(path);
    options.busy_timeout_ms = 5000;
    options.wal = true;
    options.foreign_keys = true;
    return options;
}

inline vp::DbResult<vuro::Rc<vp::ModelContainer>> open_library(std::optional<std::filesystem::path> path) {
    return vp::store_container_open(library_options(std::move(path)), library_schema(), {});
}

using vuro::testing::on_fresh_thread;
using vuro::testing::stop_text;

}  // namespace persist_test
