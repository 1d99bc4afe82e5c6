/*
 * Turns preference keys, actions and page builders into rows for the settings pages. Toggle and
 * text rows carry the preference's own signal, while choice rows pass through split_options and
 * bound_choice, which keep a separate selected index and tie it to the preference in both
 * directions. Titles are wrapped as computed texts, and rows made from a key take their element id
 * from it.
 */
#include "vuro/settings/settings_row.hpp"

#include <algorithm>

#include "vuro/prefs/picker_binding.hpp"
#include "vuro/settings/settings_ids.hpp"

namespace vuro::settings {

namespace {

ElementId pref_id(std::string_view key) { return tree_element_id_keyed_str(kIdPref, key); }

// The selection lives under the root owner, so a page that closes does not
// take it along; the two bindings belong to the owner building the row.
template <class Key, class T>
SettingsRow bound_choice(const Key& key, Signal<T> pref, LocalizedMessage title, std::vector<T> values,
                         std::vector<PieceText> labels) {
    // Read untracked, so building the row does not subscribe the caller to the preference.
    const T current = pref.get_untracked();
    const auto found = std::ranges::find(values, current);
    // The signal holds an index, not a value. With values {a, b, c} and a stored c the index is 2;
    // a stored value that is not among the options starts at index 0.
    const std::size_t initial = found == values.end() ? 0 : static_cast<std::size_t>(found - values.begin());
    const Signal<std::size_t> selected = signal_new_root(initial);
    // This call must come first: the next one moves the values away.
    bind_picker_to_pref(key, values, selected);
    bind_pref_to_picker(key, std::move(values), selected);
    SettingsRow row{.kind = SettingsChoice{std::move(labels), selected, false},
                    .title = localized_text(std::move(title))};
    row.element_id = pref_id(key.key);
    return row;
}

// Splits pairs into two lists of the same order and length, so the label at index i belongs to the
// value at index i. The options arrive by value, which lets both halves be moved out.
template <class T, class Label>
std::pair<std::vector<T>, std::vector<PieceText>> split_options(std::vector<std::pair<T, Label>> options) {
    std::pair<std::vector<T>, std::vector<PieceText>> split;
    for (auto& [value, label] : options) {
        split.first.push_back(std::move(value));
        split.second.emplace_back(std::move(label));
    }
    return split;
}

}  // namespace

// A fixed bool is returned as it is; otherwise the stored function runs again on each read, so its
// answer can change.
bool bool_source_read(const BoolSource& source) {
    if (const bool* fixed = std::get_if<bool>(&source)) return *fixed;
    return std::get<SharedFn<bool()>>(source)();
}

SettingsRow row_with_element_id(SettingsRow row, ElementId id) {
    row.element_id = std::move(id);
    return row;
}

bool row_is_visible(const SettingsRow& row) { return !row.visible || (*row.visible)(); }

bool row_is_enabled(const SettingsRow& row) { return !row.enabled || bool_source_read(*row.enabled); }

// The message is kept and resolved when the text is computed, not here, so a title can follow a
// change of language.
PieceText localized_text(LocalizedMessage message) {
    return PieceText::computed([message = std::move(message)] { return l10n_resolve_text(message); });
}

SettingsRow pref_toggle_row(const PrefKey<bool>& key, LocalizedMessage title) {
    SettingsRow row{.kind = SettingsToggle{prefs_bool_signal(key)}, .title = localized_text(std::move(title))};
    row.element_id = pref_id(key.key);
    return row;
}

SettingsRow pref_text_row(const PrefKey<std::string>& key, LocalizedMessage title) {
    SettingsRow row{.kind = SettingsTextField{std::nullopt, prefs_string_signal(key), false},
                    .title = localized_text(std::move(title))};
    row.element_id = pref_id(key.key);
    return row;
}

SettingsRow pref_choice_row(const PrefKey<std::string>& key, LocalizedMessage title,
                            std::vector<std::pair<std::string, std::string>> options) {
    auto [values, labels] = split_options(std::move(options));
    return bound_choice(key, prefs_string_signal(key), std::move(title), std::move(values), std::move(labels));
}

SettingsRow pref_choice_row_i64(const PrefKey<std::int64_t>& key, LocalizedMessage title,
                                std::vector<std::pair<std::int64_t, std::string>> options) {
    auto [values, labels] = split_options(std::move(options));
    return bound_choice(key, prefs_i64_signal(key), std::move(title), std::move(values), std::move(labels));
}

SettingsRow pref_choice_row_texts(const PrefKey<std::string>& key, LocalizedMessage title,
                                  std::vector<std::pair<std::string, PieceText>> options) {
    auto [values, labels] = split_options(std::move(options));
    return bound_choice(key, prefs_string_signal(key), std::move(title), std::move(values), std::move(labels));
}

SettingsRow pref_choice_row_named(const PrefChoiceKey& key, LocalizedMessage title,
                                  std::vector<std::pair<std::uint8_t, PieceText>> options) {
    auto [values, labels] = split_options(std::move(options));
    return bound_choice(key, prefs_choice_signal(key), std::move(title), std::move(values), std::move(labels));
}

// No element id is set here, as there is no key to derive one from; row_with_element_id can add
// it.
SettingsRow action_row(LocalizedMessage title, SharedFn<void()> action) {
    return SettingsRow{.kind = SettingsAction{.action = std::move(action)}, .title = localized_text(std::move(title))};
}

SettingsRow page_row(LocalizedMessage title, PageBuilder page) {
    return SettingsRow{.kind = SettingsPage{std::move(page)}, .title = localized_text(std::move(title))};
}

}  // namespace vuro::settings
