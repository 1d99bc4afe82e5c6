// The "id_catalog" answer. The core's catalog entry and the wire library's
// report entry share one name in namespace vuro, so no file may see both:
// the entries cross over in this neutral form.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "vuro/base/json_value.hpp"
#include "vuro/script_protocol/step_reply.hpp"

namespace vuro::script::detail {

struct CatalogLine {
    std::string family;
    std::string package;
    std::string version;
    std::vector<std::string> locations;
    bool keyed = false;
};

// {"declarations": [...], "schema_version": 1}
JsonValue catalog_lines_to_json(std::span<const CatalogLine> lines);

// The catalog as a data reply, or its conflict as a failure.
StepReply id_catalog_reply();

}  // namespace vuro::script::detail
