#include "vuro/persistence/table_sync.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/persistence/schema_table.hpp"
#include "vuro/persistence/table_apply.hpp"

namespace vuro::persist {

namespace {

constexpr std::string_view kTableSyncLog = "vuro::persistence::sync";

// Makes the error for a difference that neither an in-place change nor a rebuild may settle. It
// only builds the value; callers return it, which ends the comparison.
DbError refusal(std::string_view table, std::string_view column, std::string_view reason) {
    return {DbErrorKind::Schema,
            fmt::format("`{}`.`{}`: {}; this is not a change the container can make to an existing table, and it "
                        "refuses to open rather than guess (a staged migration can make it)",
                        table, column, reason)};
}

DbStatus execute_plain(ModelContainer& container, std::string_view sql) {
    return with_connection(container, [&](ConnectionBackend& connection) -> DbStatus {
        auto done = connection.execute(sql, {});
        if (!done) return propagate_error(done);
        return {};
    });
}

template <class Reader>
DbStatus run_pragma(ModelContainer& container, const std::string& sql, Reader&& reader) {
    return with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query(sql, {}, [&](const SqlRow& row) { reader(row); });
    });
}

// The walk of the decision procedure over one table that exists in the file.
class TableComparison {
public:
    // The model, the relations and the file table are kept by reference or span, so they must
    // outlive the object. Declared columns and defaults are computed once here and reused by the
    // checks.
    TableComparison(const ModelDeclaration& model, std::span<const RelationDescriptor> relations, const FileTable& file)
        : model_(model),
          relations_(relations),
          file_(file),
          declared_(persist_declared_columns(model, relations)),
          defaults_(model.default_row()) {}

    // Checks declared columns first, then file columns that are not declared, then indexes.
    // `rebuild_` is only ever raised, and the walk goes on after that because a later column may
    // still call for a refusal. Call it once: the collected change is moved out.
    DbResult<std::variant<InPlaceChange, RebuildChange>> decide() {
        for (const DeclaredColumn& column : declared_) {
            const FileColumn* present = find_file_column(column.declaration.name);
            auto checked = present != nullptr ? compare_present(column, *present) : compare_missing(column);
            if (!checked) return propagate_error(checked);
        }
        for (const FileColumn& column : file_.columns) {
            if (is_declared(column.name)) continue;
            if (auto checked = compare_undeclared(column); !checked) return propagate_error(checked);
        }
        for (const FileIndex& index : file_.indexes) {
            // An index of origin `u` comes from a UNIQUE constraint in the table definition. One
            // over several columns can be removed only by writing the table anew.
            if (index.origin == "u" && index.columns.size() > 1) rebuild_ = true;
        }
        // Has to come after the column checks, since it plans indexes from the complete
        // `unique_columns`.
        drop_unwanted_own_indexes();
        // A rebuild replaces the step-by-step change entirely, so whatever was collected in
        // `change_` is dropped.
        if (rebuild_) return RebuildChange{};
        return std::move(change_);
    }

private:
    const FileColumn* find_file_column(std::string_view name) const {
        auto found = std::ranges::find(file_.columns, name, &FileColumn::name);
        return found == file_.columns.end() ? nullptr : &*found;
    }

    bool is_declared(std::string_view name) const {
        return std::ranges::any_of(declared_, [&](const DeclaredColumn& c) { return c.declaration.name == name; });
    }

    bool default_is_null(const DeclaredColumn& column) const {
        return persist_default_value(defaults_, column.row_index).kind() == SqlValueKind::Null;
    }

    bool has_unique_constraint(std::string_view column) const {
        return std::ranges::any_of(file_.indexes, [&](const FileIndex& index) {
            // Only a constraint on exactly this one column counts. A unique index made by CREATE
            // INDEX has origin `c` and is not matched.
            return index.origin == "u" && index.columns.size() == 1 && index.columns.front() == column;
        });
    }

    static bool foreign_keys_differ(const DeclaredColumn& declared, const FileColumn& file) {
        // A key on one side only is a difference. Past the next line both sides are known to have
        // one, which makes the dereferences below valid.
        if (declared.foreign_key.has_value() != file.foreign_key.has_value()) return true;
        if (!declared.foreign_key) return false;
        const ForeignKey& want = *declared.foreign_key;
        const FileForeignKey& have = *file.foreign_key;
        return want.parent_table != have.parent_table || want.parent_column != have.parent_column ||
               on_delete_sql(want.on_delete) != have.on_delete;
    }

