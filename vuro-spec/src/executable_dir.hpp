// The folder of the running program, for lookups relative to it; absent when
// the program's path cannot be had.
#pragma once

#include <filesystem>
#include <optional>

namespace vuro::detail {

std::optional<std::filesystem::path> executable_dir();

}  // namespace vuro::detail
