// The SQLite side of `ConnectionBackend`: statement cache, binding, row
// reading, the `vuro_fold` function and the trace hook.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/text.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/query_filter.hpp"

namespace vuro::persist {

namespace {

// URI lets a name starting with file: carry open options. NOMUTEX drops SQLite's lock per
// connection, so two threads must not use one connection at the same time.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);
constexpr std::size_t kStatementCacheCapacity = 16;
constexpr std::string_view kConnectionLog = "vuro::persistence::connection";

std::string named_sql(std::string_view error_text, std::string_view sql) {
    return fmt::format("{} in `{}`", error_text, sql);
}

// Copies the text at once, because SQLite may overwrite its buffer on the next call on the
// connection.
std::string connection_error_text(sqlite3* db) { return sqlite3_errmsg(db); }

// State behind one connection's trace hook. SQLite holds a raw pointer to it, so it has to stay at
// one address until the database is closed. The last statement, compared by address only, and its
// step count let trace_callback tell a new run from an event nested in the same run.
struct TraceContext {
    SharedFn<void(std::string_view)> report;
    sqlite3_stmt* last_reported = nullptr;
    int last_vm_step = -1;
};

// The report runs inside SQLite's C code, which an exception must not unwind through, so it is
// called by way of contain_void.
void trace_report(TraceContext& context, std::string_view text) {
    contain_void(kConnectionLog, "trace function stopped", [&] { context.report(text); });
}

// Reports the statement text as prepared, with its "?" placeholders: the
// bound values stay out of every trace.
int trace_callback(unsigned type, void* raw_context, void* raw_statement, void* raw_text) {
    if (type != SQLITE_TRACE_STMT || raw_context == nullptr) return 0;
    auto& context = *static_cast<TraceContext*>(raw_context);
    auto* statement = static_cast<sqlite3_stmt*>(raw_statement);
    const char* text = static_cast<const char*>(raw_text);
    const std::string_view sql = text != nullptr ? std::string_view(text) : std::string_view();
    const bool reportable = text != nullptr && utf8_is_valid(sql);
    // SQLite passes triggers as text that starts with --; it is reported as it stands and leaves
    // the remembered statement alone.
    if (reportable && sql.size() >= 2 && sql.starts_with("--")) {
        trace_report(context, sql);
        return 0;
    }
    const int vm_steps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
    const int runs = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_RUN, 0);
    // An event for the same statement with no steps counted in between belongs to the run already
    // reported. With 120 steps at the last report, another event at 120 is a foreign-key action,
    // while one at 135 is a new run and shows the SQL. A run count of 0 is treated as a new run,
    // even at an address an earlier statement had.
    if (runs != 0 && statement == context.last_reported && vm_steps == context.last_vm_step) {
        trace_report(context, "-- foreign-key action");
        return 0;
    }
    context.last_reported = statement;
    context.last_vm_step = vm_steps;
    if (reportable) trace_report(context, sql);
    return 0;
}

// Text goes through query_fold_text and any other type gives NULL. The function is registered with
// exactly one argument, so args[0] is there.
void vuro_fold(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(args[0]));
    try {
        const std::string folded = query_fold_text(std::string_view(bytes == nullptr ? "" : bytes, size));
        sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (...) {
        sqlite3_result_error_nomem(context);
    }
}

// Follows the type of the stored value, not the declared type of the column. The result owns its
// bytes, because SQLite's pointers end with the next step or reset.
SqlValue read_column(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: return SqlValue::integer(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT: return SqlValue::real(sqlite3_column_double(statement, column));
        case SQLITE_TEXT: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            return SqlValue::text(utf8_lossy(std::string_view(bytes == nullptr ? "" : bytes, size)));
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
            return SqlValue::blob(bytes == nullptr ? std::vector<std::uint8_t>() : std::vector(bytes, bytes + size));
        }
        default: return SqlValue::null();
    }
}

// Into `row`, whose room is kept from one row to the next.
void read_row(sqlite3_stmt* statement, std::vector<SqlValue>& row) {
    const int count = sqlite3_column_count(statement);
    row.clear();
    for (int i = 0; i < count; ++i) row.push_back(read_column(statement, i));
}

// Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite copy text and blobs, since a cached
// statement keeps its bindings after the caller's values are gone.
int bind_value(sqlite3_stmt* statement, int index, const SqlValue& value) {
    switch (value.kind()) {
        case SqlValueKind::Null: return sqlite3_bind_null(statement, index);
        case SqlValueKind::Int: return sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value.value));
        case SqlValueKind::Real: return sqlite3_bind_double(statement, index, std::get<double>(value.value));
        case SqlValueKind::Text: {
            const auto& text = std::get<std::string>(value.value);
            return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        case SqlValueKind::Blob: {
            const auto& bytes = std::get<std::vector<std::uint8_t>>(value.value);
            // An empty blob stays a zero-length blob, never NULL.
            if (bytes.empty()) return sqlite3_bind_zeroblob(statement, index, 0);
            return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        }
    }
    return SQLITE_MISUSE;
}

class SqliteConnection;

// A prepared statement held for one operation; reset and handed back (to the
// cache, or finalized) however the operation ends.
class StatementLease {
public:
    StatementLease(SqliteConnection& owner, std::string sql, sqlite3_stmt* statement, bool cached)
        : owner_(owner), sql_(std::move(sql)), statement_(statement), cached_(cached) {}
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;
    ~StatementLease();

    sqlite3_stmt* get() const { return statement_; }

private:
    SqliteConnection& owner_;
    std::string sql_;
    sqlite3_stmt* statement_;
    // Tells where the statement goes at the end, not where it came from: it can be true for a
    // freshly prepared one as well.
    bool cached_;
};

// One SQLite database handle with its cache of prepared statements. execute, query and
// query_uncached take a lease, bind the parameters, step the statement and leave the lease to
// clean up, on success and on error alike. execute_batch goes around the cache, as sqlite3_exec
// compiles its text itself.
class SqliteConnection final : public ConnectionBackend {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // sqlite3_close refuses while statements are unfinalized, so the cache is emptied first. The
    // trace context goes last, because SQLite can use its pointer until the handle is closed.
    ~SqliteConnection() override {
        for (auto& entry : cache_) sqlite3_finalize(entry.second);
        cache_.clear();
        sqlite3_close(db_);  // a failure to close is ignored
        trace_.reset();
    }

    sqlite3* db() const { return db_; }

    void install_trace(SharedFn<void(std::string_view)> report) {
        trace_ = std::make_unique<TraceContext>(TraceContext{std::move(report)});
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, trace_callback, trace_.get());
    }

    // Runs a statement that yields no rows and returns the changed row count. sqlite3_changes64
    // speaks of the latest INSERT, UPDATE or DELETE, so after a BEGIN the number is an older one.
    DbResult<std::uint64_t> execute(std::string_view sql, std::span<const SqlValue> params) override {
        auto lease = take(sql, true);
        if (!lease) return propagate_error(lease);
        sqlite3_stmt* statement = (*lease)->get();
        if (auto bound = bind_all(statement, sql, params); !bound) return propagate_error(bound);
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            return db_fail(DbErrorKind::Driver,
                           named_sql("Execute returned results - did you mean to call query?", sql));
        }
        if (rc != SQLITE_DONE) return db_fail(DbErrorKind::Driver, named_sql(connection_error_text(db_), sql));
        if (sqlite3_reset(statement) != SQLITE_OK) {
            return db_fail(DbErrorKind::Driver, named_sql(connection_error_text(db_), sql));
        }
        return static_cast<std::uint64_t>(sqlite3_changes64(db_));
    }

    DbStatus query(std::string_view sql, std::span<const SqlValue> params, RowCallback on_row) override {
        auto lease = take(sql, true);
        if (!lease) return propagate_error(lease);
        return run_query((*lease)->get(), sql, params, [&](const SqlRow& row) { on_row(row); });
    }

    DbStatus begin() override { return transaction_control("BEGIN"); }
    DbStatus commit() override { return transaction_control("COMMIT"); }
    DbStatus rollback() override { return transaction_control("ROLLBACK"); }
    // Asks SQLite itself, so a BEGIN run through execute is noticed too, and so is a rollback
    // SQLite made on its own.
    bool in_transaction() const override { return sqlite3_get_autocommit(db_) == 0; }

    // Accepts several statements but no parameters, and drops their rows. It stops at the first
    // error, and what ran before stays unless a transaction is rolled back.
    DbStatus execute_batch(std::string_view sql) override {
        auto failed = exec_text(sql);
        if (failed) return db_fail(DbErrorKind::Driver, *failed + " in batch");
        return {};
    }

    // Finalizes the statement afterwards instead of caching it. One vector of column names, read
    // before the first step, is passed along with each row.
    DbStatus query_uncached(std::string_view sql, std::span<const SqlValue> params, NamedRowCallback on_row) override {
        auto lease = take(sql, false);
        if (!lease) return propagate_error(lease);
        sqlite3_stmt* statement = (*lease)->get();
        std::vector<std::string> names;
        const int count = sqlite3_column_count(statement);
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            names.emplace_back(name == nullptr ? "" : name);
        }
        return run_query(statement, sql, params, [&](const SqlRow& row) { on_row(names, row); });
    }

    // Runs a whole text; the SQLite error text of a failure.
    std::optional<std::string> exec_text(std::string_view sql) {
        const std::string text(sql);
        char* message = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
        std::string error = message != nullptr ? message : connection_error_text(db_);
        sqlite3_free(message);
        return error;
    }

    // Expects a statement that has been reset. The newest goes to the front; a 17th entry causes
    // the last, used longest ago, to be finalized.
    void give_back(std::string sql, sqlite3_stmt* statement) {
        cache_.insert(cache_.begin(), {std::move(sql), statement});
        if (cache_.size() <= kStatementCacheCapacity) return;
        sqlite3_finalize(cache_.back().second);
        cache_.pop_back();
    }

