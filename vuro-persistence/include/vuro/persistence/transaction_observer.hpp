// The optional observer of a container's write transactions: told when one
// begins, shown every record change written in it before it commits, and
// answering with the tables it changed on its own. With no observer installed
// every step here succeeds at once and does nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/db_error.hpp"

namespace vuro::persist {

class ModelContainer;

struct ObservedChange {
    std::vector<SqlValue> key_params;  // the parameters of the record's key condition
    ChangeLabels labels;
    ChangeKind kind;
    std::string_view model_name;
};

// What the observer changed itself: nothing, some tables, or all of them.
struct ObserverNothing {
    friend bool operator==(ObserverNothing, ObserverNothing) = default;
};
struct ObserverAllTables {
    friend bool operator==(ObserverAllTables, ObserverAllTables) = default;
};
using ObserverResult = std::variant<ObserverNothing, std::vector<std::string>, ObserverAllTables>;

class TransactionObserver {
public:
    virtual ~TransactionObserver() = default;
    // After "BEGIN"; `flag` is passed through from the caller unchanged.
    virtual DbStatus on_begin(ConnectionBackend& connection, bool flag) = 0;
    // Before "COMMIT", with the changes written in the transaction.
    virtual DbResult<ObserverResult> on_commit(ConnectionBackend& connection, bool flag,
                                               std::span<const ObservedChange> changes) = 0;
};

DbStatus persist_observer_begin(ModelContainer& container, ConnectionBackend& connection, bool flag);
DbStatus persist_observer_commit(ModelContainer& container, ConnectionBackend& connection, bool flag);
void persist_observer_reset(ModelContainer& container);
// Merges a write's observed changes into the container's list, one entry per record.
void persist_observer_merge(ModelContainer& container, std::vector<ObservedChange> changes);
// The kind a record ends with when `later` follows `earlier` in one transaction.
ChangeKind persist_observed_kind_merge(ChangeKind earlier, const ChangeKind& later);

}  // namespace vuro::persist
