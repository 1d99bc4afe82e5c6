/*
 * Brings one SQLite table in line with its model declaration, inside a transaction the caller has
 * already begun. The plan in the request selects one of three routes: create the table, alter it
 * in place, or rebuild it by copying into a new table and renaming. All routes then share the same
 * tail: planned indexes, the side-table step, the fingerprint and the commit. An error ends the
 * change and is answered with a rollback, except that a trigger which cannot be re-created only
 * becomes a note. Notes are collected during a rebuild and reported after the commit.
 */
#include "vuro/persistence/table_apply.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/persistence/schema_table.hpp"

namespace vuro::persist {

namespace {

constexpr std::string_view kTableApplyLog = "vuro::persistence::rebuild";

// Drops whatever value the backend returns on success and keeps only the error, so callers can
// chain statements with one check each. Only values can be bound through `params`; table and
// column names have to be quoted into the SQL text by the caller.
DbStatus execute_on(ModelContainer& container, std::string_view sql, std::span<const SqlValue> params = {}) {
    return with_connection(container, [&](ConnectionBackend& connection) -> DbStatus {
        auto done = connection.execute(sql, params);
        if (!done) return propagate_error(done);
        return {};
    });
}

DbStatus execute_batch_on(ModelContainer& container, std::string_view sql) {
    return with_connection(container, [&](ConnectionBackend& connection) { return connection.execute_batch(sql); });
}

std::vector<DeclaredColumn> declared_columns(ModelContainer& container, const ModelDeclaration& model) {
    // The borrow ends when this function returns, so callers can run statements afterwards without
    // still holding the relations.
    auto relations = container.relations.borrow();
    return persist_declared_columns(model, *relations);
}

// What a rebuild could not carry over; reported once the rebuild committed.
using DroppedNotes = std::vector<std::string>;

// Removes the `_fts` table of this table together with its three triggers and its `_fts_keys`
// table. It runs before the other steps, so those triggers neither fire during later updates nor
// turn up among the triggers a rebuild saves. Without an `_fts` table nothing is touched.
DbStatus drop_full_text_leftovers(ModelContainer& container, const TableRef& table) {
    auto exists = persist_table_exists(container, table.table + "_fts");
    if (!exists) return propagate_error(exists);
    if (!*exists) return {};
    for (std::string_view suffix : {"ai", "ad", "au"}) {
        // For a table `notes` the names are `notes_fts_ai`, `notes_fts_ad` and `notes_fts_au`.
        // They go before the `_fts` table itself, since SQLite keeps triggers on one table when
        // another table they write to is dropped.
        const std::string trigger = fmt::format("{}_fts_{}", table.table, suffix);
        if (auto dropped = execute_on(container, "DROP TRIGGER IF EXISTS " + persist_quote_identifier(trigger));
            !dropped) {
            return dropped;
        }
    }
    if (auto dropped = execute_on(container, "DROP TABLE " + persist_quote_suffixed(table, "_fts")); !dropped) {
        return dropped;
    }
    return execute_on(container, "DROP TABLE IF EXISTS " + persist_quote_suffixed(table, "_fts_keys"));
}

// Runs the plan in a fixed order: drop indexes, add columns, drop columns. SQLite refuses to drop
// a column that an index still uses, so the index drops must stay first.
DbStatus apply_in_place(ModelContainer& container, const ModelDeclaration& model, const InPlaceChange& change) {
    const std::string table = persist_quote_identifier(model.table);
    for (const std::string& index : change.drop_indexes) {
        if (auto dropped = execute_on(container, "DROP INDEX IF EXISTS " + persist_quote_identifier(index)); !dropped) {
            return dropped;
        }
    }
    const std::vector<DeclaredColumn> declared = declared_columns(container, model);
    const std::vector<SqlValue> defaults = model.default_row();
    for (std::uint64_t row_index : change.add_columns) {
        // The plan stores a column's `row_index`, which is used here as a position in the declared
        // list. Both sides therefore have to derive from the same declaration; `at` throws on an
        // index out of range.
        const DeclaredColumn& column = declared.at(row_index);
        const std::string name = persist_quote_identifier(column.declaration.name);
        const SqlValue fallback = persist_default_value(defaults, column.row_index);
        std::string sql = fmt::format("ALTER TABLE {} ADD COLUMN {} {}", table, name,
                                      column_type_sql(column.declaration.column_type));
        // SQLite accepts a new NOT NULL column only with a non-NULL default, and the default must
        // be part of the statement text, hence a literal instead of a bound value. Existing rows
        // take that default at once.
        if (column.declaration.not_null != 0) {
            auto literal = persist_sql_literal(fallback);
            if (!literal) return propagate_error(literal);
            sql += " NOT NULL DEFAULT " + *literal;
        }
        if (column.foreign_key) sql += persist_foreign_key_clause(column);
        if (auto added = execute_on(container, sql); !added) return added;
        // A nullable column is added without a DEFAULT clause, so existing rows read NULL. When
        // the model's default is something else, say 5, this update writes 5 into each row that is
        // already stored.
        if (column.declaration.not_null == 0 && fallback.kind() != SqlValueKind::Null) {
            const SqlValue params[] = {fallback};
            if (auto filled = execute_on(container, fmt::format("UPDATE {} SET {} = ?", table, name), params);
                !filled) {
                return filled;
            }
        }
    }
    for (const std::string& column : change.drop_columns) {
        const std::string sql = fmt::format("ALTER TABLE {} DROP COLUMN {}", table, persist_quote_identifier(column));
        if (auto dropped = execute_on(container, sql); !dropped) return dropped;
    }
    return {};
}

// Name and CREATE statement as stored in `sqlite_master`. Both are copied out before a rebuild
// drops the old table, because SQLite removes a table's indexes and triggers along with it.
struct SavedObject {
    std::string name;
    std::string sql;
};

// Other people's indexes on the table whose columns are all still declared.
DbResult<std::vector<SavedObject>> saved_indexes(ModelContainer& container, const ModelDeclaration& model,
                                                 std::span<const DeclaredColumn> declared, const FileTable& file,
                                                 DroppedNotes& notes) {
    std::vector<SavedObject> kept;
    const SqlValue params[] = {SqlValue::text(std::string(model.table))};
    // Indexes that SQLite makes for UNIQUE and PRIMARY KEY constraints have a NULL `sql`, so the
    // filter leaves them out; they belong to the table definition and cannot be created by a
    // statement of their own.
    const std::string sql =
        fmt::format("SELECT name, sql FROM {} WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL",
                    persist_quote_identifier("sqlite_master"));
    auto ran = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(sql, params, [&](const SqlRow& row) {
            auto name = persist_value_text(row.get(0));
            // Own indexes are skipped because `create_planned_indexes` builds them again from the
            // declaration after the rebuild.
            if (!name || persist_is_own_index(*name, model.table)) return;
            auto index = std::ranges::find(file.indexes, *name, &FileIndex::name);
            if (index == file.indexes.end()) return;
            for (const std::string& column : index->columns) {
                const bool still_declared = std::ranges::any_of(
                    declared, [&](const DeclaredColumn& d) { return d.declaration.name == column; });
                if (still_declared) continue;
                notes.push_back(
                    fmt::format("index `{}` was not re-created: its column `{}` is no longer declared", *name, column));
                // One missing column is enough to give up the index, so an index yields at most
                // one note, naming the first undeclared column found.
                return;
            }
            if (auto text = persist_value_text(row.get(1))) kept.push_back({std::move(*name), std::move(*text)});
        });
    });
    if (!ran) return propagate_error(ran);
    return kept;
}

