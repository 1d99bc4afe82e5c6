/*
 * Reads the Linux link /proc/self/exe to find the program's folder, returning nullopt on failure
 * instead of throwing.
 */
#include "executable_dir.hpp"

namespace vuro::detail {

std::optional<std::filesystem::path> executable_dir() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) return std::nullopt;
    return program.parent_path();
}

}  // namespace vuro::detail
