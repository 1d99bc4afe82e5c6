// Modal dialogs for application code: a confirmation, a text prompt, and a
// file chooser for one or several files. Each operation turns its record
// into a presentation of the core, awaits the answer and maps it to a plain
// result; a dismissed or cancelled dialog answers false, none or an empty
// list. The tasks are driven on the user-interface thread (`co_await` them
// in a main task); polling one after it finished stops the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vuro/base/futures.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/localization/localized_message.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/spec/presentation.hpp"

namespace vuro::pieces {

struct ConfirmDialog {
    std::string message;  // the dialog's title
    std::string confirm_label;
    std::string cancel_label;
    std::optional<std::string> detail;
    bool destructive = false;
    std::optional<NodeId> window = std::nullopt;  // the root of the window it stands over; none: the main window
};
// OK and Cancel in the current locale; texts are resolved now.
ConfirmDialog piece_confirm_dialog(const PieceText& message);
ConfirmDialog piece_confirm_set_confirm_label(ConfirmDialog dialog, const PieceText& label);
ConfirmDialog piece_confirm_set_detail(ConfirmDialog dialog, const PieceText& detail);
ConfirmDialog piece_confirm_set_detail(ConfirmDialog dialog, const LocalizedMessage& detail);

using PromptDialog = PresentSpec::Prompt;
PromptDialog piece_prompt_dialog(const PieceText& title);
PromptDialog piece_prompt_set_default_text(PromptDialog dialog, std::string text);
PromptDialog piece_prompt_set_message(PromptDialog dialog, std::string message);

struct OpenPanel {
    std::string title;
    std::vector<FileFilter> filters;
};
// Titled "Open" in the current locale, without filters.
OpenPanel piece_open_panel_new();

// True only when the confirming choice was taken.
Task<bool> piece_confirm_future_box(ConfirmDialog dialog);
// The entered text (an empty text stays empty); none otherwise.
Task<std::optional<std::string>> piece_dialog_prompt(PromptDialog dialog);
// The first chosen path; none for no choice.
Task<std::optional<std::string>> piece_dialog_open_file(OpenPanel panel);
Task<std::vector<std::string>> piece_dialog_open_files(OpenPanel panel);

// A text a file chooser answered as a local path: a "file://" URL gives its
// local path, a URL of another scheme none, anything else is the path itself.
std::optional<std::string> piece_dialog_answer_path(std::string_view text);

}  // namespace vuro::pieces