    DbStatus compare_present(const DeclaredColumn& column, const FileColumn& file) {
        const ColumnDeclaration& d = column.declaration;
        const std::string_view type = column_type_sql(d.column_type);
        if (file.declared_type != type) {
            // A key column with another type is refused, while any other column is rebuilt and its
            // values are copied into the new type.
            if (column.key) {
                return std::unexpected(refusal(model_.table, d.name,
                                               fmt::format("the key column is {} in the file and {} in the declaration",
                                                           file.declared_type, type)));
            }
            rebuild_ = true;
        }
        if (column.key && !file.primary_key) {
            return std::unexpected(refusal(model_.table, d.name, "declared as the key but not the file's primary key"));
        }
        if (file.primary_key && !column.key) {
            return std::unexpected(refusal(model_.table, d.name, "the file's primary key but not the declared key"));
        }
        if (!column.key) {
            const bool want_not_null = d.not_null != 0;
            // Tightening to NOT NULL needs a value for NULLs already stored. With a default of 0
            // the rebuild can fill them in; with a NULL default there is nothing to fill them
            // with, so it is refused. No rows are inspected, so this holds for an empty table too.
            if (!file.not_null && want_not_null && default_is_null(column)) {
                return std::unexpected(refusal(model_.table, d.name,
                                               "the column becomes required, but the model's default value for it is "
                                               "NULL, so NULLs already stored cannot be filled"));
            }
            // Loosening from NOT NULL to nullable also rebuilds, and needs no default.
            if (file.not_null != want_not_null) rebuild_ = true;
        }
        compare_uniqueness(column);
        if (foreign_keys_differ(column, file)) rebuild_ = true;
        return {};
    }

    // Uniqueness can come from a constraint in the table or from an index of our own. Wanting it
    // where no constraint exists only takes an index, so that stays in place; losing a constraint
    // takes a rebuild, and losing our own index takes a DROP INDEX.
    void compare_uniqueness(const DeclaredColumn& column) {
        const std::string name(column.declaration.name);
        const bool constrained = has_unique_constraint(name);
        if (column.declaration.unique != 0 && !column.key) {
            if (!constrained) change_.unique_columns.push_back(name);
            return;
        }
        if (constrained) {
            rebuild_ = true;
            return;
        }
        // For table `notes` and column `slug` the name is `vuro_uidx_notes_slug`. Name, uniqueness
        // and the single column must all match before the index is listed for dropping.
        const std::string own_unique = fmt::format("vuro_uidx_{}_{}", model_.table, name);
        const bool has_own_unique = std::ranges::any_of(file_.indexes, [&](const FileIndex& index) {
            return index.name == own_unique && index.unique && index.columns == std::vector<std::string>{name};
        });
        if (has_own_unique) add_drop_index(own_unique);
    }

    DbStatus compare_missing(const DeclaredColumn& column) {
        const ColumnDeclaration& d = column.declaration;
        if (column.key) {
            return std::unexpected(refusal(model_.table, d.name, "the declared key column is not in the file"));
        }
        if (column.required() && default_is_null(column)) {
            return std::unexpected(refusal(model_.table, d.name,
                                           "a required column whose model default value is NULL cannot be added to "
                                           "rows that already exist"));
        }
        // With enforcement on, SQLite rejects ADD COLUMN for a foreign key whose default is not
        // NULL, and a required column needs such a default. Creating the table anew avoids that
        // limit.
        if (column.required() && column.foreign_key) {
            rebuild_ = true;
            return {};
        }
        change_.add_columns.push_back(column.row_index);
        // ADD COLUMN cannot carry UNIQUE, so uniqueness is passed on to the index plan, which runs
        // once the column exists.
        if (d.unique != 0) change_.unique_columns.emplace_back(d.name);
        return {};
    }

    DbStatus compare_undeclared(const FileColumn& column) {
        if (column.primary_key) {
            return std::unexpected(refusal(model_.table, column.name, "the file's primary key is not declared"));
        }
        // SQLite's DROP COLUMN fails for a column used by a foreign key, a UNIQUE constraint or an
        // index, so these cases rebuild. Our own indexes are not counted, because they can be
        // dropped ahead of the column.
        const bool constrained = column.foreign_key.has_value() || has_unique_constraint(column.name) ||
                                 std::ranges::any_of(file_.indexes, [&](const FileIndex& index) {
                                     return index.origin == "c" && !persist_is_own_index(index.name, model_.table) &&
                                            std::ranges::find(index.columns, column.name) != index.columns.end();
                                 });
        if (constrained) {
            rebuild_ = true;
            return {};
        }
        change_.drop_columns.push_back(column.name);
        return {};
    }

