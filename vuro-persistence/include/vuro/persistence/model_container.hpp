// The persistence side of one database: the SQLite connection, the record
// store and binding of every model in the schema, the changes not yet
// written, the transaction observer, and the `error_text` signal through
// which views learn of failures. Shared by `Rc` handles; the opening returns
// the one strong handle, and the registrations it makes hold weak ones.
//
// Single thread: the container, its stores' registrations and its signal
// belong to the thread that opened it (the database worker's). Every list,
// map, the connection and the observer sit in cells of their own that are
// taken for one operation (or one BEGIN to COMMIT sequence) and released
// before calling out; taking a cell that is taken stops the operation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "vuro/base/callables.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/model/record_store.hpp"
#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/link_cache.hpp"
#include "vuro/persistence/model_binding.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/schema_table.hpp"
#include "vuro/persistence/transaction_observer.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::persist {

inline constexpr std::uint64_t kNoRowCacheLimit = ~std::uint64_t{0};

class LiveQuery;
struct ReferenceRelation;
struct MembershipRelation;

// A relation wired as a pair of columns.
struct ColumnRelation {
    std::string model;
    std::string field;
    std::string column;
    std::string target_model;
    std::string target_column;
};

class ModelContainer {
public:
    ModelContainer() = default;
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;
    // Unregisters the change listener, closes the connection, then releases
    // the bindings, stores, pending changes and the rest.
    ~ModelContainer();

    RefCell<std::vector<Weak<LiveQuery>>> live_queries;
    RefCell<std::vector<RelationDescriptor>> relations;
    RefCell<std::vector<Rc<ReferenceRelation>>> relation_patterns;
    RefCell<std::vector<Rc<MembershipRelation>>> relation_links;
    RefCell<std::vector<ColumnRelation>> column_relations;
    RefCell<std::vector<std::string>> attached_databases;
    RefCell<std::vector<ObservedChange>> observed_changes;
    RefCell<std::optional<ObserverResult>> observer_result;
    RefCell<LinkCache> link_cache;
    RefCell<std::vector<std::string_view>> link_updates;  // tables to read again after relation upkeep
    std::optional<std::int64_t> data_version;             // last "PRAGMA data_version" seen
    std::optional<std::uint64_t> model_subscription;      // the change listener's token
    Signal<std::optional<std::string>> error_text;        // the last failure, display form
    RefCell<std::unique_ptr<ConnectionBackend>> connection;
    RefCell<ModelBindings> bindings;                      // by store id
    RefCell<std::unordered_map<TypeKey, AnyBox>> stores;  // a RecordStore<M> under M's type
    RefCell<ChangeSet> pending;
    RefCell<std::optional<Rc<TransactionObserver>>> observer;
    std::uint64_t row_cache_limit = 8192;  // kNoRowCacheLimit: no limit
    RefCell<std::unordered_map<std::uint64_t, std::uint64_t>> trim_thresholds;
    std::uint64_t link_cache_limit = 33554432;
    bool auto_flush = true;
    bool outer_transaction = false;  // a worker transaction is open: no BEGIN/COMMIT of the writer's own
    bool refresh_flag = false;       // an after-commit refresh is owed
    bool applying = false;           // the flush is reading queued tables again
    bool flushing = false;
    bool poll_data_version = false;  // on for a file database
    bool query_context_flag = true;
};

using TableSync = OnceFn<DbStatus(ModelContainer&)>;

// The models handed to the open, in the order they were added.
struct StoreSchema {
    std::vector<TableSync> table_syncs;
    std::vector<TableSync> after_syncs;
    std::vector<RelationDescriptor> relations;
};

// Connects, creates `_vuro_schema`, runs the migration stages, syncs each
// model's table in schema order, enrols the container (weakly) in the
// thread's relation registry, as a change listener and as a turn-end flush,
// and reads "PRAGMA data_version" for a file database.
DbResult<Rc<ModelContainer>> store_container_open(ConnectionOptions options, StoreSchema schema,
                                                  std::vector<MigrationStep> steps);

// Enrols the container (weakly) in the thread's relation registry, first
// dropping the entries whose container is gone.
void query_register_container(const Rc<ModelContainer>& container);
// Every store change of the thread: pending unless it came from the file,
// then the live queries it touches and the relation upkeep. A gone container
// makes it a no-op.
void persist_container_change_listener(const Weak<ModelContainer>& container, const ChangeRecord& change);
// Flushes what a reactive turn left pending; a failure stays in `error_text`.
void persist_container_turn_end_flush(const Weak<ModelContainer>& container);

// Stores "PRAGMA data_version" in `data_version` (absent when not an integer).
DbStatus container_read_data_version(ModelContainer& container);

// The live containers of this thread's relation registry, in enrolment order.
std::vector<Rc<ModelContainer>> persist_relation_registry();

// Writes a failure's display text into `error_text`.
void persist_set_error_text(const ModelContainer& container, std::string text);
// Clears `error_text`, notifying its readers only when it held a text.
void persist_clear_error_text(const ModelContainer& container);

// Exclusive use of the connection until the guard goes; taking it while it
// is taken stops.
inline RefMut<std::unique_ptr<ConnectionBackend>> persist_container_connection(ModelContainer& container) {
    return container.connection.borrow_mut();
}

// Runs `body(ConnectionBackend&)` under an exclusive hold of the connection cell.
template <class F>
decltype(auto) with_connection(ModelContainer& container, F&& body) {
    auto connection = persist_container_connection(container);
    return std::forward<F>(body)(**connection);
}

// The store of model M, when the container holds one.
template <ModelRecord M>
std::optional<RecordStore<M>> persist_find_store(const ModelContainer& container) {
    auto stores = container.stores.borrow();
    auto found = stores->find(TypeKey::of<M>());
    if (found == stores->end()) return std::nullopt;
    const auto* store = found->second.template get<RecordStore<M>>();
    if (store == nullptr) panic("store map holds the exact type it was keyed by");
    return *store;
}

// The store of model M; a model outside the schema is a programming error.
template <ModelRecord M>
RecordStore<M> persist_container_model_store(const ModelContainer& container) {
    auto store = persist_find_store<M>(container);
    if (!store) panic(fmt::format("model `{}` is not in this container's schema!", ModelTraits<M>::table));
    return *store;
}

}  // namespace vuro::persist
