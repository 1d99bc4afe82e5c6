// Names that reach the file system from outside (asset, image, vector and
// font names) are joined onto a root folder; only names that stay inside it
// pass: relative, no ".." component, no NUL, no backslash and no
// percent-encoded separator.
#pragma once

#include <string_view>

namespace vuro {

bool is_confined_name(std::string_view name);

}  // namespace vuro