// The table's triggers in creation order. A trigger records its table name as
// written, so it is matched without regard to ASCII case, as SQLite names are.
DbResult<std::vector<SavedObject>> saved_triggers(ModelContainer& container, const ModelDeclaration& model) {
    std::vector<SavedObject> kept;
    const SqlValue params[] = {SqlValue::text(std::string(model.table))};
    const std::string sql = fmt::format(
        "SELECT name, sql FROM {} WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL ORDER "
        "BY rowid",
        persist_quote_identifier("sqlite_master"));
    auto ran = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(sql, params, [&](const SqlRow& row) {
            auto text = persist_value_text(row.get(1));
            if (!text) return;
            kept.push_back({row_text(row, 0), std::move(*text)});
        });
    });
    if (!ran) return propagate_error(ran);
    return kept;
}

// Builds the INSERT ... SELECT that fills the new table, with targets and select expressions in
// the same declared order. File columns that are no longer declared are not selected, so their
// data ends with the old table.
DbResult<std::string> copy_statement(const ModelDeclaration& model, std::span<const DeclaredColumn> declared,
                                     std::span<const SqlValue> defaults, const FileTable& file,
                                     const std::string& quoted_new) {
    std::vector<std::string_view> targets;
    std::string select;
    for (const DeclaredColumn& column : declared) {
        targets.push_back(column.declaration.name);
        if (!select.empty()) select += ", ";
        const std::string name = persist_quote_identifier(column.declaration.name);
        auto present = std::ranges::find(file.columns, column.declaration.name, &FileColumn::name);
        // A stored column is copied as it is unless it must become required while the file still
        // allows NULL. With a default of 0, such a column `n` is selected as `COALESCE("n", 0)`; a
        // column the file lacks is selected as the bare literal `0`.
        if (present != file.columns.end() && (!column.required() || present->not_null)) {
            select += name;
            continue;
        }
        auto literal = persist_sql_literal(persist_default_value(defaults, column.row_index));
        if (!literal) return propagate_error(literal);
        select += present != file.columns.end() ? fmt::format("COALESCE({}, {})", name, *literal) : *literal;
    }
    return fmt::format("INSERT INTO {} ({}) SELECT {} FROM {}", quoted_new, persist_join_quoted(targets), select,
                       persist_quote_identifier(model.table));
}

