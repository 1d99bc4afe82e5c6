// Owners: the scopes of the reactive runtime. Every node and every owner but
// the root and detached ones is created under an owner; disposing an owner
// removes its whole subtree (child owners first, depth first, then its nodes
// with their values and edges) and runs each owner's cleanups in registration
// order once its children are gone. Disposal never recurses on the C++ stack.
#pragma once

#include "vuro/reactive/keys.hpp"

namespace vuro {

OwnerKey reactive_root_owner();
OwnerKey reactive_current_owner();
// A child of the current owner.
OwnerKey reactive_owner_new();
// A child of `parent`; under a gone parent it has depth 1 and is listed nowhere.
OwnerKey reactive_owner_new_child(OwnerKey parent);
// An owner with no parent, disposed only by an explicit dispose.
OwnerKey reactive_owner_new_detached();
bool reactive_owner_alive(OwnerKey owner);
// Disposes `owner` and everything under it; a key that is not live is ignored.
void reactive_owner_dispose(OwnerKey owner);

}  // namespace vuro
