// Per-thread maps from a native element to a value, one per kind of state
// the framework must find again from a native callback. Each registry, on
// its first use, enrols a remover, so forgetting a released element's handle
// is one call for all of them. Values are copied out before use, so a stored
// callback may insert, replace or forget entries while it runs.
// User-interface thread only.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

namespace detail {
void native_registry_enrol(SharedFn<void(VuroXamlHandle)> remover);
}

// Forgets the handle in every registry of the thread, in enrolment order.
void tk_forget_native_handle(VuroXamlHandle handle);

template <class Value, class Tag>
class NativeRegistry {
public:
    // The value it replaced, for the caller to release.
    static std::optional<Value> insert(VuroXamlHandle handle, Value value) {
        auto map = cell().borrow_mut();
        auto [it, fresh] = map->try_emplace(handle, std::move(value));
        if (fresh) return std::nullopt;
        return std::exchange(it->second, std::move(value));
    }
    static std::optional<Value> take(VuroXamlHandle handle) {
        auto map = cell().borrow_mut();
        auto it = map->find(handle);
        if (it == map->end()) return std::nullopt;
        Value value = std::move(it->second);
        map->erase(it);
        return value;
    }
    static std::optional<Value> get(VuroXamlHandle handle) {
        auto map = cell().borrow();
        auto it = map->find(handle);
        if (it == map->end()) return std::nullopt;
        return it->second;
    }

private:
    using Map = std::unordered_map<VuroXamlHandle, Value>;
    using Slot = ThreadLocal<std::unique_ptr<RefCell<Map>>, Tag>;

    static RefCell<Map>& cell() {
        auto& slot = Slot::get();
        if (!slot) {
            slot = std::make_unique<RefCell<Map>>();
            detail::native_registry_enrol([](VuroXamlHandle handle) { (void)take(handle); });
        }
        return *slot;
    }
};

}  // namespace vuro
