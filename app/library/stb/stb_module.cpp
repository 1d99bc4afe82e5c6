/*
 * Collects four stb functions in one constant table and hands out its address, so callers reach
 * them through pointers.
 */
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "stb_api.hpp"

namespace pellix {
namespace {

const StbApi kApi{stbi_info_from_memory, stbi_load_from_memory, stbi_image_free, stbi_write_png_to_func};

}  // namespace
}  // namespace pellix

extern "C" __attribute__((visibility("default"))) const pellix::StbApi* pellix_image_stb_api() { return &pellix::kApi; }
