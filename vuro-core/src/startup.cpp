/*
 * Runs an application from its description to its exit. app_platform_run puts the process-wide
 * setup in place (logger, toolkit name, description, posters and requesters) and then gives
 * control to the toolkit's run function, whose callback leads to app_backend_ready. That step
 * installs the tree, its turn services and the root handler, builds the content under an owner of
 * its own, and queues documents, open requests and launch navigation with post_main. The order
 * matters: a wake-up does nothing until the main poster is installed, and content can be built
 * only under an installed tree root.
 */
#include "vuro/core/startup.hpp"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "env.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/ambient.hpp"
#include "vuro/core/appearance.hpp"
#include "vuro/core/autodrive.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/documents.hpp"
#include "vuro/core/launch_record.hpp"
#include "vuro/core/launcher.hpp"
#include "vuro/core/lifecycle.hpp"
#include "vuro/core/list_sections.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/menu_actions.hpp"
#include "vuro/core/native_requests.hpp"
#include "vuro/core/native_tree_host.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/presentation.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/core/sleep.hpp"
#include "vuro/core/status_items.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/core/windows.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro {
namespace {

constexpr std::uint32_t kAutodriveDelayMs = 800;
constexpr std::string_view kCoreTarget = "vuro_core";

// A once-set cell: the first name stored wins.
struct ToolkitName {
    std::mutex mutex;
    std::optional<std::string> name;
};

// A function-local static exists from its first use, whatever the order of static initialisation
// elsewhere.
ToolkitName& toolkit_name_cell() {
    static ToolkitName cell;
    return cell;
}

// A later call is ignored, so a second app_platform_run still reports the first toolkit's name.
void set_toolkit_name(const std::string& name) {
    ToolkitName& cell = toolkit_name_cell();
    std::lock_guard lock(cell.mutex);
    if (!cell.name) cell.name = name;
}

// Covers a process that ends through exit() while toolkit.run is still on the stack, where the
// emit at the end of app_platform_run is not reached.
void exit_hook() { app_lifecycle_emit(LifecyclePhase::DidExit); }

struct RootWindowHandler final : NodeHandler {
    void invoke(const PieceEvent& event) override { app_root_window_event(event); }
};

// The result is a view into the argument, so it must not outlive that text. For " 800 " first is 1
// and the last non-space is at 3, giving length 3 - 1 + 1 = 3.
std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::optional<std::string> app_toolkit_name() {
    ToolkitName& cell = toolkit_name_cell();
    std::lock_guard lock(cell.mutex);
    return cell.name;
}

// Splits at the first lowercase x and trims both halves, so "1280x800" and " 1280 x 800 " both
// give {1280, 800}. Text without an x, or with a side that does not parse or is not above zero,
// such as "0x600", gives no size, and the caller then keeps the described one.
std::optional<WindowSize> app_window_size_from(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = detail::parse_decimal(trim(text.substr(0, x)));
    const auto height = detail::parse_decimal(trim(text.substr(x + 1)));
    // NaN fails both comparisons.
    if (!width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
    return WindowSize{*width, *height};
}

// Posts the drain instead of running it here, so the caller finishes its own work first. Without a
// main poster there is nowhere to post to and the request is dropped.
void app_post_wake_up() {
    if (reactive_poster_installed()) post_main([] { reactive_drain(); });
}

void app_install_flush_requester() {
    reactive_set_flush_requester([] { app_post_wake_up(); });
}

// The tree is looked up on each request, which lets this be installed before the tree exists.
void app_install_frame_requester() {
    tree_core_state().frame_requester.replace([](NodeId node, FrameCallback callback) {
        return with_tree([&](TreeHost& tree) { return tree.request_frame(node, std::move(callback)); });
    });
}

void app_root_window_event(const PieceEvent& event) {
    if (const auto* undo = event.get<PieceEvent::UndoRequest>()) {
        app_dispatch_undo_redo(undo->command);
    } else if (const auto* edit = event.get<PieceEvent::EditRequest>()) {
        app_dispatch_edit_command(edit->command);
    } else if (const auto* resized = event.get<PieceEvent::WindowResized>()) {
        with_tree([&](TreeHost& tree) { tree.set_main_root_size(resized->width, resized->height); });
        // The tree gets the new size before the size class is derived from it, so both describe
        // the same window.
        const NodeId root = tree_root_node();
        app_ambient_set_measured_size_class(root, app_size_class_for(root, resized->width, resized->height));
    } else if (const auto* link = event.get<PieceEvent::OpenPath>()) {
        app_nav_navigate_to(link->path);
    }
}

// Runs as a posted task after DidLaunch has been emitted. The launch link is opened before the
// path is synced and the turn hooks go in, so they start from the route the link led to.
void app_launch_navigation() {
    if (const std::optional<std::string> link = app_nav_launch_link()) {
        // The link came from outside and may carry a browsing address: not a warning.
        if (!app_nav_open_path(*link))
            log_debug(kCoreTarget, "launch deep link {} did not match a route", tree_url_for_log(*link));
    }
    (void)app_nav_take_pending_url();
    app_nav_sync_current_path();
    app_nav_install_turn_hooks();
}

void app_platform_run(AppDescription description, AppToolkit toolkit, AppRoot root) {
    app_logger_init();
    set_toolkit_name(toolkit.name);
    // An explicit identity wins; otherwise a non-empty name stands in, and with neither the launch
    // is recorded under an empty string.
    if (!description.identity_name && !description.name.empty()) description.identity_name = description.name;
    if (const auto text = detail::env_text("VURO_WINDOW")) {
        if (const auto size = app_window_size_from(*text)) description.window_size = *size;
    }
    // Stored after the identity and window overrides so that the stored description includes them,
    // and before run, which moves the description away.
    app_description_store(description);
    reactive_install_main_poster(std::move(toolkit.post));
    reactive_install_delayed_poster(std::move(toolkit.post_delayed));
    app_install_flush_requester();
    app_install_spawner();
    app_install_frame_requester();
    // Tests the name that was stored first. The once_flag keeps repeated runs from registering the
    // exit hook again.
    if (app_toolkit_name() != "mock") {
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(exit_hook); });
    }
    app_record_launch(description.identity_name.value_or(""), description.version);
    app_lifecycle_emit(LifecyclePhase::WillLaunch);
    // The callback moves root out of its capture, so it can deliver the application root just
    // once.
    std::move(toolkit.run)(std::move(description),
                           [root = std::move(root)](std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_view,
                                                    double width, double height) mutable {
                               app_backend_ready(std::move(backend), root_view, width, height, std::move(root));
                           });
    app_lifecycle_emit(LifecyclePhase::DidExit);
}

