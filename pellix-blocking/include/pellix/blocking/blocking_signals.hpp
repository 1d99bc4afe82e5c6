// The blocking module's signals on the user-interface thread: what the
// filter-list page and the status view read to learn what the blocking tasks
// did. Each is made on first use on a thread and lives as long as the thread.
// While `requested_generation` is ahead of `applied_generation` a settings
// task is still preparing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <vuro/reactive/signal.hpp>

namespace pellix {

struct AddListIdle {
    friend bool operator==(const AddListIdle&, const AddListIdle&) = default;
};
struct AddListAdding {
    friend bool operator==(const AddListAdding&, const AddListAdding&) = default;
};
struct AddListFailed {
    std::string message;
    friend bool operator==(const AddListFailed&, const AddListFailed&) = default;
};
struct AddListAdded {
    std::string title;
    std::uint32_t rules = 0;  // network and cosmetic rules
    std::uint32_t unsupported = 0;
    std::string id;  // the list's source id, so its message can go with it
    friend bool operator==(const AddListAdded&, const AddListAdded&) = default;
};
// What the add-list field shows under it.
using AddListStatus = std::variant<AddListIdle, AddListAdding, AddListFailed, AddListAdded>;

struct BlockingSignals {
    vuro::Signal<std::uint64_t> revision;                 // raised when engines or settings may have changed
    vuro::Signal<std::uint64_t> requested_generation;     // raised for each settings task started
    vuro::Signal<std::uint64_t> applied_generation;       // of the last settings task that finished
    vuro::Signal<std::optional<std::string>> kept_lists;  // titles of the lists that could not be used
    vuro::Signal<bool> reload_offer;                      // new settings were applied
    vuro::Signal<AddListStatus> add_list_status;
};

// This thread's signals, made under the root owner on first use.
const BlockingSignals& blocking_signals();

}  // namespace pellix
