// The browser's own texts, compiled in from app/catalog/<locale>.ftl: thirteen
// languages, English the default. Every language defines exactly English's
// keys with the same placeables; the framework's "vuro_" keys live in the
// framework's catalog, not here.
#pragma once

#include <string_view>
#include <vector>

#include "vuro/localization/catalog.hpp"
#include "vuro/spec/app_description.hpp"

namespace pellix {

inline constexpr std::string_view kBrowserDefaultLocale = "en";

// ar, de, en, es, fr, hi, id, it, ja, ko, pt-BR, ru, zh-CN, in that order.
vuro::CatalogEntries browser_catalog();

// The same table as the application description takes it.
std::vector<vuro::AppCatalog> browser_app_catalogs();

}  // namespace pellix
