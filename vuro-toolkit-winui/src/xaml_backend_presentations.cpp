// The tree host's toolkit backend: dialogs and pickers, window snapshots,
// drag sources and drop targets.

#include "vuro/toolkit/xaml_backend.hpp"

#include "vuro/toolkit/drop_target.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

// Passes each request on to a free function of the toolkit or the native layer and stores nothing
// here. Both captures share one snapshot function, where a null handle means the main window. The
// vuro:: qualifier in tk_present is needed, since the bare name would find the member itself.
void XamlBackend::tk_present(std::uint64_t request_id, PresentSpec spec) { vuro::tk_present(request_id, spec); }

void XamlBackend::xaml_dismiss(std::uint64_t request_id) { vuro_xaml_dismiss(request_id); }

std::expected<std::vector<std::uint8_t>, std::string> XamlBackend::tk_capture_main_window() {
    return tk_snapshot(nullptr);
}

std::expected<std::vector<std::uint8_t>, std::string> XamlBackend::tk_capture_window_element(VuroXamlHandle content) {
    return tk_snapshot(content);
}

void XamlBackend::tk_set_drag_source(VuroXamlHandle element, DragDataProvider provider) {
    tk_drag_source_set(element, std::move(provider));
}

void XamlBackend::tk_set_drop_target(VuroXamlHandle element, DropTargetSpec spec) {
    tk_drop_target_set(element, std::move(spec));
}

}  // namespace vuro
