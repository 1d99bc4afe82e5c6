// The favicons' decoding and PNG writing through stb, built as a module of
// its own (libpellix-image-stb.so) that alone links the stb library: linked
// into the program, it was loaded and relocated at every start, while the
// first icon is only decoded after a page has loaded. The library loads the
// module on the first icon it decodes or writes (../favicon_image.cpp).
#pragma once

namespace pellix {

// stb's own functions, with stb's signatures.
struct StbApi {
    int (*info_from_memory)(const unsigned char* bytes, int length, int* width, int* height, int* channels);
    unsigned char* (*load_from_memory)(const unsigned char* bytes, int length, int* width, int* height, int* channels,
                                       int wanted_channels);
    void (*image_free)(void* pixels);
    int (*write_png_to_func)(void (*write)(void* context, void* data, int size), void* context, int width, int height,
                             int channels, const void* pixels, int row_bytes);
};

}  // namespace pellix

extern "C" {
// The module's one entry, which the program looks up by this name; the
// table lives as long as the module.
__attribute__((visibility("default"))) const pellix::StbApi* pellix_image_stb_api();
}
