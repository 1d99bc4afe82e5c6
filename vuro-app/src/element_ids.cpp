/*
 * Passes the element id declarations of settings, then those of pieces, to the element tree's
 * registration function in one call.
 */
#include "vuro/core/element_ids.hpp"
#include "vuro/app/app_run.hpp"
#include "vuro/pieces/pieces_element_ids.hpp"
#include "vuro/settings/settings_ids.hpp"

namespace vuro {

void app_register_framework_element_ids() {
    tree_register_element_id_declarations(settings::settings_element_id_declarations());
    tree_register_element_id_declarations(pieces::pieces_element_id_declarations());
}

}  // namespace vuro
