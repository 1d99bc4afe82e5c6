// The recording layer's dialogs, pickers, snapshots and drag and drop: what
// was presented, and the user's side of each (a button, an accepted prompt,
// picked paths, a cancel, a drag, a drop). Every presentation answers at most once, as in the real layer;
// a dismissal answers by the presentation's own rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vuro/xaml/types.h"

namespace vuro::xaml::fake {

struct Presented {
    std::uint64_t request = 0;
    std::string kind;  // "dialog", "prompt", "file_open", "file_save", "folder_open"
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // non-empty labels, in order
    std::string text;                  // a prompt's initial text
    std::string filters;
    bool multiple = false;
    std::string suggested_name;
    bool pending = true;
};

const std::vector<Presented>& presented();
const Presented* presented_request(std::uint64_t request);

// The user chose the button at `index` (0, 1 or 2).
void choose_button(std::uint64_t request, std::size_t index);
// Escape or the window's close button.
void close_presentation(std::uint64_t request);
void accept_prompt(std::uint64_t request, const std::string& text);
// Paths picked; an empty list is a cancelled picker.
void pick_paths(std::uint64_t request, const std::vector<std::string>& paths);

// Snapshots: the status the next ones answer (0 by default) and the bytes a
// snapshot kept in memory holds; the paths written to, in order.
void set_snapshot_result(std::int32_t status, std::string png);
const std::vector<std::string>& snapshot_paths();

// Drag and drop, the desktop's side: a drag from a source element (its
// transfer, none when it drags nothing), its end, and a drop of transfer
// bytes onto a target element, which is asked with drag-over first; the
// bytes, or another program's text, go through the layer's own checks.
std::optional<std::string> begin_drag(VuroXamlHandle source, double x, double y);
void end_drag();
bool drag_over_element(VuroXamlHandle target, double x, double y, const std::string& formats, bool same_session);
bool drop_on_element(VuroXamlHandle target, double x, double y, const std::string& transfer, bool same_session);
bool drop_text_on_element(VuroXamlHandle target, double x, double y, const std::string& text);

}  // namespace vuro::xaml::fake
