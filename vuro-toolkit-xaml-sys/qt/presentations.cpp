#include "presentations.hpp"

#include "common/contain.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml::qt {

QDialog* Presentations::find(std::uint64_t request) const {
    auto it = pending_.find(request);
    return it == pending_.end() ? nullptr : it->second.data();
}

Presentations& presentations() {
    static Presentations registry;
    return registry;
}

}  // namespace vuro::xaml::qt

extern "C" void vuro_xaml_dismiss(uint64_t request) {
    vuro::xaml::entry_void("vuro_xaml_dismiss", [&] {
        // A dialog hidden this way answers as closed without a choice; a
        // picker as cancelled.
        if (QDialog* dialog = vuro::xaml::qt::presentations().find(request)) dialog->reject();
    });
}
