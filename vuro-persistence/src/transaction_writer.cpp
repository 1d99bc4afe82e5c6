/*
 * Turns a change set into parameterised SQL statements and runs them as one transaction. Planning
 * reads the bindings, lets records share a statement where they can and, when an observer is set,
 * notes the planned changes for it; only then is the connection used. Rewritten models run first,
 * then upserts and updates, then deletes. Inside an outer transaction the statements simply join
 * it, and commit, rollback and the observer's begin and commit are left to its owner. Otherwise
 * the write does all of these itself and rolls back on failure.
 */
#include "vuro/persistence/transaction_writer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/sql_fragments.hpp"
#include "vuro/persistence/sql_values.hpp"
#include "vuro/persistence/transaction_observer.hpp"

namespace vuro::persist {

namespace {

// A SET list and its values: params holds one entry for each ? in text, in the same order.
struct SetShape {
    std::string text;
    std::vector<SqlValue> params;
};

struct InsertBatch {
    std::uint64_t store_id = 0;
    std::vector<Row> rows;
};

// Records of one model with a single-column key that get the same SET values, or that are all
// deleted.
struct KeyGroup {
    std::vector<RecordKey> keys;
    std::optional<SetShape> shape;  // none: a delete
    std::uint64_t store_id = 0;
};

using WriteItem = std::variant<WriteStatement, InsertBatch, KeyGroup>;

// Finds a group to join: same model, same SET text and same fingerprint of the values. Deletes use
// empty text and fingerprint 0, which gives them one group per model.
struct GroupKey {
    std::string text;
    std::uint64_t store_id = 0;
    std::uint64_t fingerprint = 0;
    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

struct GroupKeyHash {
    std::size_t operator()(const GroupKey& key) const noexcept {
        std::uint64_t h = fnv1a64(key.text, kFnv64OffsetBasis ^ key.store_id, kFnv64FieldMultiplier);
        return static_cast<std::size_t>(h ^ (key.fingerprint * 0x9e3779b97f4a7c15ull));
    }
};

using GroupMap = std::unordered_map<GroupKey, std::size_t, GroupKeyHash>;

void fold_bytes(std::uint64_t& h, const void* data, std::size_t size) {
    h = fnv1a64(std::span(static_cast<const std::uint8_t*>(data), size), h, kFnv64FieldMultiplier);
}

// Shifting puts the low byte first on any host, so 258 is folded as 2, 1 and six zeros.
void fold_u64_le(std::uint64_t& h, std::uint64_t value) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    fold_bytes(h, bytes, sizeof bytes);
}

// Everything one write collects before it runs.
class WritePlanner {
public:
    // Only references are kept, so the bindings and the change set must outlive the planner.
    WritePlanner(const ModelBindings& bindings, const ChangeSet& changes, bool observing)
        : bindings_(bindings), changes_(changes), observing_(observing) {}

    // plan_rewrite writes straight into statements_, so its upserts come before the items of both
    // plans. Deletes run last, whatever their place in the change order. This works once, because
    // the plans and the result are moved out.
    std::vector<WriteStatement> plan() {
        for (std::uint64_t store_id : changes_.rewrite_models) plan_rewrite(store_id);
        for (const StoreRecord& record : changes_.order) plan_record(record);
        for (WriteItem& item : write_plan_) emit(std::move(item));
        for (WriteItem& item : delete_plan_) emit(std::move(item));
        return std::move(statements_);
    }

    std::vector<ObservedChange> take_observed() { return std::move(observed_); }

private:
    const ModelBinding* binding_of(std::uint64_t store_id) const {
        auto found = bindings_.find(store_id);
        return found == bindings_.end() ? nullptr : &found->second;
    }

    ChangeLabels record_labels(StoreRecord record) const {
        auto found = changes_.record_labels.find(record);
        return found == changes_.record_labels.end() ? ChangeLabels{} : found->second;
    }

