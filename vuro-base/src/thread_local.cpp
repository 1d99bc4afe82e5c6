/*
 * Gives each thread its own pair of hash keys, drawn once and stepped on each call, and holds a
 * helper that prints a fatal error and aborts.
 */
#include "vuro/base/thread_local.hpp"

#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

namespace vuro {

HashKeys next_thread_hash_keys() {
    thread_local std::optional<HashKeys> keys;
    if (!keys) {
        HashKeys drawn{};
        if (::getrandom(&drawn, sizeof drawn, 0) != static_cast<ssize_t>(sizeof drawn))
            drawn = {reinterpret_cast<std::uintptr_t>(&keys), 0x6a09e667f3bcc909ull};
        keys = drawn;
    }
    HashKeys out = *keys;
    // Stepped after the copy, so calls on one thread see k0, k0 + 1, k0 + 2 while the rest of the
    // pair stays fixed.
    keys->k0 += 1;
    return out;
}

namespace detail {
void thread_local_unreachable() {
    std::fputs("fatal runtime error: unreachable, aborting\n", stderr);
    std::abort();
}
}  // namespace detail

}  // namespace vuro
