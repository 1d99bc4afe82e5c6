// Dialogs and pickers in the recording layer.

#include <algorithm>

#include "common/presentation_answers.hpp"
#include "fake_state.hpp"
#include "fake_windows_state.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/fake_presentations.hpp"
#include "vuro/xaml/presentations.h"

namespace vuro::xaml::fake {

namespace {

// Keeps a list of the dialogs, prompts and pickers the program asks for and lets a test answer
// them in the user's place. Each vuro_xaml_present_ call builds an entry and hands it to present,
// which lists it as pending or, without a usable window, answers it at once with an empty answer.
// A test then passes the request number to a function such as choose_button or pick_paths, which
// checks that it is pending, clears the flag and sends the answer. Answered entries stay in the
// list, so it is a history too.
std::vector<Presented>& all() { return windows_state().presented; }

// Searches from the newest entry back, so a request number used twice finds the latest. Answering
// a request that was already answered panics here. The reference points into the vector and holds
// only until another entry is added.
Presented& pending(std::uint64_t request) {
    for (auto it = all().rbegin(); it != all().rend(); ++it) {
        if (it->request == request && it->pending) return *it;
    }
    vuro::panic(fmt::format("no pending presentation {}", request));
}

// The flag is cleared before the answer goes out, because the program may react by presenting
// something else, which adds to the same vector.
void finish(std::uint64_t request, const PresentAnswer& answer) {
    for (Presented& entry : all()) {
        if (entry.request == request) entry.pending = false;
    }
    finish_presentation(request, answer);
}

// Only the recorded main window counts, and only until it is destroyed; null or another window
// makes a presentation end at once.
bool window_usable(const VuroXamlWindow* window) {
    return window != nullptr && window == state().window_record && !state().window.destroyed;
}

void present(Presented entry, const VuroXamlWindow* window) {
    // Read first, because the entry is moved into the list before the number is needed again.
    const std::uint64_t request = entry.request;
    if (!window_usable(window)) {
        // The entry is still listed for tests to see, but as it is not pending, a later
        // choose_button for it panics.
        entry.pending = false;
        all().push_back(std::move(entry));
        // This request was never added to pending_requests, so it is answered directly and not
        // through finish_presentation.
        answer_presentation(request, {});
        return;
    }
    pending_requests().add(request);
    all().push_back(std::move(entry));
}

Presented presentation(std::uint64_t request, const char* kind, const char* title) {
    Presented entry;
    entry.request = request;
    entry.kind = kind;
    entry.title = text_or_empty(title);
    return entry;
}

std::vector<std::string> labels(const char* buttons) {
    std::vector<std::string> list;
    // The pieces are views into the caller's text, so each is copied into a string of its own.
    for (std::string_view piece : split_units(buttons)) list.emplace_back(piece);
    return list;
}

}  // namespace

const std::vector<Presented>& presented() { return all(); }

// Finds answered entries as well, unlike pending, and gives null for a number that was never
// presented. The pointer holds only until the next presentation is added.
const Presented* presented_request(std::uint64_t request) {
    for (auto it = all().rbegin(); it != all().rend(); ++it) {
        if (it->request == request) return &*it;
    }
    return nullptr;
}

void choose_button(std::uint64_t request, std::size_t index) {
    const Presented& entry = pending(request);
    // Index 0 is Primary, 1 is Secondary, and 2 or more become None, the same result as closing
    // the dialog.
    const auto result = index == 0 ? DialogResult::Primary : index == 1 ? DialogResult::Secondary : DialogResult::None;
    finish(request, dialog_answer(result, entry.buttons.size()));
}

void close_presentation(std::uint64_t request) {
    const Presented& entry = pending(request);
    // A dialog that is closed still gets an answer worked out from its button count; prompts and
    // pickers get the empty one.
    finish(request, entry.kind == "dialog" ? dialog_answer(DialogResult::None, entry.buttons.size()) : PresentAnswer{});
}

void accept_prompt(std::uint64_t request, const std::string& text) {
    // Called for its check alone: it panics unless the request is still waiting.
    pending(request);
    finish(request, {2, 0, text});
}

void pick_paths(std::uint64_t request, const std::vector<std::string>& paths) {
    pending(request);
    const std::string text = join_paths(paths);
    // When the joined text is empty, the picker gets the same answer as from close_presentation.
    finish(request, text.empty() ? PresentAnswer{} : PresentAnswer{3, 0, text});
}

// Does nothing when the request is no longer pending, where close_presentation would panic.
void dismiss_presentation(std::uint64_t request) {
    for (auto it = all().rbegin(); it != all().rend(); ++it) {
        if (it->request == request && it->pending) {
            close_presentation(request);
            // The loop must end here, since the answer may have led to new entries that leave the
            // iterator invalid.
            return;
        }
    }
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

void vuro_xaml_present_dialog(uint64_t request, const char* title, const char* message, const char* buttons,
                              const char* roles, VuroXamlWindow* window) {
    record("vuro_xaml_present_dialog", "{}, \"{}\", \"{}\", \"{}\", \"{}\", {}", request, text_or_empty(title),
           text_or_empty(message), text_or_empty(buttons), text_or_empty(roles), window_ref(window));
    Presented entry = presentation(request, "dialog", title);
    entry.message = text_or_empty(message);
    entry.buttons = labels(buttons);
    present(std::move(entry), window);
}

void vuro_xaml_present_prompt(uint64_t request, const char* title, const char* message, const char* placeholder,
                              const char* initial, const char* accept, const char* cancel, VuroXamlWindow* window) {
    record("vuro_xaml_present_prompt", "{}, \"{}\", \"{}\", \"{}\", \"{}\", \"{}\", \"{}\", {}", request,
           text_or_empty(title), text_or_empty(message), text_or_empty(placeholder), text_or_empty(initial),
           text_or_empty(accept), text_or_empty(cancel), window_ref(window));
    // Null and empty labels both get a default. The entry holds the label after this step, while
    // the recorded call above keeps what the program passed.
    const std::string accept_label = *text_or_empty(accept) != '\0' ? accept : "OK";
    const std::string cancel_label = *text_or_empty(cancel) != '\0' ? cancel : "Cancel";
    Presented entry = presentation(request, "prompt", title);
    entry.message = text_or_empty(message);
    entry.buttons = {accept_label, cancel_label};
    entry.text = text_or_empty(initial);
    present(std::move(entry), window);
}

void vuro_xaml_present_file_open(uint64_t request, const char* title, const char* filters, int32_t multiple,
                                 VuroXamlWindow* window) {
    record("vuro_xaml_present_file_open", "{}, \"{}\", \"{}\", {}, {}", request, text_or_empty(title),
           text_or_empty(filters), multiple, window_ref(window));
    Presented entry = presentation(request, "file_open", title);
    entry.filters = text_or_empty(filters);
    entry.multiple = multiple != 0;
    present(std::move(entry), window);
}

void vuro_xaml_present_file_save(uint64_t request, const char* title, const char* suggested_name, const char* filters,
                                 VuroXamlWindow* window) {
    record("vuro_xaml_present_file_save", "{}, \"{}\", \"{}\", \"{}\", {}", request, text_or_empty(title),
           text_or_empty(suggested_name), text_or_empty(filters), window_ref(window));
    Presented entry = presentation(request, "file_save", title);
    entry.filters = text_or_empty(filters);
    entry.suggested_name = text_or_empty(suggested_name);
    present(std::move(entry), window);
}

void vuro_xaml_present_folder_open(uint64_t request, const char* title, VuroXamlWindow* window) {
    record("vuro_xaml_present_folder_open", "{}, \"{}\", {}", request, text_or_empty(title), window_ref(window));
    present(presentation(request, "folder_open", title), window);
}

}  // extern "C"
