// The one SQLite connection of a store container, behind `ConnectionBackend`:
// every statement of the persistence layer runs through its seven operations.
// Parameters are always bound, never spliced into the text. Statements run
// again and again are kept prepared in a cache of 16, keyed by exact SQL text.
//
// Single thread: the connection is opened without SQLite's mutex and is used
// only on the thread of its container; the operations are not re-entrant (a
// row callback must not use the same connection).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/model/sql_value.hpp"
#include "vuro/persistence/db_error.hpp"

namespace vuro::persist {

// One result row handed to a query callback; values in column order.
class SqlRow {
public:
    explicit SqlRow(std::span<const SqlValue> values) : values_(values) {}

    std::size_t len() const { return values_.size(); }
    bool is_empty() const { return values_.empty(); }
    // A copy of the value; an index at or past the end reads as Null.
    SqlValue get(std::size_t index) const { return index < values_.size() ? values_[index] : SqlValue::null(); }
    std::span<const SqlValue> values() const { return values_; }

private:
    std::span<const SqlValue> values_;
};

// A borrowed callable for the length of one call; never stored.
template <class Sig>
class FnRef;

template <class R, class... Args>
class FnRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> && std::is_invocable_r_v<R, F&, Args...>)
        FnRef(F&& f)  // NOLINT: implicit, like a closure literal
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

using RowCallback = FnRef<void(const SqlRow&)>;
using NamedRowCallback = FnRef<void(std::span<const std::string>, const SqlRow&)>;

class ConnectionBackend {
public:
    virtual ~ConnectionBackend() = default;

    // Runs one statement; answers the connection's changed-row count.
    virtual DbResult<std::uint64_t> execute(std::string_view sql, std::span<const SqlValue> params) = 0;
    // Runs one statement (cached) and calls `on_row` for each row.
    virtual DbStatus query(std::string_view sql, std::span<const SqlValue> params, RowCallback on_row) = 0;
    virtual DbStatus begin() = 0;     // "BEGIN", deferred
    virtual DbStatus commit() = 0;    // "COMMIT"
    virtual DbStatus rollback() = 0;  // "ROLLBACK"
    // Whether a transaction is open. SQLite ends one by itself when a write
    // in it fails for a full disk or an I/O error.
    virtual bool in_transaction() const = 0;
    // Runs every statement of the text in order; rows are ignored.
    virtual DbStatus execute_batch(std::string_view sql) = 0;
    // Like `query`, prepared afresh and finalized, with the result column names.
    virtual DbStatus query_uncached(std::string_view sql, std::span<const SqlValue> params,
                                    NamedRowCallback on_row) = 0;
};

struct ConnectionOptions {
    std::optional<std::filesystem::path> path;  // none: a private in-memory database
    std::optional<std::string> encryption_key;  // not built in: any value refuses the open
    std::uint32_t busy_timeout_ms = 0;
    bool wal = false;                                           // write-ahead logging (files only)
    bool foreign_keys = false;                                  // enforce foreign-key constraints
    std::optional<SharedFn<void(ConnectionBackend&)>> on_open;  // runs last
    // Receives the text of every statement run, with "?" where values are
    // bound: bound values are never handed out.
    std::optional<SharedFn<void(std::string_view)>> trace;
};

inline constexpr std::string_view kEncryptionUnsupported = "this build has no encryption — enable the `cipher` feature";

DbResult<std::unique_ptr<ConnectionBackend>> connection_open(ConnectionOptions options);

}  // namespace vuro::persist
