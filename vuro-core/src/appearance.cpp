#include "vuro/core/appearance.hpp"

#include <cstdlib>
#include <string_view>

#include "vuro/core/core_thread_state.hpp"

namespace vuro {

namespace {

bool switch_on(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::string_view(value) == "1";
}

bool reduce_motion_override() {
    static const bool value = switch_on("VURO_TEST_FAST") || switch_on("VURO_REDUCE_MOTION");
    return value;
}

}  // namespace

bool app_reduce_motion() { return reduce_motion_override() || tree_core_state().system_reduce_motion; }

}  // namespace vuro
