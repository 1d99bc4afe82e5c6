// Whether a list or engine file is present: a regular file, following links;
// a folder of that name does not count.
#pragma once

#include <filesystem>
#include <system_error>

namespace pellix::detail {

inline bool is_stored_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace pellix::detail
