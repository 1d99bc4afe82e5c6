// The browser's questions as records: a yes-or-no `ConfirmDialog` (the
// browser's own, prompts.hpp) and a titled `ChoiceDialog` with labelled
// choices, each with a role and a one-byte tag. Builders take a record and
// answer it changed; every text is resolved when its builder runs, so an
// open dialog keeps its words through a change of locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/prompts.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/piece_text.hpp"

namespace pellix {

inline constexpr std::uint8_t kChoiceRoleDefault = 0;
inline constexpr std::uint8_t kChoiceRoleCancel = 1;
inline constexpr std::uint8_t kChoiceRoleDestructive = 2;
inline constexpr std::uint8_t kNoChoiceTag = 255;

struct DialogChoice {
    std::string label;
    std::uint8_t role = kChoiceRoleDefault;
    std::uint8_t tag = kNoChoiceTag;
    friend bool operator==(const DialogChoice&, const DialogChoice&) = default;
};

struct ChoiceDialog {
    std::string title;
    std::vector<DialogChoice> choices;
    std::optional<std::string> message;
    std::uint8_t flag = 0;
    friend bool operator==(const ChoiceDialog&, const ChoiceDialog&) = default;
};

// OK and Cancel labels, no detail.
ConfirmDialog view_confirm_dialog_new(const vuro::LocalizedMessage& message);
ConfirmDialog view_confirm_dialog_action_label(ConfirmDialog dialog, const vuro::LocalizedMessage& label);
ConfirmDialog view_confirm_dialog_detail(ConfirmDialog dialog, const vuro::pieces::PieceText& detail);
ConfirmDialog view_confirm_dialog_detail_localized(ConfirmDialog dialog, const vuro::LocalizedMessage& detail);

ChoiceDialog view_choice_dialog_new(const vuro::LocalizedMessage& title);
ChoiceDialog view_choice_dialog_message(ChoiceDialog dialog, const vuro::LocalizedMessage& message);
ChoiceDialog view_choice_dialog_choice(ChoiceDialog dialog, const vuro::LocalizedMessage& label, std::uint8_t tag);
ChoiceDialog view_choice_dialog_destructive(ChoiceDialog dialog, const vuro::LocalizedMessage& label, std::uint8_t tag);
ChoiceDialog view_choice_dialog_cancel(ChoiceDialog dialog, const vuro::LocalizedMessage& label);

// Presents the dialog; the chosen choice's tag, or none when it was
// dismissed, cancelled (tag 255) or answered with no such button.
vuro::Task<std::optional<std::uint8_t>> view_choice_dialog_ask(ChoiceDialog dialog);

// "clear_history_prompt": the last hour (0), today (1), today and yesterday
// (2), everything (3, destructive), cancel.
ChoiceDialog view_clear_history_dialog();

}  // namespace pellix
