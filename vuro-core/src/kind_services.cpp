/*
 * Keeps one handler per pair of kind and key in a table of the calling thread, so a handler
 * registered on one thread is not found from another. Handlers are stored without their type; the
 * TypeKey beside each stands in for it.
 */
#include "vuro/core/kind_services.hpp"

#include <map>
#include <string>
#include <utility>

#include "vuro/base/ref_cell.hpp"

namespace vuro::detail {

namespace {

struct Entry {
    TypeKey type;
    std::shared_ptr<void> handler;
};

using ServiceTable = std::map<std::pair<std::string, std::string>, Entry, std::less<>>;

RefCell<ServiceTable>& services() {
    thread_local RefCell<ServiceTable> table;
    return table;
}

}  // namespace

void register_kind_service(std::string_view kind, std::string_view key, TypeKey type, std::shared_ptr<void> handler) {
    std::shared_ptr<void> replaced;
    {
        auto table = services().borrow_mut();
        auto [entry, added] = table->try_emplace({std::string(kind), std::string(key)}, Entry{type, nullptr});
        // A repeated registration replaces the handler, and the type must change with it.
        replaced = std::exchange(entry->second.handler, std::move(handler));
        entry->second.type = type;
    }
    // `replaced` is released here, outside the borrow: its destructor may be program code.
}

std::shared_ptr<void> find_kind_service(std::string_view kind, std::string_view key, TypeKey type) {
    auto table = services().borrow();
    auto found = table->find(std::pair{std::string(kind), std::string(key)});
    // A handler of another type is reported as absent, since the caller could not cast it
    // correctly.
    if (found == table->end() || !(found->second.type == type)) return nullptr;
    return found->second.handler;
}

}  // namespace vuro::detail
