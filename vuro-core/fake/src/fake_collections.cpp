#include "vuro/core_fake/fake_collections.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace vuro {

void FakeCollections::tk_list_setup(VuroXamlHandle list, AnyBox) {
    record(fmt::format("tk_list_setup({})", handle_name(list)));
}

void FakeCollections::tk_tree_setup(VuroXamlHandle tree, AnyBox) {
    record(fmt::format("tk_tree_setup({})", handle_name(tree)));
}

}  // namespace vuro
