// Taskbar badge, progress and launcher tasks: stored in the layer's state,
// then sent to the docks as the program's launcher entry. A dot badge, text
// badges, indeterminate progress and the look of paused or failed progress
// have no place in the launcher entry; they stay in the state (see the
// README's list of what is not done on Linux). The badge is drawn as its
// icon all the same.

#include <algorithm>

#include "badge_icon.hpp"
#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "common/taskbar_state.hpp"
#include "launcher_entry.hpp"
#include "vuro/xaml/shell_services.h"

extern "C" {

void vuro_xaml_set_jump_list(const char* app_id, const char* tasks) {
    vuro::xaml::entry_void("vuro_xaml_set_jump_list", [&] {
        vuro::xaml::taskbar_state().tasks = vuro::xaml::parse_tasks(vuro::xaml::list_text(tasks));
        vuro::xaml::qt::set_launcher_app_id(vuro::xaml::list_text(app_id));
        vuro::xaml::qt::publish_launcher_entry();
    });
}

void vuro_xaml_set_badge(int32_t kind, int32_t count) {
    vuro::xaml::entry_void("vuro_xaml_set_badge", [&] {
        vuro::xaml::TaskbarState& state = vuro::xaml::taskbar_state();
        state.set_badge(kind, count);
        const auto count = static_cast<std::uint32_t>(std::max(0, state.badge_count));
        vuro::xaml::qt::keep_badge_icon(
            state.badge_kind == 0 ? QImage() : vuro::xaml::qt::draw_badge_icon(state.badge_kind, count));
        vuro::xaml::qt::publish_launcher_entry();
    });
}

void vuro_xaml_set_taskbar_progress(int32_t state, double value) {
    vuro::xaml::entry_void("vuro_xaml_set_taskbar_progress", [&] {
        vuro::xaml::taskbar_state().set_progress(state, value);
        vuro::xaml::qt::publish_launcher_entry();
    });
}

}  // extern "C"
