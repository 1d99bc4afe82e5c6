#include "vuro/base/large_blocks.hpp"

#include <malloc.h>

namespace vuro {

namespace {

// glibc's own starting values for both.
constexpr int kMapFrom = 128 * 1024;
constexpr int kKeepFreeUpTo = 128 * 1024;

}  // namespace

bool large_blocks_map_alone() {
    // Setting either size by hand stops the allocator moving both.
    const bool mapped = ::mallopt(M_MMAP_THRESHOLD, kMapFrom) == 1;
    const bool trimmed = ::mallopt(M_TRIM_THRESHOLD, kKeepFreeUpTo) == 1;
    return mapped && trimmed;
}

}  // namespace vuro
