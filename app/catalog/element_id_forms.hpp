// The two forms of the browser's element ids, shared by the chrome's and the
// library's id tables: a plain id names one element, a keyed id is followed
// by a tab or record key. Both belong to the "pellix" catalog.
#pragma once

#include <string_view>

#include "vuro/core/element_id.hpp"

namespace pellix::detail {

constexpr vuro::ElementIdDeclaration chrome_id(std::string_view id) { return {id, "pellix", "2.0.0", {}, 0, false}; }
constexpr vuro::ElementIdDeclaration chrome_keyed_id(std::string_view id) {
    return {id, "pellix", "2.0.0", {}, 0, true};
}

}  // namespace pellix::detail