    void drop_unwanted_own_indexes() {
        const std::vector<PlannedIndex> planned = persist_index_plan(model_, relations_, change_.unique_columns);
        for (const FileIndex& index : file_.indexes) {
            if (index.origin != "c" || !persist_is_own_index(index.name, model_.table)) continue;
            const bool wanted = std::ranges::any_of(planned, [&](const PlannedIndex& p) {
                // An index under a planned name but with other columns, another column order or
                // other uniqueness is dropped as well, so that the planned one can take its name.
                return p.name == index.name && p.columns == index.columns && p.unique == index.unique;
            });
            if (!wanted) add_drop_index(index.name);
        }
    }

    void add_drop_index(const std::string& name) {
        // The uniqueness check and the final sweep can both name the same index, so it is listed
        // just once.
        if (std::ranges::find(change_.drop_indexes, name) == change_.drop_indexes.end()) {
            change_.drop_indexes.push_back(name);
        }
    }

    const ModelDeclaration& model_;
    std::span<const RelationDescriptor> relations_;
    const FileTable& file_;
    std::vector<DeclaredColumn> declared_;
    std::vector<SqlValue> defaults_;
    InPlaceChange change_;
    bool rebuild_ = false;
};

// BEGIN, the side-table step, COMMIT: the whole work of an unchanged table.
DbStatus run_match_path(ModelContainer& container, const ModelDeclaration& model) {
    if (auto begun = execute_plain(container, "BEGIN"); !begun) return begun;
    DbStatus result = model.side_table_step();
    // A failed commit also reaches the rollback below, so the connection is not left inside a
    // transaction.
    if (result) result = persist_commit(container);
    if (!result) (void)execute_plain(container, "ROLLBACK");
    return result;
}

// Switches foreign-key enforcement off for a rebuild; answers whether it was on.
DbResult<bool> foreign_keys_off(ModelContainer& container) {
    auto enabled = persist_foreign_keys_enabled(container);
    // Passes on an error or a plain false. False means nothing was switched, so the caller must
    // not turn enforcement on afterwards.
    if (!enabled || !*enabled) return enabled;
    if (auto off = execute_plain(container, "PRAGMA foreign_keys = OFF"); !off) return std::unexpected(off.error());
    return true;
}

}  // namespace

std::string persist_table_fingerprint(const ModelDeclaration& model, std::span<const RelationDescriptor> relations) {
    // Starts from the declaration's constant and chains in each relation whose child is this
    // table, with each hash feeding the next. The result thus depends on the order of the
    // relations as well as their content, and a changed delete rule alone leads to a new
    // comparison.
    std::uint64_t h = model.declaration_constant;
    for (const RelationDescriptor& relation : relations) {
        if (relation.child_table != model.table) continue;
        h = fnv1a64(relation.child_field, h, kFnv64FieldMultiplier);
        h = fnv1a64(relation.relation_name, h, kFnv64FieldMultiplier);
        h = fnv1a64(on_delete_sql(relation.on_delete), h, kFnv64FieldMultiplier);
    }
    return persist_hex16(h);
}

DbResult<bool> persist_table_exists(ModelContainer& container, std::string_view table) {
    bool exists = false;
    const SqlValue params[] = {SqlValue::text(std::string(table))};
    auto ran = with_connection(container, [&](ConnectionBackend& connection) {
        // Views do not count, and the name is compared exactly, including case. With no matching
        // row `exists` keeps its false.
        return connection.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", params,
                                [&](const SqlRow& row) { row_exists(row, exists); });
    });
    if (!ran) return propagate_error(ran);
    return exists;
}

DbResult<bool> persist_foreign_keys_enabled(ModelContainer& container) {
    bool enabled = false;
    auto ran = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query("PRAGMA foreign_keys", {}, [&](const SqlRow& row) { flag_reader(row, enabled); });
    });
    if (!ran) return propagate_error(ran);
    return enabled;
}

