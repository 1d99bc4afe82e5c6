// Every element id the framework's pieces declare, for the program's
// element-id catalog: one entry per declaration site, in declaration order,
// so an id declared at two sites stands twice.
#pragma once

#include <span>

#include "vuro/core/element_id.hpp"

namespace vuro::pieces {

std::span<const ElementIdDeclaration> pieces_element_id_declarations();

}  // namespace vuro::pieces
