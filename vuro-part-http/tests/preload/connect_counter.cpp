// Preloaded ahead of C's library, as a proxy layer is: counts the
// connections it is handed and passes them on.
#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>

namespace {

std::atomic<int> g_connects{0};

}  // namespace

extern "C" __attribute__((visibility("default"))) int connect(int socket, const sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    g_connects.fetch_add(1);
    return next(socket, address, length);
}

extern "C" __attribute__((visibility("default"))) int vuro_test_connects() { return g_connects.load(); }
