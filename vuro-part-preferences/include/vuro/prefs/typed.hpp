// Typed preferences: a stored setting seen as a reactive signal. Each key has
// one signal per thread and kind, made on first request from the stored text
// (or the key's default) under the root owner, so it lives as long as the
// thread's runtime. A write-back effect stores every later change: the
// default removes the key, any other value is written as text. Loading a key
// never writes it. The store is the thread's installed `PreferenceStore`, or
// the preference file when none is installed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vuro/reactive/signal.hpp"

namespace vuro {

// One setting: its stored key, its default, and the environment variable
// (empty for none) whose non-empty value makes the stored text ignored.
template <class T>
struct PrefKey {
    std::string_view key;
    T (*default_value)();
    std::string_view env_override{};
};

// A setting stored by name: the value is an index into `names`, which (like
// the key text) must outlive the thread's runtime.
struct PrefChoiceKey {
    std::string_view key;
    std::uint8_t (*default_value)();
    std::span<const std::string_view> names;
    std::string_view env_override{};
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<std::string> get(std::string_view key) = 0;
    // True when the value will survive a relaunch.
    virtual bool set(std::string_view key, std::string_view text) = 0;
    virtual void remove(std::string_view key) = 0;
};

// Replaces this thread's installed store (none: the preference file) and
// answers the previous one.
std::shared_ptr<PreferenceStore> prefs_install_store(std::shared_ptr<PreferenceStore> store);
// Whether this thread has a store installed, so that writes skip the file.
bool prefs_store_installed();

// Stored texts: "true"/"false" (also read: "1"/"0"); decimal integers with an
// optional sign; a choice by its name. Text that does not decode reads as
// the default.
Signal<std::string> prefs_string_signal(const PrefKey<std::string>& key);
Signal<bool> prefs_bool_signal(const PrefKey<bool>& key);
Signal<std::int64_t> prefs_i64_signal(const PrefKey<std::int64_t>& key);
Signal<std::uint8_t> prefs_choice_signal(const PrefChoiceKey& key);

// Set-if-changed writes of a key's signal; the write-back stores them.
void prefs_string_set(const PrefKey<std::string>& key, std::string value);
void prefs_i64_set(const PrefKey<std::int64_t>& key, std::int64_t value);

// Removes the key from the store; its signal keeps its value. A key that
// still reads back afterwards is reported as refused.
void prefs_remove_key(std::string_view key);

// Logs a write or removal the store did not accept.
void prefs_after_write(std::string_view key, bool accepted);

// The stored text of a key: the installed store's, else the preference file's.
std::optional<std::string> prefs_store_read(std::string_view key);
// Encodes the value and stores it; true when the store accepted it.
bool prefs_store_write(std::string_view key, const std::string& value);
bool prefs_store_write(std::string_view key, bool value);
bool prefs_store_write(std::string_view key, std::int64_t value);
bool prefs_store_write(std::string_view key, std::uint8_t choice, std::span<const std::string_view> names);

}  // namespace vuro