DbResult<FileTable> persist_read_file_table(ModelContainer& container, const TableRef& table) {
    const std::optional<std::string_view> schema =
        table.schema ? std::optional<std::string_view>(*table.schema) : std::nullopt;
    FileTable file;
    auto read = run_pragma(container, persist_pragma_text(schema, "table_info", table.table),
                           [&](const SqlRow& row) { table_info_reader(row, file.columns); });
    if (read) {
        read = run_pragma(container, persist_pragma_text(schema, "foreign_key_list", table.table),
                          [&](const SqlRow& row) { foreign_key_list_reader(row, file.columns); });
    }
    if (read) {
        read = run_pragma(container, persist_pragma_text(schema, "index_list", table.table),
                          [&](const SqlRow& row) { index_list_reader(row, file.indexes); });
    }
    for (FileIndex& index : file.indexes) {
        if (!read) break;
        std::vector<std::pair<std::int64_t, std::string>> entries;
        read = run_pragma(container, persist_pragma_text(schema, "index_info", index.name),
                          [&](const SqlRow& row) { index_info_reader(row, entries); });
        // Puts the columns in index order, which counts because indexes are compared as whole
        // lists: entries (1, `b`) and (0, `a`) become `a`, `b`.
        std::ranges::stable_sort(entries, {}, &std::pair<std::int64_t, std::string>::first);
        for (auto& entry : entries) index.columns.push_back(std::move(entry.second));
    }
    if (!read) return propagate_error(read);
    return file;
}

DbResult<TableChange> persist_plan_table_change(const ModelDeclaration& model,
                                                std::span<const RelationDescriptor> relations, FileTable file) {
    // The comparison refers to `file` only during this statement, so moving `file` into the result
    // below is fine once the plan is made.
    auto plan = TableComparison(model, relations, file).decide();
    if (!plan) return propagate_error(plan);
    return TableChange{std::move(*plan), std::move(file)};
}

DbStatus persist_sync_table_file(ModelContainer& container, const ModelDeclaration& model) {
    std::string fingerprint;
    {
        auto relations = container.relations.borrow();
        fingerprint = persist_table_fingerprint(model, *relations);
    }
    auto stored = schema_read_fingerprint(container, model.table);
    if (!stored) return propagate_error(stored);
    auto exists = persist_table_exists(container, model.table);
    if (!exists) return propagate_error(exists);
    const bool matches = *stored == fingerprint;
    // A matching fingerprint is trusted only while the table is there: one
    // removed by hand is created again rather than left missing.
    if (matches && *exists) return run_match_path(container, model);
    if (matches) log_warn(kTableSyncLog, "table `{}` is recorded but missing from the file; creating it", model.table);

    const TableRef table{std::string(model.table), std::nullopt};
    // The empty file table is what tells the apply step to create the table; it stays empty unless
    // the table exists.
    TableChange change{InPlaceChange{}, std::nullopt};
    if (*exists) {
        auto file = persist_read_file_table(container, table);
        if (!file) return propagate_error(file);
        std::vector<RelationDescriptor> relations;
        {
            auto held = container.relations.borrow();
            // Copied so that the borrow ends before planning starts.
            relations = *held;
        }
        auto planned = persist_plan_table_change(model, relations, std::move(*file));
        if (!planned) return propagate_error(planned);
        change = std::move(*planned);
    }
    const bool rebuild = *exists && std::holds_alternative<RebuildChange>(change.plan);
    bool switched_off = false;
    if (rebuild) {
        // Dropping the old table with enforcement on would act like deleting its rows, which can
        // fail or cascade into child tables. This must happen before BEGIN.
        auto off = foreign_keys_off(container);
        if (!off) return propagate_error(off);
        switched_off = *off;
    }
    DbStatus result = execute_plain(container, "BEGIN");
    if (result) {
        // The change is moved away here, which is why `rebuild` was worked out earlier. On return
        // the transaction has been committed or a rollback attempted.
        result = persist_apply_or_rollback(
            ApplyRequest{table, container, model, rebuild, std::move(fingerprint), std::move(change)});
    }
    // Runs even if BEGIN or the change failed, so the connection gets its enforcement back. An
    // earlier error takes precedence; a failure to switch on is returned only when all else
    // succeeded.
    if (switched_off) {
        auto on = execute_plain(container, "PRAGMA foreign_keys = ON");
        if (result && !on) result = std::move(on);
    }
    return result;
}

}  // namespace vuro::persist
