/*
 * Copies the browser's text table into the application description's type, one catalog per entry,
 * order kept.
 */
#include "catalog/browser_catalog.hpp"

namespace pellix {

std::vector<vuro::AppCatalog> browser_app_catalogs() {
    std::vector<vuro::AppCatalog> catalogs;
    for (const vuro::CatalogEntry& entry : browser_catalog()) catalogs.push_back({entry.locale, entry.ftl});
    return catalogs;
}

}  // namespace pellix