void app_backend_ready(std::unique_ptr<ToolkitBackend> backend, VuroXamlHandle root_view, double width, double height,
                       AppRoot root) {
    // A sectioned list reports display positions; its pieces read rows.
    backend->tk_set_event_sink([](std::uint64_t node, PieceEvent event) {
        if (std::optional<PieceEvent> translated = app_list_translate_event(node, std::move(event)))
            tree_post_node_event(node, std::move(*translated));
    });
    // Takes ownership of the backend, which is why the event sink had to be set above.
    tree_install(std::make_unique<NativeTreeHost>(std::move(backend), root_view, width, height));
    const std::optional<NodeId> main_root = tree_try_root_node();
    if (!main_root) panic("vuro: the tree host has no main root");
    app_present_install_turn_service();
    app_lifecycle_install_turn_service();
    app_toolbar_install_turn_service();
    tree_native_requests_install_turn_services();
    app_nav_install_system_back_service();
    app_sync_reduce_motion();
    app_status_sync_presence();
    // The first class has no height adjustment, unlike a resize.
    app_ambient_set_measured_size_class(*main_root, size_class_from_size(width, height));
    app_lifecycle_check_registered();
    // Attached before the content is built, so window events have a receiver from the start.
    tree_attach_to_node(*main_root, std::make_shared<RootWindowHandler>());
    tree_settle();

    // The content gets its own owner below the reactive root. The main window is registered with
    // it, and the build runs under it, so what the build creates belongs to the window's content.
    const OwnerKey content = with_owner(reactive_root_owner(), [] { return reactive_owner_new(); });
    app_window_register_main(*main_root, content);
    with_owner(content, [&] { tree_build_under_parent(*main_root, std::move(root)); });
    tree_relayout_now();
    // A drain inside a tree call leaves the pass to the next drain.
    reactive_on_turn_end([] { try_with_tree([](TreeHost& tree) { tree.layout_pass(); }); });
    app_menu_bar_install(app_menu_bar_snapshot());
    app_status_items_sync();
    app_launcher_menu_refresh();

    app_dispatch_arguments(app_launch_arguments());
    // The posted tasks are queued in the order documents, open requests, launch navigation. The
    // URL from the environment is added before the drain that picks it up is queued.
    post_main([] { app_documents_drain(); });
    if (const auto url = detail::env_text("VURO_OPEN_URL")) tree_post_open_request(*url);
    post_main([] { tree_drain_open_requests(); });
    app_nav_install_url_callback();
    app_lifecycle_emit(LifecyclePhase::DidLaunch);
    post_main([] { app_launch_navigation(); });
    if (auto script = detail::env_text("VURO_AUTODRIVE"))
        app_post_delayed(kAutodriveDelayMs, [script = std::move(*script)] { app_autodrive(script); });
}

}  // namespace vuro
