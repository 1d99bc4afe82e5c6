// Containment at the flat boundary: every entry point runs its body through
// `entry`, so a stop or any other exception inside the layer ends the body,
// is logged under the layer's target and the entry point answers its zero
// value. Callbacks of the caller are run through `run_callback` so that a
// failing callback never unwinds into the platform's event loop.
#pragma once

#include <string_view>
#include <utility>

#include "vuro/base/panic.hpp"

namespace vuro::xaml {

inline constexpr std::string_view log_target = "vuro_toolkit_xaml_sys";

template <class T, class F>
T entry(std::string_view name, T fallback, F&& body) noexcept {
    return vuro::contain(log_target, name, std::move(fallback), std::forward<F>(body));
}

template <class F>
void entry_void(std::string_view name, F&& body) noexcept {
    vuro::contain_void(log_target, name, std::forward<F>(body));
}

template <class F>
void run_callback(std::string_view what, F&& call) noexcept {
    vuro::contain_void(log_target, what, std::forward<F>(call));
}

}  // namespace vuro::xaml
