#include "tls_module.hpp"

#include <dlfcn.h>

#include "vuro/base/module.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http::detail {
namespace {

constexpr const char* kEntryName = "vuro_http_tls_api";

struct LoadedModule {
    const TlsApi* api = nullptr;
    std::string error;
};

// The module names libcurl, so one load maps the whole network stack:
// OpenSSL, libcurl and their twenty-odd libraries, which Debian builds to
// bind every symbol as they load. In the usual order each lookup first
// passes every library the program started with (a browser's are some 130)
// before the stack's own, where most end: about 30 M instructions on the
// first request's thread. Searched first, the stack's own libraries give the
// same definitions but two, neither of which changes what runs: C's
// single-thread flag, of which the program may hold a copy that C keeps in
// step with its own, and the web engine's close(), which only adds a check
// on descriptors of the engine's own.
LoadedModule load_module() {
    // Lazily, as libcurl was opened before: the few of its libraries built to
    // bind late (Kerberos, HTTP/2, RTMP) bind only the calls they make. The
    // module itself is linked to bind at once, so a missing entry of OpenSSL
    // still fails here.
    const int mode = RTLD_LAZY | RTLD_LOCAL | module_own_libraries_first();
    LoadedModule loaded;
    auto entry = reinterpret_cast<VuroHttpTlsEntry>(
        module_entry({VURO_HTTP_TLS_MODULE_FROM_PROGRAM, VURO_HTTP_TLS_MODULE_BUILT}, kEntryName, mode, loaded.error));
    if (entry == nullptr) return loaded;
    loaded.api = entry();
    loaded.api->init();
    return loaded;
}

}  // namespace

const TlsApi* tls_module_load(std::string* error) {
    static const LoadedModule loaded = load_module();
    if (loaded.api == nullptr && error != nullptr) *error = loaded.error;
    return loaded.api;
}

const TlsApi& tls_api() {
    std::string error;
    const TlsApi* api = tls_module_load(&error);
    if (api == nullptr) panic(error);
    return *api;
}

}  // namespace vuro::http::detail
