/*
 * Starts from the framework's default description and replaces selected fields; those not assigned
 * here keep the framework's values.
 */
#include "root/app_description.hpp"

#include "catalog/browser_catalog.hpp"
#include "vuro/localization/localized_message.hpp"

namespace pellix {

vuro::AppDescription app_description_build() {
    vuro::AppDescription description = vuro::spec_app_default();
    description.min_size = vuro::WindowSize{360, 420};
    description.window_size = vuro::WindowSize{1280, 840};
    description.version = "2.0.0";
    description.default_locale = kBrowserDefaultLocale;
    description.catalogs = browser_app_catalogs();
    // Passes the function, not its result, so the title is resolved when the callback runs.
    description.title_callback = vuro::SharedFn<void(std::string&)>(&app_title_text);
    return description;
}

void app_title_text(std::string& out) { out = vuro::l10n_resolve_text(vuro::piece_l10n_message_new("app_title")); }

}  // namespace pellix
