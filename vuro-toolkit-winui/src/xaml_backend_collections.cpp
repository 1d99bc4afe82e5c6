// The tree host's toolkit backend over the native layer, its collections
// facet: native lists (a ListSource) and tree views (a TreeSource).

#include "vuro/toolkit/xaml_backend.hpp"

#include <utility>

#include "vuro/toolkit/list_native.hpp"
#include "vuro/toolkit/tree_native.hpp"

namespace vuro {

void XamlBackend::tk_list_setup(VuroXamlHandle list, AnyBox setup) {
    if (auto* source = setup.get<ListSource>())
        tk_list_set_source(list, std::move(*source));
    else if (const auto* callbacks = setup.get<ListCallbacks>())
        tk_list_set_source(list, tk_list_source(*callbacks));
}

void XamlBackend::tk_tree_setup(VuroXamlHandle tree, AnyBox setup) {
    if (auto* source = setup.get<TreeSource>()) tk_tree_set_source(tree, std::move(*source));
}

}  // namespace vuro
