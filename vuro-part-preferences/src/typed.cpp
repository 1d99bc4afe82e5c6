/*
 * Gives each preference key a typed reactive signal and keeps the stored text in step with it. The
 * first request on a thread reads and decodes the text, falls back to the default, caches the
 * signal and sets up a watch that writes later values back. Reads and writes go to the store
 * installed on this thread, or to the preference file when there is none. Setters only change the
 * signal; the watch does the storing.
 */
#include "vuro/prefs/typed.hpp"

#include <charconv>
#include <cstdlib>
#include <map>
#include <utility>

#include "vuro/base/log.hpp"
#include "vuro/prefs/file.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace vuro {
namespace {

constexpr std::string_view kTypedPreferenceLog = "vuro_part_preferences::typed";

enum class Kind : std::uint8_t { Text, Bool, I64, Choice };

// What is needed to rebuild a Signal<T> handle. The map holds signals of several types, so `kind`
// tells which T the key may be used with.
struct CachedSignal {
    Kind kind;
    ReactiveKey key;
    std::source_location created_at;
};

// Entries are never removed: a key's signal lives as long as the runtime.
struct PrefsThreadState {
    // Null means that the preference file is used.
    std::shared_ptr<PreferenceStore> store;
    std::map<std::string, CachedSignal, std::less<>> signals;
};

PrefsThreadState& thread_state() {
    thread_local PrefsThreadState state;
    return state;
}

// A new reference, so the store may itself use typed preferences while called.
std::shared_ptr<PreferenceStore> installed_store() { return thread_state().store; }

std::optional<std::string> store_get(std::string_view key) {
    if (auto store = installed_store()) return store->get(key);
    return prefs_file_get(key);
}

// For the file, true can also mean that the write is queued for the end of the round; a failure
// then is reported from there through prefs_after_write.
bool store_set(std::string_view key, std::string_view text) {
    if (auto store = installed_store()) return store->set(key, text);
    return prefs_file_set(key, text);
}

// A variable that is set but empty does not count as an override.
bool overridden(std::string_view variable) {
    if (variable.empty()) return false;
    const char* value = std::getenv(std::string(variable).c_str());
    return value != nullptr && *value != '\0';
}

// Accepts "1" and "0" besides the two words that prefs_store_write produces. Other spellings, such
// as "True", give nullopt, and the caller falls back to the default.
std::optional<bool> decode_bool(std::string_view text) {
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return std::nullopt;
}

std::optional<std::int64_t> decode_i64(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    // Checking each character also rejects "+-5", which from_chars would read as -5 once the plus
    // sign is gone.
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // from_chars takes a minus sign but no plus sign.
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Numbers outside the 64-bit range, such as 9223372036854775808, end here with an error from
    // from_chars.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

// The position of the name is the value: with names {"light", "dark"}, "dark" gives 1. The search
// stops at 256 names because the index must fit in a uint8_t.
std::optional<std::uint8_t> decode_choice(std::string_view text, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size() && i < 256; ++i)
        if (names[i] == text) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// The key's signal of this kind on this thread, made on first request.
template <class T, class Decode, class Write>
Signal<T> request(std::string_view key, Kind kind, T (*default_value)(), std::string_view env_override, Decode decode,
                  Write write) {
    PrefsThreadState& state = thread_state();
    // A signal cached under another kind is not reused, since its key belongs to a signal of a
    // different type; the new one takes its place in the map. On a hit, the default and the
    // callbacks passed in are ignored in favour of those from the first request.
    if (auto it = state.signals.find(key); it != state.signals.end() && it->second.kind == kind)
        return Signal<T>(it->second.key, it->second.created_at);

    std::optional<T> value;
    // An override keeps the stored text from being read, so the signal starts at the default. The
    // variable's own value is not used here.
    if (!overridden(env_override)) {
        if (auto text = store_get(key)) value = decode(*text);
    }
    if (!value) value = default_value();

    // The signal and its watch belong to the root owner, not to the scope that happened to ask
    // first, so they outlast that scope.
    const OwnerKey root = reactive_root_owner();
    const auto location = std::source_location::current();
    const Signal<T> signal = signal_new_in(root, std::move(*value), location);
    state.signals.insert_or_assign(std::string(key), CachedSignal{kind, signal.key(), signal.created_at()});
    // The write-back: the default removes the key, other values are written.
    with_owner(root, [&] {
        effect_watch_new([signal] { return signal.get(); },
                         [default_value, key = std::string(key), write = std::move(write)](T value) {
                             // A preference set back to its default leaves no entry behind, so a
                             // default that changes later takes effect at the next load.
                             if (value == default_value())
                                 prefs_remove_key(key);
                             else
                                 prefs_after_write(key, write(key, value));
                         },
                         1, location);
    });
    return signal;
}

}  // namespace

// Hands back the previous store so that the caller can restore it. Signals already made keep their
// values and are not read again, but their later writes go to the new store, because it is looked
// up at each write.
std::shared_ptr<PreferenceStore> prefs_install_store(std::shared_ptr<PreferenceStore> store) {
    return std::exchange(thread_state().store, std::move(store));
}

bool prefs_store_installed() { return thread_state().store != nullptr; }

Signal<std::string> prefs_string_signal(const PrefKey<std::string>& key) {
    return request<std::string>(
        key.key, Kind::Text, key.default_value, key.env_override,
        [](std::string_view text) { return std::optional<std::string>(text); },
        [](std::string_view k, const std::string& v) { return prefs_store_write(k, v); });
}

Signal<bool> prefs_bool_signal(const PrefKey<bool>& key) {
    return request<bool>(key.key, Kind::Bool, key.default_value, key.env_override, decode_bool,
                         [](std::string_view k, bool v) { return prefs_store_write(k, v); });
}

Signal<std::int64_t> prefs_i64_signal(const PrefKey<std::int64_t>& key) {
    return request<std::int64_t>(key.key, Kind::I64, key.default_value, key.env_override, decode_i64,
                                 [](std::string_view k, std::int64_t v) { return prefs_store_write(k, v); });
}

Signal<std::uint8_t> prefs_choice_signal(const PrefChoiceKey& key) {
    const auto names = key.names;
    return request<std::uint8_t>(
        key.key, Kind::Choice, key.default_value, key.env_override,
        [names](std::string_view text) { return decode_choice(text, names); },
        [names](std::string_view k, std::uint8_t v) { return prefs_store_write(k, v, names); });
}

void prefs_string_set(const PrefKey<std::string>& key, std::string value) {
    prefs_string_signal(key).set_if_changed(std::move(value));
}

void prefs_i64_set(const PrefKey<std::int64_t>& key, std::int64_t value) {
    prefs_i64_signal(key).set_if_changed(value);
}

// Success is judged by reading the key back, because prefs_file_remove returns false for a key
// that was never there too.
void prefs_remove_key(std::string_view key) {
    bool accepted;
    if (auto store = installed_store()) {
        store->remove(key);
        accepted = !store->get(key).has_value();
    } else {
        (void)prefs_file_remove(key);
        accepted = !prefs_file_get(key).has_value();
    }
    prefs_after_write(key, accepted);
}

std::optional<std::string> prefs_store_read(std::string_view key) { return store_get(key); }

// The file store calls this with its mutex held when a deferred write fails, so nothing here may
// call the prefs_file functions that lock it again.
void prefs_after_write(std::string_view key, bool accepted) {
    if (accepted) return;
    log_warn(kTypedPreferenceLog,
             "vuro-part-preferences: the store refused to write `{}`; the value will not survive a relaunch", key);
}

// Among these overloads a string literal would convert to bool and pick the next one, so text has
// to arrive as a std::string.
bool prefs_store_write(std::string_view key, const std::string& value) { return store_set(key, value); }

bool prefs_store_write(std::string_view key, bool value) { return store_set(key, value ? "true" : "false"); }

bool prefs_store_write(std::string_view key, std::int64_t value) { return store_set(key, std::to_string(value)); }

bool prefs_store_write(std::string_view key, std::uint8_t choice, std::span<const std::string_view> names) {
    if (choice >= names.size()) return false;  // no name to store it by
    return store_set(key, names[choice]);
}

}  // namespace vuro
