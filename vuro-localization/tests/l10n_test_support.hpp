// Localization state is per thread and made on first use, reading VURO_LOCALE
// then: each test that needs a fresh state runs its body on a new thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <thread>

namespace vuro::testing {

// Runs `body` on a new thread (fresh localization state and reactive
// runtime), with VURO_LOCALE set to `env_locale` or unset, and rethrows what
// it threw.
template <class F>
void on_fresh_thread(F&& body, std::optional<std::string> env_locale = std::nullopt) {
    const char* previous = std::getenv("VURO_LOCALE");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    if (env_locale) setenv("VURO_LOCALE", env_locale->c_str(), 1);
    else unsetenv("VURO_LOCALE");
    std::exception_ptr failure;
    std::thread([&] {
        try {
            body();
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (saved) setenv("VURO_LOCALE", saved->c_str(), 1);
    else unsetenv("VURO_LOCALE");
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vuro::testing
