// Modal presentations (dialogs, prompts, file and folder pickers) as the
// native layer receives them: flat UTF-8 texts for button labels, button
// roles and file filters, and the answer that comes back as a kind, a number
// and a text. Lists are joined with U+001F; nothing is escaped, so a piece
// that itself holds U+001F, '|' or ',' is split there by the receiver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vuro {

struct PresentButton {
    std::string label;
    std::uint8_t role = 0;  // 1 marks the cancelling button
};

struct FileFilter {
    std::string label;
    std::vector<std::string> extensions;  // sent exactly as stored
};

struct PresentSpec {
    struct Dialog {
        std::string title;
        std::vector<PresentButton> buttons;
        std::optional<std::string> message;
    };
    struct Prompt {
        std::string title;
        std::optional<std::string> message;
        std::string default_text;
        std::string placeholder;
        std::string accept_label;  // empty: the presenter's own label
        std::string cancel_label;
    };
    struct FileOpen {
        std::string title;
        std::vector<FileFilter> filters;
        bool multiple = false;
    };
    struct FolderOpen {
        std::string title;
    };
    struct FileSave {
        std::string title;
        std::string suggested_name;
        std::string further_text;
        std::vector<FileFilter> filters;
    };
    std::variant<Dialog, Prompt, FileOpen, FolderOpen, FileSave> value;
};

struct PresentAnswer {
    struct Button {
        std::uint64_t index = 0;
    };  // counts the labels in the order sent
    struct Text {
        std::string text;
    };
    struct Paths {
        std::vector<std::string> paths;
    };
    struct Dismissed {};
    std::variant<Button, Text, Paths, Dismissed> value;
};

// Dialog: its labels; prompt: accept label, U+001F, cancel label; else empty.
std::string spec_present_button_labels(const PresentSpec& spec);
// Dialog: roles in decimal joined with ","; prompt: "0,1"; else empty.
std::string spec_present_button_roles(const PresentSpec& spec);
// File open and save: "label|ext,ext" per filter, joined with U+001F.
std::string spec_present_filters(const PresentSpec& spec);
// Kind 1 button, 2 text, 3 paths split at U+001F, anything else dismissed.
// A null text reads as empty; invalid UTF-8 is replaced.
PresentAnswer spec_present_answer(std::int32_t kind, std::uint64_t number, const char* text);

}  // namespace vuro
