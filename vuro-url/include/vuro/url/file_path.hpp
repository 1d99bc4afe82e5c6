// File URLs and POSIX paths. Only absolute paths have a file URL; only file
// URLs with an empty or "localhost" host have a local path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vuro/url/url.hpp"

namespace vuro::url {

// "file://" and the path with each segment percent-encoded (the path set plus
// "%", so the path comes back unchanged); no value for a relative or empty
// path, or one containing NUL.
std::optional<Url> file_url_from_path(std::string_view absolute_path);

// The percent-decoded path of a file URL; no value for another scheme, a
// non-local host, or a path that decodes to NUL or an encoded "/".
std::optional<std::string> path_from_file_url(const Url& url);

}  // namespace vuro::url
