/*
 * Tells an optional observer about the container's transactions and gathers, per record, what it
 * will hear at commit. Begin empties the pending list and the last result, each write merges its
 * changes into the list, and commit hands the list over and stores what the observer returns.
 * Without an observer, begin and commit succeed at once and touch nothing.
 */
#include "vuro/persistence/transaction_observer.hpp"

#include <algorithm>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace vuro::persist {

namespace {

// The borrow ends on return, so the caller runs the observer's callbacks without holding the slot.
std::optional<Rc<TransactionObserver>> current_observer(ModelContainer& container) {
    auto slot = container.observer.borrow();
    return *slot;
}

void add_missing(std::vector<std::string_view>& into, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        if (std::ranges::find(into, name) == into.end()) into.push_back(name);
    }
}

}  // namespace

DbStatus persist_observer_begin(ModelContainer& container, ConnectionBackend& connection, bool flag) {
    auto observer = current_observer(container);
    if (!observer) return {};
    container.observed_changes.replace({});
    container.observer_result.replace(std::nullopt);
    return (*observer)->on_begin(connection, flag);
}

DbStatus persist_observer_commit(ModelContainer& container, ConnectionBackend& connection, bool flag) {
    auto observer = current_observer(container);
    if (!observer) return {};
    // The list is taken out before the callback, so a failed on_commit does not leave these
    // changes for the next one.
    const std::vector<ObservedChange> changes = container.observed_changes.replace({});
    auto result = (*observer)->on_commit(connection, flag, changes);
    if (!result) return propagate_error(result);
    container.observer_result.replace(std::move(*result));
    return {};
}

void persist_observer_reset(ModelContainer& container) {
    container.observed_changes.replace({});
    container.observer_result.replace(std::nullopt);
}

// Updated {a} then Updated {b, a} gives Updated {a, b}. Upserted then Updated stays Upserted,
// while a later Upserted or Deleted replaces whatever came before.
ChangeKind persist_observed_kind_merge(ChangeKind earlier, const ChangeKind& later) {
    using Tag = ChangeKind::Tag;
    if (later.tag == Tag::Upserted) return ChangeKind::upserted();
    if (later.tag == Tag::Deleted) return ChangeKind::deleted();
    if (earlier.tag != Tag::Updated) return earlier;  // Upserted, Deleted and Rewritten stay
    if (later.tag == Tag::Rewritten) return ChangeKind::rewritten();
    add_missing(earlier.fields, later.fields);
    return earlier;
}

void persist_observer_merge(ModelContainer& container, std::vector<ObservedChange> changes) {
    auto list = container.observed_changes.borrow_mut();
    for (ObservedChange& change : changes) {
        // The same model name and equal key values mean the same record, whose changes fold into
        // one entry that keeps its place in the list.
        auto existing = std::ranges::find_if(*list, [&](const ObservedChange& entry) {
            return entry.model_name == change.model_name &&
                   persist_sql_values_equal(entry.key_params, change.key_params);
        });
        if (existing == list->end()) {
            list->push_back(std::move(change));
            continue;
        }
        add_missing(existing->labels, change.labels);
        existing->kind = persist_observed_kind_merge(std::move(existing->kind), change.kind);
    }
}

}  // namespace vuro::persist