// Steps that replace the table; their errors are wrapped by the caller.
DbStatus replace_table(ModelContainer& container, const ModelDeclaration& model,
                       std::span<const DeclaredColumn> declared, std::span<const SqlValue> defaults,
                       const FileTable& file, std::span<const SavedObject> indexes) {
    const std::string quoted_old = persist_quote_identifier(model.table);
    const std::string quoted_new = persist_quote_identifier(std::string(model.table) + "_new");
    // A leftover table under the `_new` name would make the create below fail. Anything stored
    // under that name is lost here.
    if (auto dropped = execute_on(container, "DROP TABLE IF EXISTS " + quoted_new); !dropped) return dropped;
    if (auto created = persist_create_table(container, model, quoted_new); !created) return created;
    auto copy = copy_statement(model, declared, defaults, file, quoted_new);
    if (!copy) return propagate_error(copy);
    if (auto copied = execute_on(container, *copy); !copied) return copied;
    // The old table must go before the rename frees its name for the new one, and only after the
    // copy has succeeded.
    if (auto dropped = execute_on(container, "DROP TABLE " + quoted_old); !dropped) return dropped;
    // In legacy mode the rename leaves the text of views and triggers elsewhere in the schema
    // alone. The normal mode checks them too, and would fail on those that mention the table while
    // it is dropped.
    if (auto legacy = execute_batch_on(container, "PRAGMA legacy_alter_table = ON"); !legacy) return legacy;
    DbStatus renamed = execute_on(container, fmt::format("ALTER TABLE {} RENAME TO {}", quoted_new, quoted_old));
    if (auto restored = execute_batch_on(container, "PRAGMA legacy_alter_table = OFF"); !restored) return restored;
    if (!renamed) return renamed;
    // The saved statements name the table by its final name, so they can run only after the
    // rename.
    for (const SavedObject& index : indexes) {
        if (auto created = execute_on(container, index.sql); !created) return created;
    }
    return {};
}

// Reads indexes and triggers first, then replaces the table, then restores the triggers. Because
// triggers come last, they do not fire for the copied rows.
DbStatus apply_rebuild(ModelContainer& container, const ModelDeclaration& model, const FileTable& file,
                       DroppedNotes& notes) {
    const std::vector<DeclaredColumn> declared = declared_columns(container, model);
    const std::vector<SqlValue> defaults = model.default_row();
    auto indexes = saved_indexes(container, model, declared, file, notes);
    if (!indexes) return propagate_error(indexes);
    auto triggers = saved_triggers(container, model);
    if (!triggers) return propagate_error(triggers);
    if (auto replaced = replace_table(container, model, declared, defaults, file, *indexes); !replaced) {
        return std::unexpected(persist_rebuild_error(model.table, std::move(replaced.error())));
    }
    for (const SavedObject& trigger : *triggers) {
        auto created = execute_on(container, trigger.sql);
        if (!created) {
            // A trigger may refer to a column that is gone. Its failure is noted and the rebuild
            // goes on, whereas a saved index that fails to create stops the rebuild.
            notes.push_back(
                fmt::format("trigger `{}` was not re-created: {}", trigger.name, created.error().display()));
        }
    }
    return {};
}

DbStatus create_planned_indexes(ModelContainer& container, const ModelDeclaration& model,
                                std::span<const std::string> unique_columns) {
    std::vector<PlannedIndex> plan;
    {
        auto relations = container.relations.borrow();
        // The plan is computed under the borrow and run after it ends, so no statement executes
        // while the relations are held.
        plan = persist_index_plan(model, *relations, unique_columns);
    }
    for (const PlannedIndex& index : plan) {
        if (auto created = execute_on(container, persist_create_index_sql(index, model.table)); !created) {
            return created;
        }
    }
    return {};
}

