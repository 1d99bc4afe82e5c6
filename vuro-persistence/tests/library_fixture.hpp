// A library container in memory (or in a file) with its two stores, and the
// store edits the persistence tests make: inserts, removes and field writes
// that go through the record stores exactly as the browser's edits do.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/transaction_writer.hpp"

namespace persist_test {

using vuro::SqlValue;
using vuro::testing::Bookmark;
using vuro::testing::HistoryEntry;

// The url is built from the id, so visits with different ids do not clash on the unique url column
// unless a test makes them.
inline HistoryEntry visit(std::uint64_t id, std::string title = "t") {
    return {id, "https://e.test/" + std::to_string(id), std::move(title), 1, 0, 100, 50};
}

inline Bookmark mark(std::uint64_t id) { return {id, "https://b.test/" + std::to_string(id), "b", 0, 7}; }

template <class M>
void insert(const vuro::RecordStore<M>& store, M record) {
    // Read out before the record is moved, as the order in which arguments are evaluated is not
    // fixed.
    const vuro::RecordKey key = record.id;
    vuro::store_insert(store, "create", vuro::ChangeKind::Insert, key, std::move(record));
}

template <class M>
void remove(const vuro::RecordStore<M>& store, vuro::RecordKey key) {
    vuro::store_remove(store, "delete", vuro::ChangeKind::Remove, key);
}

inline void set_title(const vuro::RecordStore<HistoryEntry>& store, vuro::RecordKey key, std::string title) {
    auto field = vuro::store_field_ref(vuro::store_record_ref(store, key), "title", &HistoryEntry::title);
    vuro::store_set_field(field, std::move(title));
}

// name and member must mean the same field: the name is what a change set lists as updated, the
// member is where the value goes. T is deduced from both member and value, so a text field needs a
// std::string, not a literal.
template <class M, class T>
void set_field(const vuro::RecordStore<M>& store, vuro::RecordKey key, std::string_view name, T M::*member, T value) {
    vuro::store_set_field(vuro::store_field_ref(vuro::store_record_ref(store, key), name, member), std::move(value));
}

// The trace callback holds this object's address, so a Library must not be copied or moved once it
// is built.
struct Library {
    vuro::Rc<vp::ModelContainer> container;
    vuro::RecordStore<HistoryEntry> history;
    vuro::RecordStore<Bookmark> bookmarks;
    std::vector<std::string> traced;

    explicit Library(std::optional<std::filesystem::path> path = std::nullopt) {
        auto options = library_options(std::move(path));
        options.trace = vuro::SharedFn<void(std::string_view)>([this](std::string_view t) { traced.emplace_back(t); });
        auto opened = vp::store_container_open(std::move(options), library_schema(), {});
        if (!opened) throw std::runtime_error(opened.error().display());
        container = std::move(*opened);
        // Both stores come from the container, so edits made through them reach its pending set.
        history = vp::persist_container_model_store<HistoryEntry>(*container);
        bookmarks = vp::persist_container_model_store<Bookmark>(*container);
    }

    // Writes directly, without persist_container_flush and its checks. The pending set is swapped
    // for an empty one before the write, and traced is cleared so that it holds this write's
    // statements only.
    vp::DbResult<std::vector<vp::WriteStatement>> flush() {
        traced.clear();
        return vp::persist_write_changes(*container, container->pending.replace({}));
    }

    // Runs on the container's own connection, so these reads are traced too; clear traced after
    // them when a test compares it.
    std::vector<std::vector<SqlValue>> rows(std::string_view sql) {
        std::vector<std::vector<SqlValue>> out;
        auto ran = vp::with_connection(*container, [&](vp::ConnectionBackend& c) {
            return c.query(sql, {},
                           [&](const vp::SqlRow& row) { out.emplace_back(row.values().begin(), row.values().end()); });
        });
        if (!ran) throw std::runtime_error(ran.error().display());
        return out;
    }

    // count(*) gives exactly one row with one integer, even for an empty table, so the indexing
    // and std::get hold.
    std::int64_t count(std::string_view table) {
        return std::get<std::int64_t>(rows("SELECT count(*) FROM " + std::string(table))[0][0].value);
    }
};

}  // namespace persist_test
