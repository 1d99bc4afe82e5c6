#include "vuro/core/link_open.hpp"

#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/core/conformance.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {

namespace {

struct PathHandlersTag {};
using PathHandlers = ThreadLocal<RefCell<std::vector<OpenPathHandler>>, PathHandlersTag>;

}  // namespace

bool app_nav_offer_to_path_handlers(std::string_view path) {
    // A copy: a handler may register or go while it runs.
    const std::vector<OpenPathHandler> handlers = *PathHandlers::get().borrow();
    for (const OpenPathHandler& handler : handlers)
        if (handler(path)) return true;
    return false;
}

void app_nav_on_open_path(OpenPathHandler handler) {
    PathHandlers::get().borrow_mut()->push_back(handler);
    on_cleanup(reactive_current_owner(), [handler] {
        // The owner may outlive the list at thread exit.
        if (auto* handlers = PathHandlers::try_get())
            std::erase_if(*handlers->borrow_mut(),
                          [&](const OpenPathHandler& entry) { return entry.same_as(handler); });
    });
}

void tree_open_url_external(std::string_view url) {
    if (tree_conformance_record_opened_url(url)) return;  // a conformance step asserts it instead
    // Without a tree (early start-up, shutdown) there is nobody to hand it to.
    (void)try_with_tree([&](TreeHost& tree) { tree.open_url_external(url); });
}

}  // namespace vuro
