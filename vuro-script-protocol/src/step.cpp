/*
 * Finds the names of modes, shot policies and operations by indexing the tables in step_names. The
 * lookups that take a bare position use at(), which throws std::out_of_range for one past the end.
 */
#include "vuro/script_protocol/step.hpp"

#include "step_names.hpp"

namespace vuro {

std::string_view modal_mode_name(ModalMode mode) { return step_names::kModalModes[static_cast<std::size_t>(mode)]; }

std::string_view shot_policy_name(ShotPolicy policy) {
    return step_names::kShotPolicies[static_cast<std::size_t>(policy)];
}

std::string_view step_op_name_at(std::size_t position) { return step_names::kOps.at(position); }

std::string_view ser_step_op_name(const Step& step) { return step_names::kOps[step.index()]; }

std::string_view step_variant_name_at(std::size_t position) { return step_names::kVariants.at(position); }

}  // namespace vuro
