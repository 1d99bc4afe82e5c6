/*
 * Binds a one-byte flag to a menu node: the first lambda yields it, from a stored function or a
 * fixed byte, and the second sends it to the node as a props update.
 */
#include "vuro/pieces/bindings/nav_menu_flag.hpp"

#include <utility>

#include "vuro/core/node_accessors.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro::pieces {

void bind_nav_menu_flag(NodeId menu_node, NavMenuFlag flag) {
    effect_apply_on_change_new<std::uint8_t>(
        [flag = std::move(flag)] {
            if (const auto* fn = std::get_if<SharedFn<std::uint8_t()>>(&flag)) return (*fn)();
            return std::get<std::uint8_t>(flag);
        },
        [menu_node](std::uint8_t value) { tree_update_props_boxed(menu_node, AnyBox(value), false); });
}

}  // namespace vuro::pieces
