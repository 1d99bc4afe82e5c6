#include "vuro/toolkit/native_registry.hpp"

#include <vector>

namespace vuro {
namespace {

struct RemoversTag {};
using Removers = ThreadLocal<std::unique_ptr<RefCell<std::vector<SharedFn<void(VuroXamlHandle)>>>>, RemoversTag>;

RefCell<std::vector<SharedFn<void(VuroXamlHandle)>>>& removers() {
    auto& slot = Removers::get();
    if (!slot) slot = std::make_unique<RefCell<std::vector<SharedFn<void(VuroXamlHandle)>>>>();
    return *slot;
}

}  // namespace

void detail::native_registry_enrol(SharedFn<void(VuroXamlHandle)> remover) {
    removers().borrow_mut()->push_back(std::move(remover));
}

void tk_forget_native_handle(VuroXamlHandle handle) {
    // A copy, so a remover may enrol another registry while the list runs.
    const std::vector<SharedFn<void(VuroXamlHandle)>> list = *removers().borrow();
    for (const auto& remover : list) remover(handle);
}

}  // namespace vuro
