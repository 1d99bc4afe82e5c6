#include "vuro/persistence/live_query_refresh.hpp"

#include "vuro/persistence/model_container.hpp"

namespace vuro::persist {

namespace {

void prune_gone(ModelContainer& container) {
    std::erase_if(*container.live_queries.borrow_mut(), [](const Weak<LiveQuery>& entry) { return entry.expired(); });
}

}  // namespace

void persist_mark_stale(ModelContainer& container, const ChangeRecord& change) {
    if (change.path.empty()) return;
    prune_gone(container);
}

void persist_refresh_all(ModelContainer& container) { prune_gone(container); }

void persist_refresh_tables(ModelContainer& container, std::span<const std::string_view>) { prune_gone(container); }

void persist_refresh_flushed(ModelContainer& container, std::span<const WriteStatement>) { prune_gone(container); }

}  // namespace vuro::persist
