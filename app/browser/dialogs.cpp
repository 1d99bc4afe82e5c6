/*
 * Fills dialog records with resolved text and puts a choice dialog to the user. Records pass by
 * value, so a caller moves the result of one builder into the next. Asking splits the choices into
 * buttons for the presenter and a parallel list of tags, then uses the index of the pressed button
 * to find its tag.
 */
#include "browser/dialogs.hpp"

#include <variant>

#include "vuro/core/presentation.hpp"

namespace pellix {
namespace {

std::string resolve(const vuro::LocalizedMessage& message) { return vuro::l10n_resolve_text(message); }

vuro::LocalizedMessage localized(std::string_view name) { return vuro::piece_l10n_message_new(name); }

// Appends, so the order of the builder calls is the order of the buttons and of the indexes that
// come back.
ChoiceDialog with_choice(ChoiceDialog dialog, const vuro::LocalizedMessage& label, std::uint8_t role,
                         std::uint8_t tag) {
    dialog.choices.push_back(DialogChoice{resolve(label), role, tag});
    return dialog;
}

}  // namespace

ConfirmDialog view_confirm_dialog_new(const vuro::LocalizedMessage& message) {
    // The argument is now a string, which selects the text overload and not this function again.
    return view_confirm_dialog_new(resolve(message));
}

ConfirmDialog view_confirm_dialog_action_label(ConfirmDialog dialog, const vuro::LocalizedMessage& label) {
    dialog.confirm_label = resolve(label);
    return dialog;
}

ConfirmDialog view_confirm_dialog_detail(ConfirmDialog dialog, const vuro::pieces::PieceText& detail) {
    dialog.detail = vuro::pieces::struct_piece_text_resolve(detail);
    return dialog;
}

ConfirmDialog view_confirm_dialog_detail_localized(ConfirmDialog dialog, const vuro::LocalizedMessage& detail) {
    dialog.detail = resolve(detail);
    return dialog;
}

ChoiceDialog view_choice_dialog_new(const vuro::LocalizedMessage& title) {
    return ChoiceDialog{resolve(title), {}, {}, 0};
}

ChoiceDialog view_choice_dialog_message(ChoiceDialog dialog, const vuro::LocalizedMessage& message) {
    dialog.message = resolve(message);
    return dialog;
}

ChoiceDialog view_choice_dialog_choice(ChoiceDialog dialog, const vuro::LocalizedMessage& label, std::uint8_t tag) {
    return with_choice(std::move(dialog), label, kChoiceRoleDefault, tag);
}

ChoiceDialog view_choice_dialog_destructive(ChoiceDialog dialog, const vuro::LocalizedMessage& label,
                                            std::uint8_t tag) {
    return with_choice(std::move(dialog), label, kChoiceRoleDestructive, tag);
}

// Carries the reserved tag 255, so pressing it reads the same as dismissing the dialog. An
// ordinary choice must use 0 to 254, or its answer would be lost too.
ChoiceDialog view_choice_dialog_cancel(ChoiceDialog dialog, const vuro::LocalizedMessage& label) {
    return with_choice(std::move(dialog), label, kChoiceRoleCancel, kNoChoiceTag);
}

vuro::Task<std::optional<std::uint8_t>> view_choice_dialog_ask(ChoiceDialog dialog) {
    vuro::PresentSpec::Dialog spec;
    spec.title = std::move(dialog.title);
    spec.message = std::move(dialog.message);
    std::vector<std::uint8_t> tags;
    // Both lists grow in step: `tags[i]` belongs to `buttons[i]`. Only the label is moved out, so
    // the role and tag are still readable.
    for (DialogChoice& choice : dialog.choices) {
        spec.buttons.push_back(vuro::PresentButton{std::move(choice.label), choice.role});
        tags.push_back(choice.tag);
    }
    auto request = vuro::app_present_request_new(vuro::PresentSpec{std::move(spec)});
    const vuro::PresentAnswer answer = co_await request;
    const auto* chosen = std::get_if<vuro::PresentAnswer::Button>(&answer.value);
    // The order matters: the pointer is checked before its index, and the index before it reads
    // `tags`. In the clear-history dialog, index 3 yields tag 3, while index 4 finds 255 and
    // yields none.
    if (chosen == nullptr || chosen->index >= tags.size() || tags[chosen->index] == kNoChoiceTag)
        co_return std::nullopt;
    co_return tags[chosen->index];
}

// `browser_clear_history_task` casts these tags straight to `HistoryClearPeriod`, so they must
// keep matching its values.
ChoiceDialog view_clear_history_dialog() {
    ChoiceDialog dialog = view_choice_dialog_new(localized("clear_history_prompt"));
    dialog = view_choice_dialog_message(std::move(dialog), localized("clear_history_message"));
    dialog = view_choice_dialog_choice(std::move(dialog), localized("clear_last_hour"), 0);
    dialog = view_choice_dialog_choice(std::move(dialog), localized("clear_today"), 1);
    dialog = view_choice_dialog_choice(std::move(dialog), localized("clear_two_days"), 2);
    dialog = view_choice_dialog_destructive(std::move(dialog), localized("clear_all_history"), 3);
    return view_choice_dialog_cancel(std::move(dialog), localized("cancel"));
}

}  // namespace pellix
