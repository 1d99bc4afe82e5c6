/*
 * Keeps the latest URL handed in until it is taken, and signals its arrival through a callback
 * that gets no argument. A new URL replaces one still waiting. Setting the callback does not
 * replay a waiting URL.
 */
#include "vuro/spec/pending_url.hpp"

#include <atomic>

#include "vuro/base/poison_mutex.hpp"

namespace vuro {
namespace {

// A cell written once and read without a lock afterwards; the value lives
// until the process ends.
class OnceSetFn {
public:
    void set(SharedFn<void()> fn) {
        // The first function set stays; this early return merely spares an allocation.
        if (value_.load(std::memory_order_acquire)) return;
        auto* fresh = new SharedFn<void()>(std::move(fn));
        const SharedFn<void()>* expected = nullptr;
        // If two threads pass the check together, one exchange succeeds and the loser frees its
        // own copy.
        if (!value_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) delete fresh;
    }
    const SharedFn<void()>* get() const { return value_.load(std::memory_order_acquire); }

private:
    std::atomic<const SharedFn<void()>*> value_{nullptr};
};

PoisonMutex<std::optional<std::string>>& pending_slot() {
    static PoisonMutex<std::optional<std::string>> slot;
    return slot;
}

OnceSetFn g_url_callback;
OnceSetFn g_failure_hook;

}  // namespace

void spec_set_pending_url(std::string_view url) {
    if (url.empty()) return;
    std::string copy(url);
    {
        // The lock ends with this block, so the callback can itself take or peek at the URL.
        auto slot = pending_slot().lock_ignoring_poison();
        *slot = std::move(copy);
    }
    if (const auto* callback = g_url_callback.get(); callback && *callback) (*callback)();
}

std::string_view spec_url_normalize(std::string_view url) {
    const std::size_t separator = url.find("://");
    return separator == std::string_view::npos ? url : url.substr(separator + 3);
}

std::optional<std::string> spec_take_pending_url() {
    auto slot = pending_slot().lock_ignoring_poison();
    // Empties the slot under the same lock, so a URL is taken once; moving from it alone would
    // leave the optional engaged.
    return std::exchange(*slot, std::nullopt);
}

std::optional<std::string> spec_peek_pending_url() {
    auto slot = pending_slot().lock_ignoring_poison();
    return *slot;
}

void spec_url_callback_set(SharedFn<void()> callback) { g_url_callback.set(std::move(callback)); }

void spec_set_failure_hook(SharedFn<void()> hook) { g_failure_hook.set(std::move(hook)); }

const SharedFn<void()>* spec_failure_hook() { return g_failure_hook.get(); }

}  // namespace vuro