    // The key is stored as the parameters of its WHERE condition, the form in which
    // persist_observer_merge compares records.
    void observe(const ModelBinding& binding, StoreRecord record, ChangeLabels labels, ChangeKind kind) {
        if (!observing_) return;
        observed_.push_back(
            {binding.key_condition(record.key).params, std::move(labels), std::move(kind), binding.model_name});
    }

    // Upserts each row the binding returns, one statement per row and without batching. A report
    // carries the model's labels, then those of the record that are not there yet: {x, y} and {y,
    // z} give {x, y, z}.
    void plan_rewrite(std::uint64_t store_id) {
        const ModelBinding* binding = binding_of(store_id);
        if (binding == nullptr) return;
        ChangeLabels model_labels;
        if (auto found = changes_.model_labels.find(store_id); found != changes_.model_labels.end()) {
            model_labels = found->second;
        }
        for (auto& [key, row] : binding->all_rows()) {
            statements_.push_back({persist_upsert_sql(*binding, 1), std::move(row)});
            if (!observing_) continue;
            ChangeLabels labels = model_labels;
            for (std::string_view label : record_labels({store_id, key})) {
                if (std::ranges::find(labels, label) == labels.end()) labels.push_back(label);
            }
            observe(*binding, {store_id, key}, std::move(labels), ChangeKind::rewritten());
        }
    }

    void plan_record(StoreRecord record) {
        auto op = changes_.ops.find(record);
        if (op == changes_.ops.end()) return;
        if (std::ranges::find(changes_.rewrite_models, record.store_id) != changes_.rewrite_models.end()) return;
        const ModelBinding* binding = binding_of(record.store_id);
        if (binding == nullptr) return;
        switch (op->second.tag) {
            case ChangeKind::Tag::Upserted: plan_upsert(*binding, record); break;
            case ChangeKind::Tag::Updated: plan_update(*binding, record, op->second.fields); break;
            case ChangeKind::Tag::Deleted: plan_delete(*binding, record); break;
            case ChangeKind::Tag::Rewritten: break;
        }
    }

    // Rows of one model share a batch, placed where its first upsert fell: upsert A1, update B1,
    // upsert A2 gives the plan [A1 with A2, B1]. A record whose row is gone yields no statement
    // and no report.
    void plan_upsert(const ModelBinding& binding, StoreRecord record) {
        auto row = binding.row_of(record.key);
        if (!row) return;
        observe(binding, record, record_labels(record), ChangeKind::upserted());
        // The map holds an index, not a pointer, because write_plan_ may reallocate as it grows;
        // size() is the slot that emplace_back fills next.
        auto [entry, created] = insert_batches_.try_emplace(record.store_id, write_plan_.size());
        if (created) write_plan_.emplace_back(InsertBatch{record.store_id, {}});
        std::get<InsertBatch>(write_plan_[entry->second]).rows.push_back(std::move(*row));
    }

    void plan_update(const ModelBinding& binding, StoreRecord record, const std::vector<std::string_view>& fields) {
        auto row = binding.row_of(record.key);
        if (!row) return;
        // An update that names no fields writes the whole row and is reported as Rewritten.
        if (fields.empty()) {
            write_plan_.emplace_back(WriteStatement{persist_upsert_sql(binding, 1), std::move(*row)});
            observe(binding, record, record_labels(record), ChangeKind::rewritten());
            return;
        }
        std::vector<std::string> items;
        SetShape shape;
        std::vector<std::string_view> observed_fields;
        for (std::string_view field : fields) {
            // The position in change_names also picks the field name, the column and the
            // keep_on_null flag, so these lists must stay parallel. A name without a match is
            // skipped.
            auto column = std::ranges::find(binding.change_names, field);
            if (column == binding.change_names.end()) continue;
            const auto index = static_cast<std::size_t>(column - binding.change_names.begin());
            observed_fields.push_back(binding.field_names.at(index));
            SqlValue value = index < row->size() ? (*row)[index] : SqlValue::null();
            // A null in such a column leaves the stored value alone instead of overwriting it.
            if (binding.keep_on_null[index] && value.kind() == SqlValueKind::Null) continue;
            items.push_back(persist_quote_identifier(binding.columns[index]) + " = ?");
            shape.params.push_back(std::move(value));
        }
        // With no field left there is no SET list, and UPDATE without one is not valid SQL, so
        // nothing is written or reported.
        if (items.empty()) return;
        observe(binding, record, record_labels(record), ChangeKind::updated(std::move(observed_fields)));
        for (const std::string& item : items) {
            if (!shape.text.empty()) shape.text += ", ";
            shape.text += item;
        }
        // Only a single-column key fits the IN list that emit_group builds; a composite key gets a
        // statement of its own.
        if (binding.key_columns.size() == 1) {
            plan_key_group(write_plan_, update_groups_, record, std::move(shape));
            return;
        }
        KeyCondition condition = binding.key_condition(record.key);
        WriteStatement statement{
            fmt::format("UPDATE {} SET {} WHERE {}", persist_binding_table(binding), shape.text, condition.text),
            std::move(shape.params)};
        // The SET placeholders come before those of WHERE in the text, so the key values must
        // follow the SET values.
        for (SqlValue& value : condition.params) statement.params.push_back(std::move(value));
        write_plan_.emplace_back(std::move(statement));
    }

