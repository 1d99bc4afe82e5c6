// One row of a settings page: a title, an optional subtitle, the control of
// its kind with the state that control edits, and a few optional attributes.
// A row is a plain value: signals inside it are handles (copies refer to the
// same signal) and closures are shared, so copying a row never copies state.
// How a row becomes pieces is row_render.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/element_id.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::settings {

using pieces::BoxedPiece;
using pieces::PieceText;

// A truth value given fixed or computed; a computed one read inside an
// effect makes the effect follow what it reads.
using BoolSource = std::variant<bool, SharedFn<bool()>>;
bool bool_source_read(const BoolSource& source);

using PageBuilder = SharedFn<BoxedPiece()>;

struct SettingsToggle {
    Signal<bool> value;
};
struct SettingsChoice {
    std::vector<PieceText> labels;
    Signal<std::size_t> selected;  // index into `labels`
    bool segmented = false;
};
struct SettingsSlider {
    std::optional<double> step;
    double minimum = 0;
    double maximum = 1;
    Signal<double> value;
    std::optional<SharedFn<std::string(double)>> format;  // the text shown beside the slider
};
struct SettingsStepper {
    Signal<double> value;
    double step = 1;
    double minimum = 0;
    double maximum = 0;
};
struct SettingsTextField {
    std::optional<PieceText> placeholder;
    Signal<std::string> value;
    bool secure = false;
};
struct SettingsAction {
    std::optional<BoolSource> busy;  // absent: never busy
    std::optional<PieceText> confirm_message;
    std::optional<PieceText> confirm_label;
    SharedFn<void()> action;
    bool critical = false;
};
struct SettingsLink {
    std::string url;
};
struct SettingsPage {
    PageBuilder page;
};
struct SettingsValue {
    PieceText value;
    bool copyable = false;
};
struct SettingsNote {};
struct SettingsCustom {
    PageBuilder build;
};

// In declaration order; the index is the kind's number.
using SettingsRowKind =
    std::variant<SettingsToggle, SettingsChoice, SettingsSlider, SettingsStepper, SettingsTextField, SettingsAction,
                 SettingsLink, SettingsPage, SettingsValue, SettingsNote, SettingsCustom>;

struct SettingsRow {
    std::optional<BoolSource> enabled;  // absent: always enabled
    SettingsRowKind kind;
    PieceText title;
    std::optional<PieceText> subtitle;
    std::optional<ElementId> element_id;      // put on the row's control
    std::optional<SharedFn<bool()>> visible;  // answering false leaves the row out of its page

    SettingsRow with_subtitle(PieceText text) && {
        subtitle = std::move(text);
        return std::move(*this);
    }
    SettingsRow with_enabled(BoolSource source) && {
        enabled = std::move(source);
        return std::move(*this);
    }
    SettingsRow with_visible(SharedFn<bool()> predicate) && {
        visible = std::move(predicate);
        return std::move(*this);
    }
};

SettingsRow row_with_element_id(SettingsRow row, ElementId id);
bool row_is_visible(const SettingsRow& row);
bool row_is_enabled(const SettingsRow& row);

// A dynamic text that re-resolves the message in the current locale.
PieceText localized_text(LocalizedMessage message);

// Rows bound to typed preferences, each carrying the id `pref` keyed by the
// preference's key. A choice starts at the first option holding the stored
// value (the first option when none does) and writes nothing until picked.
SettingsRow pref_toggle_row(const PrefKey<bool>& key, LocalizedMessage title);
SettingsRow pref_text_row(const PrefKey<std::string>& key, LocalizedMessage title);
SettingsRow pref_choice_row(const PrefKey<std::string>& key, LocalizedMessage title,
                            std::vector<std::pair<std::string, std::string>> options);
SettingsRow pref_choice_row_i64(const PrefKey<std::int64_t>& key, LocalizedMessage title,
                                std::vector<std::pair<std::int64_t, std::string>> options);
// The same binding with labels that may be dynamic texts, for the framework's
// own choices.
SettingsRow pref_choice_row_texts(const PrefKey<std::string>& key, LocalizedMessage title,
                                  std::vector<std::pair<std::string, PieceText>> options);
SettingsRow pref_choice_row_named(const PrefChoiceKey& key, LocalizedMessage title,
                                  std::vector<std::pair<std::uint8_t, PieceText>> options);

SettingsRow action_row(LocalizedMessage title, SharedFn<void()> action);
SettingsRow page_row(LocalizedMessage title, PageBuilder page);

}  // namespace vuro::settings
