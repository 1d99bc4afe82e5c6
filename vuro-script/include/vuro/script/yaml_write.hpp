// A small block-style YAML writer for documents people read and replay.
// Mappings are written in the order their members stand; a sequence under a
// key starts at the key's own column ("- " at the first column for a
// top-level key). A text that could be read back as anything but the same
// text (a number, a boolean, null, or one with YAML indicators) is
// double-quoted with escapes.
#pragma once

#include <string>

#include "vuro/base/json_value.hpp"

namespace vuro::script {

// The value as a YAML document ending with a line break.
std::string yaml_write(const JsonValue& value);

}  // namespace vuro::script