    // Needs no row, since the key alone builds the condition. It goes into delete_plan_ so that it
    // is emitted after the writes.
    void plan_delete(const ModelBinding& binding, StoreRecord record) {
        observe(binding, record, record_labels(record), ChangeKind::deleted());
        if (binding.key_columns.size() == 1) {
            plan_key_group(delete_plan_, delete_groups_, record, std::nullopt);
            return;
        }
        KeyCondition condition = binding.key_condition(record.key);
        delete_plan_.emplace_back(
            WriteStatement{fmt::format("DELETE FROM {} WHERE {}", persist_binding_table(binding), condition.text),
                           std::move(condition.params)});
    }

    // Adds the record to a group with the same change, or starts one. Two records that both set
    // done = ? to 1 become one UPDATE with WHERE id IN (?, ?) and the parameters 1, first key,
    // second key.
    static void plan_key_group(std::vector<WriteItem>& plan, GroupMap& groups, StoreRecord record,
                               std::optional<SetShape> shape) {
        GroupKey key{shape ? shape->text : std::string(), record.store_id,
                     shape ? persist_values_fingerprint(shape->params) : 0};
        if (auto found = groups.find(key); found != groups.end()) {
            // Equal fingerprints do not prove equal values, so the parameters are compared in
            // full. Without this, a collision would write one record's values to another.
            if (auto* group = std::get_if<KeyGroup>(&plan[found->second]); group && same_shape(group->shape, shape)) {
                group->keys.push_back(record.key);
                return;
            }
        }
        // After a collision the key points to the newer group. The older one stays in the plan and
        // is still emitted, but takes no more keys.
        groups.insert_or_assign(std::move(key), plan.size());
        plan.emplace_back(KeyGroup{{record.key}, std::move(shape), record.store_id});
    }

    static bool same_shape(const std::optional<SetShape>& a, const std::optional<SetShape>& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a || persist_sql_values_equal(a->params, b->params);
    }

    // Batches and groups become SQL only here, once their final size is known and can be split at
    // the parameter limit.
    void emit(WriteItem item) {
        if (auto* statement = std::get_if<WriteStatement>(&item)) {
            statements_.push_back(std::move(*statement));
            return;
        }
        if (auto* batch = std::get_if<InsertBatch>(&item)) {
            if (const ModelBinding* binding = binding_of(batch->store_id)) emit_batch(*binding, std::move(*batch));
            return;
        }
        auto& group = std::get<KeyGroup>(item);
        if (const ModelBinding* binding = binding_of(group.store_id)) emit_group(*binding, std::move(group));
    }

