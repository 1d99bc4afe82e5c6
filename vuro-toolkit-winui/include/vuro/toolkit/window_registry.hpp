// The toolkit's windows: the main window record and its root element, and
// one entry per secondary window (its record, the root element the tree
// mounts in it, the root node that its callbacks report to). A window is
// found by its root element; the main window answers when none matches.
// User-interface thread only.
#pragma once

#include <optional>
#include <vector>

#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

struct SecondaryWindowEntry {
    VuroXamlWindow* window = nullptr;
    VuroXamlHandle root = nullptr;
    PackedNode node = APP_NODE;
    bool menu_less = false;
};

void tk_main_window_set(VuroXamlWindow* window, VuroXamlHandle root);
VuroXamlWindow* tk_main_window();
VuroXamlHandle tk_main_root();
// Forgets the main root (it was released) and answers whether it was that.
bool tk_main_root_forget(VuroXamlHandle root);
// Frees the main root's handle record, which no tree releases: for after the
// run, once nothing reaches the root through it. The element stays in its window.
void tk_main_root_free();

void tk_secondary_window_add(SecondaryWindowEntry entry);
std::optional<SecondaryWindowEntry> tk_secondary_window(VuroXamlHandle root);
std::vector<SecondaryWindowEntry> tk_secondary_windows();
std::optional<SecondaryWindowEntry> tk_secondary_window_remove(VuroXamlHandle root);
// The window whose root is `root`, else the main window.
VuroXamlWindow* tk_window_for(VuroXamlHandle root);

}  // namespace vuro
