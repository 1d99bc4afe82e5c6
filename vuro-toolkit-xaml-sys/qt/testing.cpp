#include "testing.hpp"

#include "accessibility.hpp"
#include "animations.hpp"
#include "badge_icon.hpp"
#include "common/presentation_answers.hpp"
#include "common/taskbar_state.hpp"
#include "common/transfer.hpp"
#include "common/accelerators.hpp"
#include "common/callback_registry.hpp"
#include "common/frame_requests.hpp"
#include "common/post_queue.hpp"
#include "common/theme_state.hpp"
#include "dispatcher.hpp"
#include "host_window.hpp"
#include "presentations.hpp"
#include "single_instance.hpp"
#include "top_level.hpp"
#include "tray.hpp"

namespace vuro::xaml::qt {

void reset_layer_for_tests() {
    while (!secondary_windows().empty()) destroy_secondary_window(secondary_windows().front());
    forget_main_window_for_tests();
    window_frame_states().clear();
    window_state_reports().end_change();
    clear_status_icons();
    taskbar_state() = TaskbarState{};
    keep_badge_icon(QImage());
    clear_announcements();
    pending_requests().clear();
    transfer_states().clear();
    current_drag_session().clear();
    release_instance_for_tests();
    post_queue().reset();
    frame_requests().clear();
    if (Dispatcher* dispatcher = Dispatcher::instance()) dispatcher->reset();
    accelerators().clear();
    animations().clear();
    presentations().clear();
    reset_window_callbacks();
    theme_state() = ThemeState{};
}

}  // namespace vuro::xaml::qt