    // Each row must hold one value per column, because the placeholders are counted from the
    // columns while the row values are appended as they come.
    void emit_batch(const ModelBinding& binding, InsertBatch batch) {
        const std::size_t columns = std::max<std::size_t>(1, binding.columns.size());
        // Rows that fit under the parameter limit. If the limit were 10, 3 columns would allow 3
        // rows, and 7 rows would go out as 3, 3 and 1. More columns than the limit give 0, raised
        // to 1 so that the loop still advances.
        const std::size_t per_statement =
            std::max<std::size_t>(1, columns <= kMaxBoundParameters ? kMaxBoundParameters / columns : 0);
        for (std::size_t start = 0; start < batch.rows.size(); start += per_statement) {
            const std::size_t count = std::min(per_statement, batch.rows.size() - start);
            WriteStatement statement{persist_upsert_sql(binding, count), {}};
            statement.params.reserve(count * binding.columns.size());
            for (std::size_t i = start; i < start + count; ++i) {
                for (SqlValue& value : batch.rows[i]) statement.params.push_back(std::move(value));
            }
            statements_.push_back(std::move(statement));
        }
    }

    void emit_group(const ModelBinding& binding, KeyGroup group) {
        const std::string table = persist_binding_table(binding);
        if (group.keys.size() == 1) {
            KeyCondition condition = binding.key_condition(group.keys.front());
            if (!group.shape) {
                statements_.push_back(
                    {fmt::format("DELETE FROM {} WHERE {}", table, condition.text), std::move(condition.params)});
                return;
            }
            WriteStatement statement{fmt::format("UPDATE {} SET {} WHERE {}", table, group.shape->text, condition.text),
                                     std::move(group.shape->params)};
            for (SqlValue& value : condition.params) statement.params.push_back(std::move(value));
            statements_.push_back(std::move(statement));
            return;
        }
        const std::string key_column = persist_quote_identifier(binding.key_columns.front());
        const std::size_t set_params = group.shape ? group.shape->params.size() : 0;
        // The SET values are bound again in each statement and use up part of the limit. If it
        // were 10, 2 SET values would leave room for 8 keys, and 20 keys would be split into 8, 8
        // and 4.
        const std::size_t per_statement =
            set_params >= kMaxBoundParameters ? 1 : std::max<std::size_t>(1, kMaxBoundParameters - set_params);
        for (std::size_t start = 0; start < group.keys.size(); start += per_statement) {
            const std::size_t count = std::min(per_statement, group.keys.size() - start);
            WriteStatement statement;
            // Cloned, not moved, because the next chunk needs the same values. They go in before
            // the keys to match the placeholder order.
            if (group.shape) statement.params = persist_sql_values_clone(group.shape->params);
            std::string marks;
            for (std::size_t i = start; i < start + count; ++i) {
                if (!marks.empty()) marks += ", ";
                marks += '?';
                statement.params.push_back(persist_key_to_sql_value(group.keys[i]));
            }
            statement.sql = group.shape ? fmt::format("UPDATE {} SET {} WHERE {} IN ({})", table, group.shape->text,
                                                      key_column, marks)
                                        : fmt::format("DELETE FROM {} WHERE {} IN ({})", table, key_column, marks);
            statements_.push_back(std::move(statement));
        }
    }

