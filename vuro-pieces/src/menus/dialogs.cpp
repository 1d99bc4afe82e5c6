/*
 * Builds descriptions of confirm, prompt and file dialogs, and presents them as coroutines that
 * wait for the answer. The builder functions fill in localized defaults, and the setters take a
 * dialog by value and return it, so calls can be chained. Each presenting task checks that the
 * answer has the kind it expects and otherwise reports a refusal: false, no value or an empty
 * list. Text that may be a file URL can be turned into a path separately.
 */
#include "vuro/pieces/menus/dialogs.hpp"

#include <utility>

#include "vuro/core/presentation.hpp"
#include "vuro/url/file_path.hpp"
#include "vuro/url/url.hpp"

namespace vuro::pieces {

namespace {

constexpr std::uint8_t kCancelRole = 1;
constexpr std::uint8_t kDestructiveRole = 2;
// Position of the confirm button in the order in which piece_confirm_future_box adds the buttons:
// cancel is 0, confirm is 1.
constexpr std::uint64_t kConfirmChoice = 1;

PresentSpec file_open(OpenPanel panel, bool multiple) {
    return PresentSpec{PresentSpec::FileOpen{std::move(panel.title), std::move(panel.filters), multiple}};
}

}  // namespace

// Starts with no detail text, no window and a confirm button that is not destructive.
ConfirmDialog piece_confirm_dialog(const PieceText& message) {
    return {struct_piece_text_resolve(message),
            l10n_framework_text("vuro_ok"),
            l10n_framework_text("vuro_cancel"),
            std::nullopt,
            false,
            std::nullopt};
}

ConfirmDialog piece_confirm_set_confirm_label(ConfirmDialog dialog, const PieceText& label) {
    dialog.confirm_label = struct_piece_text_resolve(label);
    return dialog;
}

// Replaces any earlier detail. The text is resolved at this moment, so a later change of language
// does not alter the dialog.
ConfirmDialog piece_confirm_set_detail(ConfirmDialog dialog, const PieceText& detail) {
    dialog.detail = struct_piece_text_resolve(detail);
    return dialog;
}

ConfirmDialog piece_confirm_set_detail(ConfirmDialog dialog, const LocalizedMessage& detail) {
    dialog.detail = l10n_resolve_text(detail);
    return dialog;
}

PromptDialog piece_prompt_dialog(const PieceText& title) {
    PromptDialog dialog;
    dialog.title = struct_piece_text_resolve(title);
    dialog.accept_label = l10n_framework_text("vuro_ok");
    dialog.cancel_label = l10n_framework_text("vuro_cancel");
    return dialog;
}

PromptDialog piece_prompt_set_default_text(PromptDialog dialog, std::string text) {
    dialog.default_text = std::move(text);
    return dialog;
}

PromptDialog piece_prompt_set_message(PromptDialog dialog, std::string message) {
    dialog.message = std::move(message);
    return dialog;
}

// An empty filter list is the default; the title can be replaced on the returned panel.
OpenPanel piece_open_panel_new() { return {l10n_framework_text("vuro_open"), {}}; }

// The dialog is taken by value, so the coroutine owns it while it is suspended.
Task<bool> piece_confirm_future_box(ConfirmDialog dialog) {
    PresentSpec::Dialog alert;
    alert.title = std::move(dialog.message);
    // Cancel must stay first, because the answer is compared with kConfirmChoice by index.
    alert.buttons.push_back({std::move(dialog.cancel_label), kCancelRole});
    alert.buttons.push_back({std::move(dialog.confirm_label), dialog.destructive ? kDestructiveRole : std::uint8_t{0}});
    alert.message = std::move(dialog.detail);
    PresentRequest request = app_present_request_over(dialog.window, PresentSpec{std::move(alert)});
    const PresentAnswer answer = co_await request;
    const auto* button = std::get_if<PresentAnswer::Button>(&answer.value);
    // Only the confirm button gives true; cancel and any answer that is not a button give false.
    co_return button != nullptr && button->index == kConfirmChoice;
}

Task<std::optional<std::string>> piece_dialog_prompt(PromptDialog dialog) {
    PresentRequest request = app_present_request_new(PresentSpec{std::move(dialog)});
    PresentAnswer answer = co_await request;
    // Accepting an empty prompt gives an empty string, which callers can tell apart from the
    // missing value below.
    if (auto* text = std::get_if<PresentAnswer::Text>(&answer.value)) co_return std::move(text->text);
    co_return std::nullopt;
}

Task<std::optional<std::string>> piece_dialog_open_file(OpenPanel panel) {
    PresentRequest request = app_present_request_new(file_open(std::move(panel), false));
    PresentAnswer answer = co_await request;
    auto* paths = std::get_if<PresentAnswer::Paths>(&answer.value);
    // An answer with an empty path list counts as no choice, which also keeps `front` from being
    // called on an empty vector.
    if (paths == nullptr || paths->paths.empty()) co_return std::nullopt;
    co_return std::move(paths->paths.front());
}

// Here a cancelled panel and an empty choice look the same: both return an empty list.
Task<std::vector<std::string>> piece_dialog_open_files(OpenPanel panel) {
    PresentRequest request = app_present_request_new(file_open(std::move(panel), true));
    PresentAnswer answer = co_await request;
    if (auto* paths = std::get_if<PresentAnswer::Paths>(&answer.value)) co_return std::move(paths->paths);
    co_return std::vector<std::string>{};
}

std::optional<std::string> piece_dialog_answer_path(std::string_view text) {
    if (text.size() >= 7 && text.starts_with("file://")) {
        const std::optional<url::Url> parsed = url::Url::parse(text);
        if (!parsed) return std::nullopt;
        return url::path_from_file_url(*parsed);
    }
    if (text.find("://") != std::string_view::npos) return std::nullopt;
    return std::string(text);
}

}  // namespace vuro::pieces
