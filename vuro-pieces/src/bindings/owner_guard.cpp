/*
 * Gives callers a shared flag that starts as the owner's present state and turns false when the
 * owner is cleaned up.
 */
#include "vuro/pieces/bindings/owner_guard.hpp"

namespace vuro::pieces {

std::shared_ptr<bool> owner_alive_flag(OwnerKey owner) {
    auto alive = std::make_shared<bool>(reactive_owner_alive(owner));
    on_cleanup(owner, [alive] { *alive = false; });
    return alive;
}

}  // namespace vuro::pieces
