// Preloaded ahead of C's library: holds the lookup of "held.example", as a
// name server that never answers would, until the test lets it go (five
// seconds at most); other names pass on. Connections pass on too: the
// network stack binds its own libraries first unless a layer serves them.
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
bool g_released = false;
int g_held = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                                  const addrinfo* hints, addrinfo** result) {
    using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node == nullptr || std::strcmp(node, "held.example") != 0) return next(node, service, hints, result);
    std::unique_lock guard(g_lock);
    ++g_held;
    g_changed.wait_for(guard, std::chrono::seconds(5), [] { return g_released; });
    --g_held;
    return EAI_NONAME;
}

extern "C" __attribute__((visibility("default"))) int connect(int socket, const sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    return next(socket, address, length);
}

// Lookups being held now.
extern "C" __attribute__((visibility("default"))) int vuro_test_held_lookups() {
    std::lock_guard guard(g_lock);
    return g_held;
}

extern "C" __attribute__((visibility("default"))) void vuro_test_release_lookups() {
    std::lock_guard guard(g_lock);
    g_released = true;
    g_changed.notify_all();
}