DbStatus check_dangling_keys(ModelContainer& container, std::string_view table) {
    // The check covers the whole file and not just the rebuilt table, since the rows pointing at
    // it live in other tables. It runs before the commit; the message's claim that the file is
    // unchanged relies on the caller rolling back.
    auto violations =
        with_connection(container, [](ConnectionBackend& connection) { return persist_foreign_key_check(connection); });
    if (!violations) return propagate_error(violations);
    if (violations->empty()) return {};
    return db_fail(
        DbErrorKind::Schema,
        fmt::format("rebuilding `{}` leaves {} row(s) with a dangling foreign key ({}); the file is unchanged", table,
                    violations->size(), persist_fk_violation_display(violations->front())));
}

void report_dropped(ModelContainer& container, std::string_view table, const DroppedNotes& notes) {
    if (notes.empty()) return;
    std::string text;
    for (const std::string& note : notes) {
        log_warn(kTableApplyLog, "rebuilding `{}`: {}", table, note);
        // The prefix is written once and the notes are joined with semicolons: notes `a` and `b`
        // on table `t` give "rebuilding `t`: a; b". The log gets one line per note instead.
        text += text.empty() ? fmt::format("rebuilding `{}`: ", table) : std::string("; ");
        text += note;
    }
    persist_set_error_text(container, std::move(text));
}

}  // namespace

// Needs an open transaction and commits it on success; on error the transaction is left for the
// caller to end.
DbStatus persist_apply_table_change(ApplyRequest& request) {
    ModelContainer& container = request.container;
    const ModelDeclaration& model = request.model;
    if (auto dropped = drop_full_text_leftovers(container, request.table); !dropped) return dropped;
    DroppedNotes notes;
    std::vector<std::string> unique_columns;
    DbStatus applied;
    if (!request.change.file_table) {
        applied = persist_create_table(container, model, persist_quote_table(request.table));
    } else if (std::holds_alternative<RebuildChange>(request.change.plan)) {
        applied = apply_rebuild(container, model, *request.change.file_table, notes);
    } else {
        const auto& change = std::get<InPlaceChange>(request.change.plan);
        // Filled only on the in-place route. For a created or rebuilt table the list stays empty
        // when the index plan is made.
        unique_columns = change.unique_columns;
        applied = apply_in_place(container, model, change);
    }
    if (!applied) return applied;
    if (auto indexed = create_planned_indexes(container, model, unique_columns); !indexed) return indexed;
    if (request.rebuild) {
        if (auto checked = check_dangling_keys(container, model.table); !checked) return checked;
    }
    if (auto side = model.side_table_step(); !side) return side;
    // Written in the same transaction as the change, so a stored fingerprint cannot get ahead of
    // the table it describes.
    if (auto recorded = schema_write_fingerprint(container, model.table, request.fingerprint); !recorded) {
        return recorded;
    }
    if (auto committed = persist_commit(container); !committed) return committed;
    report_dropped(container, model.table, notes);
    return {};
}

DbStatus persist_apply_or_rollback(ApplyRequest request) {
    DbStatus applied = persist_apply_table_change(request);
    // The rollback's own result is ignored so that the caller sees the error that caused it. This
    // also covers a failed COMMIT.
    if (!applied) (void)execute_on(request.container, "ROLLBACK");
    return applied;
}

// `quoted_name` goes into the SQL unchanged, so it must already be quoted; the rebuild passes the
// `_new` name here.
DbStatus persist_create_table(ModelContainer& container, const ModelDeclaration& model, std::string_view quoted_name) {
    std::string definitions;
    for (const DeclaredColumn& column : declared_columns(container, model)) {
        if (!definitions.empty()) definitions += ", ";
        definitions += persist_column_definition(column);
    }
    const std::string sql = fmt::format("CREATE TABLE {} ({})", quoted_name, definitions);
    // SQLite builds that do not know STRICT reject the statement, so it is tried again without the
    // keyword. Any other error also leads to the second attempt, whose result is the one returned.
    if (execute_on(container, sql + " STRICT")) return {};
    return execute_on(container, sql);
}

DbStatus persist_commit(ModelContainer& container) { return execute_on(container, "COMMIT"); }

DbResult<std::vector<FkViolation>> persist_foreign_key_check(ConnectionBackend& connection) {
    std::vector<FkViolation> violations;
    auto ran = connection.query("PRAGMA foreign_key_check", {}, [&](const SqlRow& row) {
        violations.push_back(
            {row_text(row, 0), row_integer(row, 1), row_text(row, 2), row_integer(row, 3).value_or(0)});
    });
    if (!ran) return propagate_error(ran);
    return violations;
}

DbError persist_rebuild_error(std::string_view table, DbError inner) {
    // Keeps the error kind, so callers that branch on it see the same kind as without the
    // wrapping; only the message gains a prefix.
    return {inner.kind, fmt::format("rebuilding `{}`: {}", table, inner.message)};
}

}  // namespace vuro::persist
