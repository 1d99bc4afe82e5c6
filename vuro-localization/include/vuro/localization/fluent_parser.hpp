// Parser of the Fluent syntax. It never fails as a whole: an entry that does
// not parse is skipped up to the next line that can start an entry (a letter,
// "-" or "#" in the first column) and counted as one syntax error, and the
// entries around it remain. Placeables nested more than 100 deep count as
// such an error too.
#pragma once

#include <string_view>

#include "vuro/localization/fluent_ast.hpp"

namespace vuro::fluent {

// Parses FTL text; CRLF line ends read as LF.
Resource parse_resource(std::string_view source);

}  // namespace vuro::fluent
