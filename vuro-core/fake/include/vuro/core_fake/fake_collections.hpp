// The recording backend's native lists and tree views.
#pragma once

#include <map>

#include "vuro/core/backend/collections.hpp"
#include "vuro/core_fake/recorder.hpp"

namespace vuro {

class FakeCollections : public virtual TkCollections, public virtual FakeRecorder {
public:
    // The last set-up handed to each native list and tree view.
    std::map<VuroXamlHandle, AnyBox> setups;

    void tk_list_setup(VuroXamlHandle list, AnyBox setup) override;
    void tk_tree_setup(VuroXamlHandle tree, AnyBox setup) override;
};

}  // namespace vuro
