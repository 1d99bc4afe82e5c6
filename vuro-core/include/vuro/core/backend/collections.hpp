// The toolkit backend's native lists and tree views. The set-up records are
// built by the list and outline services and read only by the toolkit.
#pragma once

#include "vuro/base/type_key.hpp"
#include "vuro/core/native_handle.hpp"

namespace vuro {

class TkCollections {
public:
    virtual void tk_list_setup(VuroXamlHandle list, AnyBox setup) = 0;
    virtual void tk_tree_setup(VuroXamlHandle tree, AnyBox setup) = 0;

protected:
    ~TkCollections() = default;
};

}  // namespace vuro
