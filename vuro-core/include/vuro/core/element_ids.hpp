// The element-id catalog: one entry per distinct declared id, with the
// declaring package and version, whether it is keyed, and where it was
// declared. Modules register their declarations at start-up; the catalog is
// built once per process, when first asked, and never changes afterwards.
// Declarations of one id must agree on package, version and keyedness; the
// first disagreement, in registration order, turns the whole catalog into
// one conflict message, which automation reports.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/element_id.hpp"
#include "vuro/spec/element_id_catalog_entry.hpp"

namespace vuro {

// Entries sorted by id in byte order, or the conflict message.
using ElementIdCatalog = std::expected<std::vector<ElementIdCatalogEntry>, std::string>;

// Appends a module's declarations to the process-wide list, in call order;
// the list keeps the span, so they must last as long as the process (a
// static array). Declarations registered after the catalog was built are not
// in it.
void tree_register_element_id_declarations(std::span<const ElementIdDeclaration> declarations);

// One working entry per declaration, in order.
std::vector<ElementIdCatalogEntry> tree_element_id_working_entries(std::span<const ElementIdDeclaration> declarations);
ElementIdCatalog tree_element_id_catalog_build(std::vector<ElementIdCatalogEntry> entries);
// The process's catalog, built on the first call.
const ElementIdCatalog& tree_element_id_catalog_error();

// The declared id of an element id text: the text before its first single
// colon ("pref_value:x" -> "pref_value", "vuro::search" stays whole).
inline std::string_view tree_element_id_family(std::string_view text) { return element_id_base(text); }

}  // namespace vuro
