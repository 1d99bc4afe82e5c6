// Localization state is per thread and made on first use, reading VURO_LOCALE
// then: each test that needs a fresh state runs its body on a new thread.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "vuro/testing/support.hpp"

namespace vuro::testing {

// Runs `body` on a new thread (fresh localization state and reactive
// runtime), with VURO_LOCALE set to `env_locale` or unset, and rethrows what
// it threw.
template <class F>
void on_fresh_locale_thread(F&& body, std::optional<std::string> env_locale = std::nullopt) {
    ScopedEnv env;
    env.assign("VURO_LOCALE", env_locale);
    on_fresh_thread(std::forward<F>(body));
}

}  // namespace vuro::testing
