// Owner cleanups and contexts.
#include <algorithm>

#include "runtime_internal.hpp"

namespace vuro::detail {

void add_cleanup(OwnerKey owner, OnceFn<void()> f) {
    // Declared before the hold and so destroyed after it: a callback refused by a gone owner drops
    // its captures with the runtime released.
    OnceFn<void()> refused;
    Hold h;
    if (Owner* o = h.rt().owners.get(owner.slot())) {
        o->cleanups.push_back(std::move(f));
        return;
    }
    refused = std::move(f);
}

void provide_context_box(OwnerKey owner, AnyBox value) {
    Hold h;
    Owner* o = h.rt().owners.get(owner.slot());
    if (o == nullptr) return;
    auto it = std::find_if(o->contexts.begin(), o->contexts.end(),
                           [&](const auto& entry) { return entry.first == value.key(); });
    if (it != o->contexts.end()) {
        it->second = std::move(value);  // the replaced value goes with the runtime held
        return;
    }
    o->contexts.emplace_back(value.key(), std::move(value));
}

// Walks from the owner up through its parents, so the nearest box of that type wins; a gone owner
// ends the walk with null. The pointer leads into that owner's list, so use it before the hold
// ends or the list changes.
const AnyBox* find_context_box(Hold& h, OwnerKey owner, TypeKey type) {
    const auto& owners = h.rt().owners;
    for (const Owner* o = owners.get(owner.slot()); o != nullptr; o = owners.get(o->parent.slot())) {
        for (const auto& [key, box] : o->contexts)
            if (key == type) return &box;
    }
    return nullptr;
}

}  // namespace vuro::detail
