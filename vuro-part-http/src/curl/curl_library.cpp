/*
 * Finds libcurl at run time, looks up the entries in CurlApi and initialises the library, once per
 * process. The work runs inside a function-local static, so the first caller does it while
 * concurrent callers wait, and the outcome, success or failure, is kept for later calls. The TLS
 * module has to load first, since libcurl is then only looked up among the libraries already in
 * the process. A flag set after the attempt lets the loading thread be asked for without starting
 * a load.
 */
#include "curl_library.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "tls_module.hpp"
#include "vuro/base/panic.hpp"

namespace vuro::http::detail {
namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlApi api{};
    bool ok = false;
    std::string error;
    // Filled in when load() constructs its result, so it names the loading thread after a failed
    // attempt too.
    std::thread::id loader = std::this_thread::get_id();
};

template <class Fn>
bool resolve(void* library, const char* name, Fn& slot, std::string& error) {
    // The slot's type decides the cast, so a CurlApi member's signature must match the libcurl
    // function named; the compiler cannot check this.
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    if (slot == nullptr && error.empty()) error = std::string(kLibraryName) + " has no " + name;
    return slot != nullptr;
}

Loaded load() {
    Loaded loaded;
    // The module brings libcurl in, and starts OpenSSL before libcurl would,
    // without its error texts; later starts keep that.
    if (tls_module_load(&loaded.error) == nullptr) return loaded;
    // Never closed: transfers and their callbacks may run until the process
    // ends. A missing entry point fails here, through the lookups below.
    void* library = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr) {
        const char* reason = dlerror();
        loaded.error = reason != nullptr ? reason : std::string(kLibraryName) + " could not be loaded";
        return loaded;
    }
    CurlApi& a = loaded.api;
    std::string& e = loaded.error;
    // The single & runs every lookup even after one fails, where && would stop at the first; the
    // error text keeps just one missing name.
    const bool all =
        resolve(library, "curl_global_init", a.global_init, e) & resolve(library, "curl_easy_init", a.easy_init, e) &
        resolve(library, "curl_easy_cleanup", a.easy_cleanup, e) &
        resolve(library, "curl_easy_setopt", a.easy_setopt, e) &
        resolve(library, "curl_easy_getinfo", a.easy_getinfo, e) &
        resolve(library, "curl_easy_pause", a.easy_pause, e) &
        resolve(library, "curl_easy_strerror", a.easy_strerror, e) &
        resolve(library, "curl_multi_init", a.multi_init, e) &
        resolve(library, "curl_multi_cleanup", a.multi_cleanup, e) &
        resolve(library, "curl_multi_setopt", a.multi_setopt, e) &
        resolve(library, "curl_multi_add_handle", a.multi_add_handle, e) &
        resolve(library, "curl_multi_remove_handle", a.multi_remove_handle, e) &
        resolve(library, "curl_multi_perform", a.multi_perform, e) &
        resolve(library, "curl_multi_poll", a.multi_poll, e) &
        resolve(library, "curl_multi_wakeup", a.multi_wakeup, e) &
        resolve(library, "curl_multi_info_read", a.multi_info_read, e) &
        resolve(library, "curl_share_init", a.share_init, e) &
        resolve(library, "curl_share_setopt", a.share_setopt, e) &
        resolve(library, "curl_share_cleanup", a.share_cleanup, e) &
        resolve(library, "curl_slist_append", a.slist_append, e) &
        resolve(library, "curl_slist_free_all", a.slist_free_all, e) & resolve(library, "curl_url", a.url, e) &
        resolve(library, "curl_url_cleanup", a.url_cleanup, e) & resolve(library, "curl_url_set", a.url_set, e) &
        resolve(library, "curl_url_get", a.url_get, e) & resolve(library, "curl_free", a.free, e);
    if (!all) return loaded;
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        e = std::string(kLibraryName) + " could not be initialised";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

std::atomic<bool> g_tried{false};

const Loaded& loaded_once() {
    static const Loaded loaded = load();
    // Stored once the static is complete. The release pairs with the acquire in
    // curl_library_loader, so after reading true there, loaded_once() returns the finished result
    // without loading.
    g_tried.store(true, std::memory_order_release);
    return loaded;
}

}  // namespace

const CurlApi* curl_library_load(std::string* error) {
    const Loaded& loaded = loaded_once();
    if (!loaded.ok && error != nullptr) *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

std::optional<std::thread::id> curl_library_loader() {
    // Asking before any attempt must not start one, or libcurl would be loaded on the asking
    // thread.
    if (!g_tried.load(std::memory_order_acquire)) return std::nullopt;
    return loaded_once().loader;
}

const CurlApi& curl_api() {
    const CurlApi* api = curl_library_load();
    if (api == nullptr) panic("libcurl used before it was loaded");
    return *api;
}

}  // namespace vuro::http::detail
