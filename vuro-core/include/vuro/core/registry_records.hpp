// The records of the core registries that the thread's core state keeps:
// lifecycle phases and open toolbar scopes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

enum class LifecyclePhase : std::uint8_t {
    WillLaunch = 0,
    DidLaunch,
    DidBecomeActive,
    WillResignActive,
    WillEnterForeground,
    DidEnterBackground,
    DidReceiveMemoryWarning,
    WillTerminate,
    DidExit,
};
inline constexpr std::size_t kLifecyclePhases = 9;
using LifecycleHandler = SharedFn<void()>;

struct ToolbarScope {
    NodeId owner;
    NodeId host;              // whose toolbar receives the items contributed inside the scope
    SharedFn<bool()> active;  // empty: always active
    std::uint8_t placement = 0;
};

}  // namespace vuro
