# Writes OUT: the browser's catalog table, one (locale, FTL text) entry per
# locale of LOCALES (comma-separated) in that order, read from DIR/<locale>.ftl
# and kept as raw string literals so the texts stay byte for byte what the
# files hold. A text is only read when its language is asked for, so all but
# English, the language every start reads, go in a section of their own that
# the release link places apart from the constants start-up reads
# (type-names.ld).
string(REPLACE "," ";" LOCALES "${LOCALES}")
set(delimiter "pellix_ftl")
set(texts "")
set(entries "")
set(index 0)
list(LENGTH LOCALES count)
foreach(locale IN LISTS LOCALES)
  file(READ ${DIR}/${locale}.ftl text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "app/catalog/${locale}.ftl contains the raw-string delimiter")
  endif()
  set(placement "")
  if(NOT locale STREQUAL "en")
    set(placement "[[gnu::section(\".rodata.catalog\")]] ")
  endif()
  string(APPEND texts "${placement}constexpr char kText${index}[] = R\"${delimiter}(${text})${delimiter}\";\n")
  string(APPEND entries "    vuro::CatalogEntry{\"${locale}\", {kText${index}, sizeof kText${index} - 1}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from app/catalog/*.ftl; edit those files instead.
#include <array>

#include \"catalog/browser_catalog.hpp\"

namespace pellix {
namespace {

${texts}
constexpr std::array<vuro::CatalogEntry, ${count}> kBrowserCatalog{{
${entries}}};

}  // namespace

vuro::CatalogEntries browser_catalog() { return kBrowserCatalog; }

}  // namespace pellix
")
file(RENAME ${OUT}.tmp ${OUT})
