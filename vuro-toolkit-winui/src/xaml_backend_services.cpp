// The tree host's toolkit backend: accessibility, the badge, sharing, the
// notification-area icon, launcher tasks, taskbar progress and the
// platform's capabilities.

#include "vuro/toolkit/xaml_backend.hpp"

#include "vuro/toolkit/element_operations.hpp"
#include "vuro/toolkit/native_conversions.hpp"
#include "vuro/toolkit/share.hpp"
#include "vuro/toolkit/toolkit_run.hpp"
#include "vuro/toolkit/window_services.hpp"
#include "vuro/xaml/xaml.h"

namespace vuro {

void XamlBackend::tk_apply_semantics(VuroXamlHandle element, const Semantics& semantics) {
    tk_set_semantics(element, semantics);
}

void XamlBackend::tk_announce(std::string_view text, std::uint8_t priority) {
    vuro_xaml_announce(tk_c_text(text).c_str(), priority);
}

void XamlBackend::tk_set_badge(std::uint8_t kind, std::uint32_t count) {
    vuro_xaml_set_badge(kind, tk_clamp_i32(double(count)));
}

std::uint8_t XamlBackend::tk_capability_level(std::uint8_t code) { return vuro::tk_capability_level(code); }

void XamlBackend::tk_share(ShareRequest request) { tk_share_link(request.text, request.title); }

// The core hands at most one icon; it is the whole list (its id defaults to "main").
void XamlBackend::tk_set_status_icon(std::optional<StatusIcon> icon) {
    std::vector<StatusIcon> icons;
    if (icon) icons.push_back(std::move(*icon));
    tk_set_status_icons(icons);
}

void XamlBackend::tk_set_jump_list(std::vector<JumpListTask> tasks) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const JumpListTask& task : tasks) {
        if (task.fields.size() < 2) continue;
        entries.emplace_back(task.fields[0], task.fields[1]);
    }
    tk_register_jump_list(entries);
}

void XamlBackend::xaml_set_taskbar_progress(std::int32_t state, double fraction) {
    vuro_xaml_set_taskbar_progress(state, state >= 2 && state <= 4 ? fraction : 0);
}

}  // namespace vuro