private:
    DbStatus transaction_control(std::string_view sql) {
        auto done = execute(sql, {});
        if (!done) return propagate_error(done);
        return {};
    }

    // A cached statement leaves the cache while it is leased. If a row callback runs the same SQL
    // again, it does not find that entry and gets another statement, so the outer query keeps its
    // position.
    DbResult<std::unique_ptr<StatementLease>> take(std::string_view sql, bool cached) {
        if (cached) {
            auto found = std::ranges::find_if(cache_, [&](const auto& entry) { return entry.first == sql; });
            if (found != cache_.end()) {
                auto entry = std::move(*found);
                cache_.erase(found);
                return std::make_unique<StatementLease>(*this, std::move(entry.first), entry.second, true);
            }
        }
        auto statement = prepare(sql);
        if (!statement) return propagate_error(statement);
        return std::make_unique<StatementLease>(*this, std::string(sql), *statement, cached);
    }

    DbResult<sqlite3_stmt*> prepare(std::string_view sql) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK) {
            return db_fail(DbErrorKind::Driver, named_sql(connection_error_text(db_), sql));
        }
        // Empty text or a lone comment compiles to no statement and still returns SQLITE_OK.
        if (statement == nullptr) return db_fail(DbErrorKind::Driver, named_sql("no SQL statement given", sql));
        if (has_second_statement(sql, tail)) {
            sqlite3_finalize(statement);
            return db_fail(DbErrorKind::Driver, named_sql("Multiple statements provided", sql));
        }
        return statement;
    }

    // Anything but whitespace, semicolons and comments after the first statement.
    bool has_second_statement(std::string_view sql, const char* tail) {
        if (tail == nullptr) return false;
        // Compiles the remainder without running it. In "SELECT 1; SELECT 2" the first statement
        // takes 9 characters and the rest compiles, so there is a second; in "SELECT 1; -- done"
        // the rest gives no statement. A rest that fails to compile counts as one too.
        const auto consumed = static_cast<std::size_t>(tail - sql.data());
        if (consumed >= sql.size()) return false;
        const std::string_view rest = sql.substr(consumed);
        sqlite3_stmt* second = nullptr;
        const int rc = sqlite3_prepare_v2(db_, rest.data(), static_cast<int>(rest.size()), &second, nullptr);
        if (second != nullptr) sqlite3_finalize(second);
        return rc != SQLITE_OK || second != nullptr;
    }

    DbStatus bind_all(sqlite3_stmt* statement, std::string_view sql, std::span<const SqlValue> params) {
        const auto needed = static_cast<std::size_t>(sqlite3_bind_parameter_count(statement));
        // SQLite reads an unbound parameter as NULL, and a cached statement would keep values of
        // its last run. The exact count makes sure that each one is set anew.
        if (needed != params.size()) {
            return db_fail(DbErrorKind::Driver,
                           named_sql(fmt::format("Wrong number of parameters passed to query. Got {}, needed {}",
                                                 params.size(), needed),
                                     sql));
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (bind_value(statement, static_cast<int>(i + 1), params[i]) != SQLITE_OK) {
                return db_fail(DbErrorKind::Driver, named_sql(connection_error_text(db_), sql));
            }
        }
        return {};
    }

    // Binds, then steps until SQLITE_DONE. The statement must come in reset, and rows delivered
    // before an error are not taken back.
    template <class F>
    DbStatus run_query(sqlite3_stmt* statement, std::string_view sql, std::span<const SqlValue> params, F&& on_row) {
        if (auto bound = bind_all(statement, sql, params); !bound) return bound;
        std::vector<SqlValue> values;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) return db_fail(DbErrorKind::Driver, connection_error_text(db_));
            read_row(statement, values);
            // The vector is refilled for the next row, so a callback that keeps data has to copy
            // it, as collect_rows does.
            on_row(SqlRow(values));
        }
        if (sqlite3_reset(statement) != SQLITE_OK) return db_fail(DbErrorKind::Driver, connection_error_text(db_));
        return {};
    }

    sqlite3* db_;
    std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;  // most recently used first
    std::unique_ptr<TraceContext> trace_;
};

