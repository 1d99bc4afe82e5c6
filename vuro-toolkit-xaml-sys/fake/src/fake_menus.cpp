// Context menus in the recording layer: the attached menu text is kept as
// the element's "context_menu" property, shown menus are listed in order.

#include "fake_state.hpp"
#include "vuro/xaml/fake_controls.hpp"
#include "vuro/xaml/menus.h"

namespace vuro::xaml::fake {

// Pairs of element id and menu text, oldest first. The reference is to the live state, so menus
// shown later appear in it too.
const std::vector<std::pair<int, std::string>>& shown_context_menus() { return state().controls.shown_menus; }

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

void vuro_xaml_set_context_menu(VuroXamlHandle handle, const char* menu) {
    record("vuro_xaml_set_context_menu", "{}, \"{}\"", ref(handle), menu == nullptr ? "" : menu);
    entry_void("vuro_xaml_set_context_menu", [&] {
        if (handle == nullptr) return;
        fail_if_injected("vuro_xaml_set_context_menu");
        // Each call replaces the earlier text, and a null menu is stored as an empty one.
        state().controls.records[element_of(handle).id].props["context_menu"] = menu == nullptr ? "" : menu;
    });
}

void vuro_xaml_show_context_menu(VuroXamlHandle handle, const char* menu) {
    record("vuro_xaml_show_context_menu", "{}, \"{}\"", ref(handle), menu == nullptr ? "" : menu);
    entry_void("vuro_xaml_show_context_menu", [&] {
        // Nothing is listed for a null handle or an empty menu, and a planned failure is not
        // consulted in that case.
        if (handle == nullptr || menu == nullptr || *menu == '\0') return;
        fail_if_injected("vuro_xaml_show_context_menu");
        state().controls.shown_menus.emplace_back(element_of(handle).id, menu);
    });
}

// The callback is not kept, so this layer never asks it for a menu text; only the request itself
// is recorded.
void vuro_xaml_enable_context_request(VuroXamlHandle handle, VuroCtx ctx, VuroXamlMenuTextCallback) {
    record("vuro_xaml_enable_context_request", "{}, {}", ref(handle), ctx);
}

void vuro_xaml_edit_command(int32_t command) { record("vuro_xaml_edit_command", "{}", command); }

}  // extern "C"
