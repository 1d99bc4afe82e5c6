#include "tls_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "vuro/base/panic.hpp"

namespace vuro::http::detail {
namespace {

constexpr const char* kEntryName = "vuro_http_tls_api";

struct LoadedModule {
    const TlsApi* api = nullptr;
    std::string error;
};

void* open_module(std::string& error) {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path installed = program.parent_path() / VURO_HTTP_TLS_MODULE_FROM_PROGRAM;
        // Never closed: sockets and handshakes may call into it until the process ends.
        if (void* module = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    }
    if (void* module = dlopen(VURO_HTTP_TLS_MODULE_BUILT, RTLD_NOW | RTLD_LOCAL)) return module;
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "the TLS module could not be loaded";
    return nullptr;
}

LoadedModule load_module() {
    LoadedModule loaded;
    void* module = open_module(loaded.error);
    if (module == nullptr) return loaded;
    auto entry = reinterpret_cast<VuroHttpTlsEntry>(dlsym(module, kEntryName));
    if (entry == nullptr) {
        loaded.error = std::string("the TLS module has no ") + kEntryName;
        return loaded;
    }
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
