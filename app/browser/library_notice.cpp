/*
 * Takes the pending library notice, if there is one, and shows it on the main thread as a dialog
 * with a single button.
 */
#include "browser/library_notice.hpp"

#include "vuro/core/main_tasks.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/reactive/post.hpp"

namespace pellix {
namespace {

constexpr std::uint8_t kNoticeClosed = 0;

vuro::LocalizedMessage kept_as(const std::filesystem::path& moved_to) {
    return vuro::l10n_message_arg_string(vuro::piece_l10n_message_new("library_kept_as"), "path", moved_to.string());
}

}  // namespace

ChoiceDialog library_notice_dialog(const LibraryNotice& notice) {
    const bool in_memory = notice.memory_error.has_value();
    ChoiceDialog dialog =
        view_choice_dialog_new(vuro::piece_l10n_message_new(in_memory ? kLibraryInMemoryKey : "library_replaced"));
    // A moved file takes precedence: when a memory error is present too, the title tells of the
    // in-memory session but the message gives the path.
    if (notice.moved_to) {
        dialog = view_choice_dialog_message(std::move(dialog), kept_as(*notice.moved_to));
    } else if (in_memory) {
        dialog.message = *notice.memory_error;
    }
    // Pushed directly because this label is already plain text, while the choice builders take a
    // localized message.
    dialog.choices.push_back(DialogChoice{vuro::l10n_framework_text("vuro_ok"), kChoiceRoleDefault, kNoticeClosed});
    return dialog;
}

vuro::Task<void> library_notice_task(LibraryNotice notice) {
    auto asked = view_choice_dialog_ask(library_notice_dialog(notice));
    // The answer is dropped, since closing is all there is to choose.
    co_await asked;
}

void library_notice_post() {
    auto notice = library_store_take_notice();
    if (!notice) return;
    vuro::post_main(
        [notice = std::move(*notice)]() mutable { vuro::app_spawn_local(library_notice_task(std::move(notice))); });
}

}  // namespace pellix
