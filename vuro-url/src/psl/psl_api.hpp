// Public suffixes through libpsl, built as a module of its own
// (libvuro-url-psl.so) that alone links libpsl: linked into the program,
// libpsl, libidn2 and libunistring were loaded and relocated at every start,
// while the first question about a suffix comes with a site's requests or
// cookies. The module is loaded by the first such question
// (../public_suffix.cpp).
#pragma once

namespace vuro::url {

struct PslApi {
    // The suffix list, loaded once and kept for the process; null when
    // libpsl has none.
    const void* (*list)();
    // libpsl's answers about `domain` (ASCII, lower case) on that list.
    const char* (*unregistrable_domain)(const void* list, const char* domain);
    int (*is_public_suffix)(const void* list, const char* domain);
    const char* (*registrable_domain)(const void* list, const char* domain);
};

}  // namespace vuro::url

extern "C" {
// The module's one entry, which the program looks up by this name; the
// table lives as long as the module.
__attribute__((visibility("default"))) const vuro::url::PslApi* vuro_url_psl_api();
}
