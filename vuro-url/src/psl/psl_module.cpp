/*
 * Wraps libpsl's calls in functions that take the list as an untyped pointer and hands them out in
 * one constant table. A caller gets the list from the table first, then passes it back with each
 * question.
 */
#include <libpsl.h>

#include "psl_api.hpp"

namespace vuro::url {
namespace {

const psl_ctx_t* ctx(const void* list) { return static_cast<const psl_ctx_t*>(list); }

// The newer of the packaged list and libpsl's own copy.
const void* list() {
    // The lambda runs at the first call only; callers on other threads wait for it.
    static const psl_ctx_t* const loaded = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest != nullptr ? latest : psl_builtin();
    }();
    return loaded;
}

const char* unregistrable_domain(const void* list, const char* domain) {
    return psl_unregistrable_domain(ctx(list), domain);
}

int is_public_suffix(const void* list, const char* domain) { return psl_is_public_suffix(ctx(list), domain); }

const char* registrable_domain(const void* list, const char* domain) {
    return psl_registrable_domain(ctx(list), domain);
}

constexpr PslApi kApi{list, unregistrable_domain, is_public_suffix, registrable_domain};

}  // namespace
}  // namespace vuro::url

extern "C" __attribute__((visibility("default"))) const vuro::url::PslApi* vuro_url_psl_api() {
    return &vuro::url::kApi;
}