// Reset comes first, as a statement left in mid-result would keep its read lock and a cached one
// must start afresh. Defined after SqliteConnection because it calls give_back.
StatementLease::~StatementLease() {
    sqlite3_reset(statement_);
    if (cached_) {
        owner_.give_back(std::move(sql_), statement_);
        return;
    }
    sqlite3_finalize(statement_);
}

// SQLite's page cache sets out a block of twenty pages for each database a
// connection opens, writing into every page of it before one is read, and
// a mapped database reads most of its pages without the cache. Without the
// block, a page's memory is taken as it is cached. SQLite takes the setting
// only before it starts, so the first connection gives it.
void take_cache_pages_as_cached() {
    static const int once = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    (void)once;  // refused where SQLite started before: its block stays
}

}  // namespace

DbResult<std::unique_ptr<ConnectionBackend>> connection_open(ConnectionOptions options) {
    take_cache_pages_as_cached();
    const bool in_memory = !options.path.has_value();
    const std::string name = in_memory ? std::string(":memory:") : options.path->string();
    // c_str would end at the NUL and open a file with a shorter name.
    if (name.find('\0') != std::string::npos) {
        return db_fail(DbErrorKind::Driver, "the database path holds a NUL character");
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, kOpenFlags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, unless it has no memory for one, so
        // the handle is asked for the message and then closed.
        std::string error = db != nullptr ? connection_error_text(db) : std::string(sqlite3_errstr(rc));
        sqlite3_close(db);
        return db_fail(DbErrorKind::Driver, std::move(error));
    }
    // From here the object owns db, so each early return closes it.
    auto connection = std::make_unique<SqliteConnection>(db);
    // A key is refused rather than ignored, so the caller does not get an unencrypted database in
    // its place.
    if (options.encryption_key) return db_fail(DbErrorKind::Unsupported, std::string(kEncryptionUnsupported));
    if (options.trace) connection->install_trace(std::move(*options.trace));
    // SQLITE_DETERMINISTIC promises the same result for the same input, which SQLite requires of
    // functions used in indexes; query_fold_text has to keep to that.
    if (sqlite3_create_function_v2(db, "vuro_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, vuro_fold, nullptr,
                                   nullptr, nullptr) != SQLITE_OK) {
        return db_fail(DbErrorKind::Driver, "registering vuro_fold: " + connection_error_text(db));
    }
    // A wait of 3000000000 ms is cut to 2147483647, as a plain cast to int would turn it negative
    // and SQLite would then not wait.
    if (sqlite3_busy_timeout(db, static_cast<int>(std::min<std::uint32_t>(options.busy_timeout_ms, INT32_MAX))) !=
        SQLITE_OK) {
        return db_fail(DbErrorKind::Driver, connection_error_text(db));
    }
    // SQLite keeps this setting per connection and not in the file, so it is given at each open.
    if (options.foreign_keys) {
        if (auto failed = connection->exec_text("PRAGMA foreign_keys = ON;")) {
            return db_fail(DbErrorKind::Driver, std::move(*failed));
        }
    }
    if (options.wal && !in_memory) {
        // With the log, NORMAL keeps every commit through a crash of the
        // process and syncs only at checkpoints. Set first, it also spares
        // a new file a sync of the journal used to switch it to the log.
        if (auto failed = connection->exec_text("PRAGMA synchronous = NORMAL;")) {
            return db_fail(DbErrorKind::Driver, std::move(*failed));
        }
        if (auto failed = connection->exec_text("PRAGMA journal_mode = WAL;")) {
            return db_fail(DbErrorKind::Driver, std::move(*failed));
        }
    }
    if (options.on_open) (*options.on_open)(*connection);
    return std::unique_ptr<ConnectionBackend>(std::move(connection));
}

}  // namespace vuro::persist
