#include "root/browser_app_root.hpp"

#include <string_view>

#include "browser/startup.hpp"
#include "catalog/chrome_ids.hpp"
#include "root/open_requests.hpp"
#include "root/tab_views.hpp"
#include "settings/settings_browser.hpp"
#include "settings/settings_model.hpp"
#include "views/menu_bar.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/pieces/menus/menu_bar.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace pellix {

vuro::MountCallback browser_app_root() {
    browser_app_prepare();
    library_settings_model();
    chrome_register_element_ids();
    return [](vuro::NodeId parent) { build_browser_root_view(parent); };
}

vuro::NodeId build_browser_root_view(vuro::NodeId parent) {
    const vuro::OwnerKey view_owner = vuro::reactive_current_owner();
    Browser browser = browser_startup_restore();
    vuro::provide_context(view_owner, browser);
    settings_browser_set(browser);
    vuro::on_cleanup(view_owner, [] { settings_browser_set(std::nullopt); });
    vuro::tree_on_open_url(
        [browser](std::string_view address) { return browser_open_requested_url(browser, address); });
    // The pages first: the selected page's engine starts as its view is
    // built, and its processes start up while the bars and the menu bar are
    // made, still within this build, before the window is first laid out.
    const vuro::Signal<bool> bars_built = vuro::signal_new(false);
    const vuro::NodeId node = vuro::pieces::build_boxed(browser_tab_list(browser, bars_built), parent);
    bars_built.set(true);
    vuro::reactive_flush_now();
    browser_menu_bar_install(browser);
    // The bar's effect outlives the view; it must not read this browser's
    // signals once the window's content is gone (closing the window would
    // stop inside the effect and the application would never quit).
    vuro::on_cleanup(view_owner, [] { vuro::pieces::piece_menu_bar_uninstall(); });
    return node;
}

}  // namespace pellix
