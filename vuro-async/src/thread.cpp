/*
 * Starts detached pthreads that name themselves before running their body. The name and body
 * travel to the new thread in one heap block, which the thread owns once it has been created and
 * the caller frees otherwise. Names are cut to the system limit first, because pthread_setname_np
 * rejects longer ones instead of shortening them.
 */
#include "vuro/async/thread.hpp"

#include <pthread.h>

#include <memory>

namespace vuro {

namespace {

constexpr std::string_view kLongPrefix = "vuro-";
constexpr std::string_view kShortPrefix = "v-";

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct ThreadStart {
    std::string name;
    OnceFn<void()> body;
};

void* run_thread(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    set_current_thread_name(start->name);
    OnceFn<void()> body = std::move(start->body);
    // Freed before the body runs, as the body may last as long as the process.
    start.reset();
    body();
    return nullptr;
}

}  // namespace

std::string os_thread_name(std::string_view name) {
    std::string shortened(name);
    if (shortened.size() <= kThreadNameLimit) return shortened;
    if (shortened.starts_with(kLongPrefix)) shortened.replace(0, kLongPrefix.size(), kShortPrefix);
    if (shortened.size() <= kThreadNameLimit) return shortened;
    // If the first byte cut off is a continuation byte, the cut would split a character, so it
    // moves back to that character's lead byte. With 14 ASCII letters and a two-byte character,
    // byte 15 is a continuation, so the cut becomes 14.
    std::size_t cut = kThreadNameLimit;
    while (cut > 0 && is_continuation_byte(shortened[cut])) --cut;
    shortened.resize(cut);
    return shortened;
}

void set_current_thread_name(std::string_view name) {
    pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
}

std::string current_thread_name() {
    char buffer[kThreadNameLimit + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) return {};
    return buffer;
}

bool spawn_detached_thread(std::string_view name, std::size_t stack_size, OnceFn<void()> body) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setstacksize(&attr, stack_size);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* start = new ThreadStart{std::string(name), std::move(body)};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, &run_thread, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread took ownership, so the body is destroyed here unrun.
        delete start;
        return false;
    }
    return true;
}

}  // namespace vuro
