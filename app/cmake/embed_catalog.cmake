# Writes OUT: the browser's catalog table, one (locale, FTL text) entry per
# locale of LOCALES (comma-separated) in that order, read from DIR/<locale>.ftl
# and kept as raw string literals so the texts stay byte for byte what the
# files hold.
string(REPLACE "," ";" LOCALES "${LOCALES}")
set(delimiter "pellix_ftl")
set(entries "")
list(LENGTH LOCALES count)
foreach(locale IN LISTS LOCALES)
  file(READ ${DIR}/${locale}.ftl text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "app/catalog/${locale}.ftl contains the raw-string delimiter")
  endif()
  string(APPEND entries "    vuro::CatalogEntry{\"${locale}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from app/catalog/*.ftl; edit those files instead.
#include <array>

#include \"catalog/browser_catalog.hpp\"

namespace pellix {
namespace {

constexpr std::array<vuro::CatalogEntry, ${count}> kBrowserCatalog{{
${entries}}};

}  // namespace

vuro::CatalogEntries browser_catalog() { return kBrowserCatalog; }

}  // namespace pellix
")
file(RENAME ${OUT}.tmp ${OUT})
