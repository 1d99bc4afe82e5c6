/*
 * Overlays a patch on existing semantics in place; text, role and tri-state values that the patch
 * leaves unset keep the target's value.
 */
#include "vuro/spec/semantics.hpp"

namespace vuro {
namespace {

void take_text(std::optional<std::string>& target, const std::optional<std::string>& patch) {
    if (!patch) return;
    if (target)
        target->assign(*patch);  // keeps the target's buffer
    else
        target = *patch;
}

}  // namespace

void spec_semantics_merge(Semantics& target, const Semantics& patch) {
    take_text(target.label, patch.label);
    take_text(target.hint, patch.hint);
    take_text(target.value, patch.value);
    // Role 0 means unset, and the detail belongs to its role, so the two are replaced together or
    // not at all.
    if (patch.role != 0) {
        target.role = patch.role;
        target.role_detail = patch.role_detail;
    }
    take_text(target.identifier, patch.identifier);
    // Flags only accumulate: a false in the patch never clears one.
    target.first_flag = target.first_flag || patch.first_flag;
    target.second_flag = target.second_flag || patch.second_flag;
    if (patch.tri_state != kTriStateUnset) target.tri_state = patch.tri_state;
}

}  // namespace vuro