    const ModelBindings& bindings_;
    const ChangeSet& changes_;
    bool observing_;
    std::vector<WriteStatement> statements_;
    std::vector<WriteItem> write_plan_;
    std::vector<WriteItem> delete_plan_;
    std::vector<ObservedChange> observed_;
    std::unordered_map<std::uint64_t, std::size_t> insert_batches_;
    GroupMap update_groups_;
    GroupMap delete_groups_;
};

DbStatus run_plain(ConnectionBackend& connection, std::string_view sql) {
    auto done = connection.execute(sql, {});
    if (!done) return propagate_error(done);
    return {};
}

}  // namespace

// Folds each value's kind before its content, so Int 1 and Real 1.0 feed the hash differently.
// Text and Blob lengths are not folded, and equal results do not prove equal values, so callers
// must still compare them.
std::uint64_t persist_values_fingerprint(std::span<const SqlValue> values) {
    std::uint64_t h = kFnv64OffsetBasis;
    for (const SqlValue& value : values) {
        const auto tag = static_cast<std::uint8_t>(value.kind());
        fold_bytes(h, &tag, 1);
        switch (value.kind()) {
            case SqlValueKind::Null: break;
            case SqlValueKind::Int:
                fold_u64_le(h, static_cast<std::uint64_t>(std::get<std::int64_t>(value.value)));
                break;
            case SqlValueKind::Real: fold_u64_le(h, std::bit_cast<std::uint64_t>(std::get<double>(value.value))); break;
            case SqlValueKind::Text: {
                const auto& text = std::get<std::string>(value.value);
                fold_bytes(h, text.data(), text.size());
                break;
            }
            case SqlValueKind::Blob: {
                const auto& bytes = std::get<std::vector<std::uint8_t>>(value.value);
                fold_bytes(h, bytes.data(), bytes.size());
                break;
            }
        }
    }
    return h;
}

// Leaving quoting aside, columns a and b with key a and 2 rows give INSERT INTO t (a, b) VALUES
// (?, ?), (?, ?) ON CONFLICT(a) and then the action. rows must be at least 1, or nothing follows
// VALUES.
std::string persist_upsert_sql(const ModelBinding& binding, std::size_t rows) {
    std::string group = "(";
    for (std::size_t i = 0; i < binding.columns.size(); ++i) group += i == 0 ? "?" : ", ?";
    group += ")";
    std::string values;
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) values += ", ";
        values += group;
    }
    const std::string updates = fmt::format(
        "{}", fmt::join(query_upsert_assignments(binding.columns, binding.key_columns, binding.keep_on_null), ", "));
    // With no assignments, DO UPDATE SET would have no body, so a conflicting row is kept as it
    // is.
    const std::string action = updates.empty() ? std::string("DO NOTHING") : "DO UPDATE SET " + updates;
    return fmt::format("INSERT INTO {} ({}) VALUES {} ON CONFLICT({}) {}", persist_binding_table(binding),
                       persist_join_quoted(binding.columns), values, persist_join_quoted(binding.key_columns), action);
}

DbResult<std::vector<WriteStatement>> persist_write_changes(ModelContainer& container, const ChangeSet& changes) {
    const bool observing = container.observer.borrow()->has_value();
    std::vector<WriteStatement> statements;
    std::vector<ObservedChange> observed;
    {
        // The borrow ends with this block, so the bindings are free again before SQL or observer
        // callbacks run.
        auto bindings = container.bindings.borrow();
        WritePlanner planner(*bindings, changes, observing);
        statements = planner.plan();
        observed = planner.take_observed();
    }
    // Nothing to write means no transaction, and the observer is not told.
    if (statements.empty()) return statements;

    const bool outer = container.outer_transaction;
    auto held = container.connection.borrow_mut();
    ConnectionBackend& connection = **held;
    if (!outer) {
        if (auto begun = run_plain(connection, "BEGIN"); !begun) return propagate_error(begun);
        // A refusal ends the transaction before a planned statement has run. The rollback's own
        // result is dropped so that the caller gets the observer's error.
        if (auto told = persist_observer_begin(container, connection, false); !told) {
            (void)run_plain(connection, "ROLLBACK");
            return propagate_error(told);
        }
    }
    // Must come after persist_observer_begin, which empties the list. In an outer transaction the
    // changes add to those of earlier writes.
    persist_observer_merge(container, std::move(observed));
    for (const WriteStatement& statement : statements) {
        auto done = connection.execute(statement.sql, statement.params);
        if (done) continue;
        // An outer transaction stays open here for its owner to roll back, and the observed
        // changes are kept until then.
        if (!outer) {
            (void)run_plain(connection, "ROLLBACK");
            persist_observer_reset(container);
        }
        return propagate_error(done);
    }
    if (outer) return statements;
    // The observer goes before COMMIT so that its refusal can still undo the write.
    DbStatus finished = persist_observer_commit(container, connection, false);
    if (finished) finished = run_plain(connection, "COMMIT");
    if (!finished) {
        (void)run_plain(connection, "ROLLBACK");
        persist_observer_reset(container);
        return propagate_error(finished);
    }
    return statements;
}

}  // namespace vuro::persist
