// What the user copied outlives the program on X11: there the clipboard's
// contents live in the program that copied them, and a desktop's clipboard
// manager (the owner of the CLIPBOARD_MANAGER selection) takes them over
// when asked to (SAVE_TARGETS). Qt asks only while it tears its application
// down, which this process never does: it ends without that teardown.
#pragma once

namespace vuro::xaml::qt {

// Hands the copied text to the clipboard manager, waiting a bounded time for
// it to take it. Nothing happens off X11, without a manager, or when another
// program's copy is on the clipboard.
void hand_clipboard_to_manager();

}  // namespace vuro::xaml::qt
