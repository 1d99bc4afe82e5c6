/*
 * Logs a warning the first time a piece kind turns up without a renderer, and lists the kinds
 * reported so far in sorted order. Both functions share one process-wide set behind a mutex.
 */
#include "vuro/spec/placeholder.hpp"

#include <set>

#include "vuro/base/log.hpp"
#include "vuro/base/poison_mutex.hpp"

namespace vuro {
namespace {

PoisonMutex<std::set<std::string, std::less<>>>& placeholder_set() {
    static PoisonMutex<std::set<std::string, std::less<>>> set;
    return set;
}

}  // namespace

void spec_warn_missing_renderer(std::string_view kind, std::string_view backend) {
    auto& mutex = placeholder_set();
    auto set = mutex.lock_ignoring_poison();
    if (mutex.poisoned()) return;
    // The key is the kind alone, so the same kind missing on a second backend is not logged again.
    if (!set->emplace(kind).second) return;
    log_warn(kPlaceholderTarget,
             "no renderer for piece kind \"{}\" on {} \u2014 is the piece's {} feature enabled? "
             "(rendering a placeholder)",
             kind, backend, backend);
}

std::vector<std::string> spec_placeholder_kinds() {
    auto& mutex = placeholder_set();
    auto set = mutex.lock_ignoring_poison();
    if (mutex.poisoned()) return {};
    return {set->begin(), set->end()};
}

}  // namespace vuro
