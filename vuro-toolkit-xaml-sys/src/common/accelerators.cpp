#include "common/accelerators.hpp"

#include <utility>

#include "common/contain.hpp"

namespace vuro::xaml {

void AcceleratorTable::append(AcceleratorEntry entry) {
    if (!entry.action) return;
    entries_.push_back(std::move(entry));
}

bool AcceleratorTable::dispatch(std::int32_t virtual_key, std::int32_t modifiers) const {
    for (const auto& entry : entries_) {
        if (entry.virtual_key != virtual_key || entry.modifiers != modifiers) continue;
        // The action may rebuild the table: run a copy.
        vuro::SharedFn<void()> action = entry.action;
        run_callback("accelerator action", [&] { action(); });
        return true;
    }
    return false;
}

AcceleratorTable& accelerators() {
    static AcceleratorTable table;
    return table;
}

}  // namespace vuro::xaml
