/*
 * Opens a model container and ties it to the change stream and to the end of reactive turns.
 * Opening connects, creates tables, migrates and syncs in that order, and registers the container
 * and its callbacks only afterwards, so an earlier failure leaves nothing registered. Both
 * callbacks hold weak pointers: one passes each change on to the pending set, the stale marks and
 * the relations, the other flushes pending work when auto_flush is on. The container registry is
 * thread local, so a thread sees only the containers registered on it.
 */
#include "vuro/persistence/model_container.hpp"

#include "vuro/base/expected.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/model/model_registry.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/live_query_refresh.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"

namespace vuro::persist {

namespace {

struct RelationRegistryTag {};
using RelationRegistry = ThreadLocal<std::vector<Weak<ModelContainer>>, RelationRegistryTag>;

ChangeListener container_change_listener(Weak<ModelContainer> weak) {
    return [weak = std::move(weak)](const ChangeRecord& change) { persist_container_change_listener(weak, change); };
}

SharedFn<void()> turn_end_flush(Weak<ModelContainer> weak) {
    return [weak = std::move(weak)] { persist_container_turn_end_flush(weak); };
}

}  // namespace

void query_register_container(const Rc<ModelContainer>& container) {
    auto& entries = RelationRegistry::get();
    // Expired entries are dropped at each registration, so containers that are gone do not pile up
    // in the list.
    std::erase_if(entries, [](const Weak<ModelContainer>& entry) { return entry.expired(); });
    entries.push_back(container);
}

void persist_container_change_listener(const Weak<ModelContainer>& weak, const ChangeRecord& change) {
    const Rc<ModelContainer> container = weak.lock();
    if (!container) return;
    // A change labelled as coming from the database skips the pending set, since queueing it would
    // write loaded data back.
    if (change.origin != std::optional<std::string_view>(kDatabaseLabel)) {
        // Both borrows end with this block, before the two calls below receive the whole
        // container.
        auto bindings = container->bindings.borrow();
        auto pending = container->pending.borrow_mut();
        persist_record_change(*pending, change, *bindings);
    }
    persist_mark_stale(*container, change);
    persist_apply_relation_change(*container, change);
}

void persist_container_turn_end_flush(const Weak<ModelContainer>& weak) {
    const Rc<ModelContainer> container = weak.lock();
    if (!container || !container->auto_flush) return;
    if (!container->pending.borrow()->has_work()) return;
    (void)persist_container_flush(*container);
}

ModelContainer::~ModelContainer() {
    // Clearing the token while reading it means the listener is unregistered at most once, and
    // before the fields below are emptied.
    if (auto token = std::exchange(model_subscription, std::nullopt)) store_tls_unregister_container(*token);
    // Emptying the fields by hand fixes their order: the connection is released before bindings,
    // stores and live queries, however the members are declared.
    connection.replace(nullptr);
    bindings.replace({});
    stores.replace({});
    pending.replace({});
    live_queries.replace({});
    relations.replace({});
    relation_patterns.replace({});
    relation_links.replace({});
    column_relations.replace({});
    attached_databases.replace({});
    observer.replace(std::nullopt);
    observed_changes.replace({});
    observer_result.replace(std::nullopt);
    trim_thresholds.replace({});
    link_cache.replace({});
    link_updates.replace({});
}

DbStatus container_read_data_version(ModelContainer& container) {
    std::optional<std::int64_t> version;
    auto read = with_connection(container, [&](ConnectionBackend& connection) {
        return connection.query("PRAGMA data_version", {}, [&](const SqlRow& row) { optional_integer(row, version); });
    });
    if (!read) return read;
    container.data_version = version;
    return {};
}

std::vector<Rc<ModelContainer>> persist_relation_registry() {
    std::vector<Rc<ModelContainer>> live;
    for (const Weak<ModelContainer>& entry : RelationRegistry::get()) {
        // Returning strong pointers keeps the containers alive while the caller walks the list.
        if (Rc<ModelContainer> container = entry.lock()) live.push_back(std::move(container));
    }
    return live;
}

void persist_set_error_text(const ModelContainer& container, std::string text) {
    container.error_text.set(std::optional<std::string>(std::move(text)));
}

void persist_clear_error_text(const ModelContainer& container) { container.error_text.set_if_changed(std::nullopt); }

DbResult<Rc<ModelContainer>> store_container_open(ConnectionOptions options, StoreSchema schema,
                                                  std::vector<MigrationStep> steps) {
    // Has to be read before options is moved into connection_open. A database without a path is
    // not polled for its data version.
    const bool in_memory = !options.path.has_value();
    auto connection = connection_open(std::move(options));
    if (!connection) return propagate_error(connection);
    const OwnerKey owner = reactive_owner_new_detached();
    auto container = std::make_shared<ModelContainer>();
    container->error_text = signal_new_in(owner, std::optional<std::string>());
    container->connection.replace(std::move(*connection));
    container->poll_data_version = !in_memory;

    if (auto created = schema_table_create(*container); !created) return propagate_error(created);
    if (auto migrated = schema_run_migrations(*container, std::move(steps)); !migrated) {
        return propagate_error(migrated);
    }
    // The relations go in before the syncs run, because each sync receives the container.
    container->relations.replace(std::move(schema.relations));
    for (TableSync& sync : schema.table_syncs) {
        if (auto synced = std::move(sync)(*container); !synced) return propagate_error(synced);
    }
    for (TableSync& after : schema.after_syncs) {
        if (auto done = std::move(after)(*container); !done) return propagate_error(done);
    }
    query_register_container(container);
    const std::uint64_t token = store_next_listener_token();
    // The listener takes a weak pointer, so registering it does not keep the container alive.
    store_register_listener(token, container_change_listener(container));
    container->model_subscription = token;
    reactive_on_turn_end(turn_end_flush(container));
    if (container->poll_data_version) {
        // If this read fails the container is already registered, but releasing it runs the
        // destructor, which removes the listener, and the turn-end callback then finds an expired
        // pointer.
        if (auto read = container_read_data_version(*container); !read) return propagate_error(read);
    }
    return container;
}

}  // namespace vuro::persist
