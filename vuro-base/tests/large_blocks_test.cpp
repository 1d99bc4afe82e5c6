#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "vuro/base/large_blocks.hpp"

namespace large_blocks_test {
namespace {

// The size of a page's picture at a common window size.
constexpr std::size_t kPicture = 4 * 1024 * 1024;

void take_and_free(std::size_t size) {
    auto* block = static_cast<char*>(std::malloc(size));
    std::memset(block, 1, size);
    // Keeps the compiler from dropping the block unused.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
}

// Runs in a child of its own (EXPECT_EXIT forks), so the allocator's sizes
// this test sets stay out of the other tests.
int heap_kept_after_two_pictures() {
    if (!vuro::large_blocks_map_alone()) return 2;
    const struct mallinfo2 before = ::mallinfo2();
    take_and_free(kPicture);
    take_and_free(kPicture);
    const struct mallinfo2 after = ::mallinfo2();
    const bool heap_grew = after.arena > before.arena + kPicture / 2;
    const bool free_kept = after.fordblks > before.fordblks + kPicture / 2;
    return heap_grew || free_kept ? 1 : 0;
}

TEST(LargeBlocks, ASecondLargeBlockGoesBackWhenFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
    EXPECT_EXIT(std::_Exit(heap_kept_after_two_pictures()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace large_blocks_test
