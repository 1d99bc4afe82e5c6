/*
 * Logs each setup call, then keeps the setup under its element handle. Lists and trees share one
 * map, so a later setup for the same handle replaces the earlier one.
 */
#include "vuro/core_fake/fake_collections.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace vuro {

void FakeCollections::tk_list_setup(VuroXamlHandle list, AnyBox setup) {
    record(fmt::format("tk_list_setup({})", handle_name(list)));
    setups[list] = std::move(setup);
}

void FakeCollections::tk_tree_setup(VuroXamlHandle tree, AnyBox setup) {
    record(fmt::format("tk_tree_setup({})", handle_name(tree)));
    setups[tree] = std::move(setup);
}

}  // namespace vuro
