/*
 * Mounts a web view as a leaf node, and creates and drives the native view behind it.
 * webview_build reads the piece's settings once without tracking, packs them into props, mounts
 * the node and sets up effects that turn later changes into web commands. The renderer functions
 * work from the other side: create turns the props into native calls, and update passes commands
 * on. Clean-ups hang on the owner that was current when the build began. The Start command goes
 * last, after the page events are attached.
 */
#include "vuro/webview/web_view_piece.hpp"

#include <cmath>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "boundary_text.hpp"
#include "vuro/base/format.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/overloaded.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/core/sleep.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/assets.hpp"
#include "vuro/webview/host.h"
#include "vuro/webview/host_callbacks.hpp"

namespace vuro::webview {

namespace {

using detail::boundary_text;

// Tests whether a folder was given, not its text: an empty folder string still makes the profile a
// separate one.
bool is_default_profile(std::string_view name, const std::optional<std::string>& folder, bool private_mode) {
    return name.empty() && !folder && !private_mode;
}

// A fixed value, or the closure's value read without tracking.
template <class T>
T read_untracked(const FixedOrReactive<T>& source) {
    return std::visit(Overloaded{[](const T& fixed) { return fixed; },
                                 [](const SharedFn<T()>& closure) { return untrack([&] { return closure(); }); }},
                      source);
}

// The same, read by a running effect so that it re-runs on a change.
template <class T>
T read_tracked(const FixedOrReactive<T>& source) {
    return std::visit(
        Overloaded{[](const T& fixed) { return fixed; }, [](const SharedFn<T()>& closure) { return closure(); }},
        source);
}

// Called from inside effects. Without untrack, whatever the send reads would become a dependency
// and could run the effect again.
void send_untracked(const WebCommandTarget& target, WebCommand command) {
    untrack([&] { webview_target_send(target, std::move(command)); });
}

// Sends from the second run on: the run at mount only subscribes.
void make_trigger_effect(Trigger trigger, SharedFn<WebCommand()> command, WebCommandTarget target) {
    auto armed = std::make_shared<bool>(false);
    reactive_effect_new(
        [trigger, command, target, armed] {
            // Must come before the early return: a first run that tracked nothing would leave the
            // effect without a subscription.
            reactive_track(trigger.key);
            // The exchange yields the old value, false on the first run and true from then on.
            if (!std::exchange(*armed, true)) return;
            // Building the command untracked keeps a navigate trigger from also firing whenever
            // the URL binding changes.
            send_untracked(target, untrack([&] { return command(); }));
        },
        1);
}

// Sends only a value that differs from the one last given to the view,
// starting from the value the props carried.
template <class T>
void make_value_effect(FixedOrReactive<T> source, T initial, SharedFn<T(T)> normalize, SharedFn<WebCommand(T)> command,
                       WebCommandTarget target) {
    // Shared, so that copies of the effect's closure compare against the same last value.
    auto last = std::make_shared<T>(initial);
    reactive_effect_new(
        [source = std::move(source), normalize, command, target, last] {
            // Normalised before the comparison: a zoom going from 9 to 12 is 5.0 both times, so
            // the second change sends nothing.
            const T value = normalize(read_tracked(source));
            if (value == *last) return;
            send_untracked(target, command(value));
            *last = value;
        },
        0);
}

// The asset root that holds a staged site: the site's folder, up one level
// per segment of the site's path. Empty, with a warning, when not found.
std::string staged_site_root(std::string_view site) {
    if (site.empty()) return {};
    std::optional<std::filesystem::path> folder = spec_asset_dir(site);
    if (folder) {
        std::string_view rest = site;
        // For the site "web/app" found at "/x/web/app" the loop climbs twice and ends at "/x".
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            // An empty segment is not a folder level, so "web//app" also climbs twice.
            if (slash != 0) folder = folder->parent_path();
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
    }
    if (!folder || folder->empty()) {
        log_warn("vuro_piece_webview::xaml_impl", "vuro-piece-webview: inline site {} not found in the staged assets",
                 site);
        return {};
    }
    return folder->string();
}

// Takes the target by value, because the coroutine resumes when the caller's frame may be gone.
Task<void> report_state_later(WebCommandTarget target) {
    co_await app_sleep_new(0);
    webview_target_send(target, WebCommand{WebCommand::ReportState{}});
}

}  // namespace

// Equal name, folder and mode give the same id. The hash is padded to sixteen hex digits, so 0xab
// would end in "00000000000000ab".
std::string webview_profile_id(std::string_view name, const std::optional<std::string>& folder, bool private_mode) {
    const std::string hashed = fmt::format("{}:{}:{}", name, debug_option(folder), private_mode ? "true" : "false");
    return fmt::format("vuro-{:016x}", fnv1a64(hashed));
}

// Returns 0 when the view is not to be kept, which an id of 0 also means. In the default profile
// the key is the id itself; otherwise the id seeds a hash of the profile, so that one id used in
// two profiles leads to separate keys.
std::uint64_t webview_keep_key(std::optional<std::uint64_t> keep_id, std::string_view name,
                               const std::optional<std::string>& folder, bool private_mode) {
    if (!keep_id || *keep_id == 0) return 0;
    if (is_default_profile(name, folder, private_mode)) return *keep_id;
    return fnv1a64(webview_profile_id(name, folder, private_mode), *keep_id);
}

// NaN, infinity, zero and negative values become 1.0; the rest is clamped, so 0.1 gives 0.25 and 9
// gives 5.0. The finite test comes first because clamp would let NaN through.
double webview_normalize_zoom(double zoom) {
    if (!std::isfinite(zoom) || zoom <= 0) return 1.0;
    return std::clamp(zoom, 0.25, 5.0);
}

// Expects WebProps in the box and panics on anything else. The view is made first, then its
// settings, user agent, page scripts and new-window handler are applied; loading waits for the
// Start command sent by webview_build.
VuroXamlHandle webview_renderer_create(const AnyBox& box, VuroCtx ctx) {
    const WebProps* props = box.get<WebProps>();
    if (props == nullptr) panic("vuro renderer: props are not WebProps");
    static std::once_flag hooks;
    // Installed before the first view exists, so the callbacks are in place when a view starts to
    // report.
    std::call_once(hooks, [] { webview_install_host_callbacks(); });

    const std::string asset_folder = staged_site_root(props->site);
    // Empty unless the page itself is to be served from the resource host. The id below is passed
    // on either way, so a page from elsewhere can still reach the host.
    const std::string resource_base =
        props->resource_host && props->serve_from_resource_host ? props->resource_host->base_url() : std::string();
    const std::uint64_t resource_id = props->resource_host ? props->resource_host->id() : 0;
    const std::string profile_id =
        webview_profile_id(props->profile_name, props->user_data_folder, props->private_mode);
    // The strings made in this call last until it returns, so their pointers must not be relied on
    // afterwards.
    VuroXamlHandle view = vuro_webview_xaml_new(
        boundary_text(props->url).c_str(), ctx, &webview_url_callback, boundary_text(props->site).c_str(),
        boundary_text(props->site_entry).c_str(), boundary_text(asset_folder).c_str(), &webview_link_callback,
        props->transparent ? 1 : 0, static_cast<uintptr_t>(props->keep_key), profile_id.c_str(),
        boundary_text(props->user_data_folder.value_or("")).c_str(), props->private_mode ? 1 : 0, resource_id,
        boundary_text(resource_base).c_str());
    vuro_webview_xaml_apply_settings(view, props->zoom, props->scripts_enabled ? 1 : 0);
    if (props->user_agent) vuro_webview_xaml_set_user_agent(view, boundary_text(*props->user_agent).c_str());

    // Token 0 stands for no filter.
    const std::uint64_t token = props->filter ? content_filter_register(props->filter) : 0;
    const WebContent& content = props->content;
    // Page scripts and filter go over in one call, which is skipped when there is neither a filter
    // nor a script, style or message name.
    if (token != 0 || !content.scripts.empty() || !content.styles.empty() || !content.message_names.empty()) {
        const std::string scripts =
            page_scripts_json(content_page_scripts(content.message_names, content.styles, content.scripts));
        vuro_webview_xaml_set_content_filter(view, token, scripts.c_str());
    }
    if (props->new_window_labels) {
        vuro_webview_xaml_set_new_window_handler(view, boundary_text(props->new_window_labels->first).c_str(),
                                                 boundary_text(props->new_window_labels->second).c_str(),
                                                 &webview_new_window_callback);
    }
    return view;
}

// A payload of another type is ignored.
void webview_renderer_update(VuroXamlHandle view, const AnyBox& payload) {
    if (const WebCommand* command = payload.get<WebCommand>()) dispatch_web_command(view, *command);
}

// The view has no size of its own and takes what is proposed: a width of 300 without a height
// gives 300 by 0.
Size webview_renderer_measure(VuroXamlHandle, ProposedSize proposal) {
    return Size{proposal.width.value_or(0), proposal.height.value_or(0)};
}

void webview_renderer_destroy(VuroXamlHandle view) { vuro_webview_xaml_destroy(view); }

// The values read at the start serve twice: they go into the props for the first creation, and
// they are the baseline against which the effects below judge later changes.
NodeId webview_build(WebViewPiece piece, NodeId parent) {
    const OwnerKey owner = reactive_current_owner();
    const double zoom = piece.zoom ? webview_normalize_zoom(read_untracked(*piece.zoom)) : 1.0;
    const bool platform_flag = piece.platform_flag ? read_untracked(*piece.platform_flag) : false;
    const bool scripts_enabled = piece.scripts_enabled ? read_untracked(*piece.scripts_enabled) : true;

    // Stays null unless blocked loads are wanted. The filter, the event context and the flush task
    // share it.
    std::shared_ptr<BlockedLoadBacklog> backlog;
    if (piece.on_blocked_loads) backlog = std::make_shared<BlockedLoadBacklog>();
    std::shared_ptr<ContentFilter> filter;
    if (piece.request_filter) {
        filter = std::make_shared<ContentFilter>(piece.request_filter, backlog,
                                                 piece.site.has_value() || piece.serve_from_resource_host,
                                                 piece.private_mode);
    }
    std::vector<ContentRule> rules =
        piece.content_rules ? read_untracked(*piece.content_rules) : std::vector<ContentRule>{};

    const std::uint64_t keep_key =
        webview_keep_key(piece.keep_id, piece.profile_name, piece.user_data_folder, piece.private_mode);
    std::string url = untrack([&] { return piece.url.get(); })->get();
    // For a kept view the host and URL that come back replace the piece's own, so the steps below
    // must read them after this point.
    if (piece.keep_id && piece.resource_host) {
        auto [host, kept_url] = kept_host_get_or_insert(piece.hosted, keep_key, *piece.resource_host, url);
        piece.resource_host = std::move(host);
        url = std::move(kept_url);
    }
    // Writes the chosen URL back, since a kept one may differ from what the binding held.
    webview_set_url(piece.url, url);

    // A hosted view is limited to the default profile; with any other it is mounted but marked
    // unavailable.
    const bool unavailable =
        piece.hosted && !is_default_profile(piece.profile_name, piece.user_data_folder, piece.private_mode);
    WebProps props;
    props.profile_name = piece.profile_name;
    props.user_data_folder = piece.user_data_folder;
    props.private_mode = piece.private_mode;
    props.zoom = zoom;
    props.platform_flag = platform_flag;
    props.scripts_enabled = scripts_enabled;
    props.user_agent = piece.user_agent;
    props.keep_key = keep_key;
    props.hosted = piece.hosted;
    props.transparent = piece.transparent;
    if (piece.events.new_window) {
        props.new_window_labels =
            std::pair{piece.events.new_window->foreground_label, piece.events.new_window->background_label};
    }
    // An unavailable view gets a blank page and no site, scripts, filter or resource host.
    if (unavailable) {
        props.url = "about:blank";
    } else {
        props.url = url;
        if (piece.site) {
            props.site = *piece.site;
            props.site_entry = piece.site_entry;
        }
        props.content.rules = rules;
        props.content.scripts = piece.scripts;
        props.content.styles = piece.styles;
        // The props carry the names alone; the handlers stay with the page events attached to the
        // node.
        for (const auto& [name, handler] : piece.events.message_handlers) props.content.message_names.push_back(name);
        props.filter = filter;
        props.resource_host = piece.resource_host;
        props.serve_from_resource_host = piece.resource_host.has_value() && piece.serve_from_resource_host;
    }

    // The props are moved into the node here and must not be read below.
    const NodeId node = app_mount_leaf_node(parent, kWebViewKind, AnyBox(std::move(props)), {}, 0);
    // Ends evaluations and prompts still pending for the node when its owner goes.
    on_cleanup(owner, [node] {
        webview_eval_end_for_node(node);
        webview_prompt_dialogs_end_for_node(node);
        webview_prompt_questions_end_for_node(node);
    });
    if (unavailable) {
        webview_unavailable_add(node);
        on_cleanup(owner, [node] { webview_unavailable_forget(node); });
    }
    // Carries the unavailable flag, so later sends take it along with the node.
    const WebCommandTarget target{node, unavailable};

    // The first members refer to the piece's own triggers, so the piece must outlive the loop
    // below.
    const std::pair<std::optional<Trigger>&, WebCommand::Value> triggers[] = {
        {piece.back, WebCommand::Back{}},
        {piece.forward, WebCommand::Forward{}},
        {piece.stop, WebCommand::Stop{}},
        {piece.reload, WebCommand::Reload{}},
        {piece.hard_reload, WebCommand::HardReload{}},
    };
    // The URL is read when the trigger fires, so the command carries the binding's value of that
    // moment.
    if (piece.navigate) {
        make_trigger_effect(
            *piece.navigate,
            [binding = piece.url] {
                return WebCommand{WebCommand::Navigate{untrack([&] { return binding.get(); })->get()}};
            },
            target);
    }
    for (const auto& [trigger, command] : triggers) {
        if (trigger)
            make_trigger_effect(
                *trigger, [command] { return WebCommand{command}; }, target);
    }
    if (piece.zoom) {
        make_value_effect<double>(
            *piece.zoom, zoom, [](double z) { return webview_normalize_zoom(z); },
            [](double z) { return WebCommand{WebCommand::SetZoom{z}}; }, target);
    }
    if (piece.platform_flag) {
        make_value_effect<bool>(
            *piece.platform_flag, platform_flag, [](bool b) { return b; },
            [](bool b) { return WebCommand{WebCommand::SetPlatformFlag{b}}; }, target);
    }
    if (piece.scripts_enabled) {
        make_value_effect<bool>(
            *piece.scripts_enabled, scripts_enabled, [](bool b) { return b; },
            [](bool b) { return WebCommand{WebCommand::SetScriptsEnabled{b}}; }, target);
    }
    if (piece.content_rules) {
        make_value_effect<std::vector<ContentRule>>(
            *piece.content_rules, rules, [](std::vector<ContentRule> r) { return r; },
            [](std::vector<ContentRule> r) { return WebCommand{WebCommand::SetContentRules{std::move(r)}}; }, target);
    }
    if (backlog) {
        // The task shares the backlog and would outlive the view, so the clean-up cancels it.
        const std::uint64_t flusher = app_spawn_local(blocked_loads_flush(backlog, piece.on_blocked_loads));
        on_cleanup(owner, [flusher] { app_task_cancel(flusher); });
    }
    if (piece.handle) {
        const WebViewHandle handle = *piece.handle;
        handle.hosted.set(piece.hosted);
        handle.unavailable.set(unavailable);
        handle.node.set(node);
        // Clears the handle only while it still names this node. If a newer view has taken the
        // same handle over, its node stays in place.
        on_cleanup(owner, [handle, node] {
            if (untrack([&] { return handle.node.try_get(); }) == node) handle.node.set(NodeId{});
        });
    }

    // A reference into the piece, completed here and moved away below, so the piece's events must
    // not be used after the attach call.
    WebEventContext& events = piece.events;
    events.url_binding = piece.url;
    events.resource_host = piece.resource_host;
    events.filter = filter;
    events.blocked_loads = backlog;
    events.target = target;
    if (piece.state) {
        // The cell goes to the page events, while the clean-up keeps a share of its own to release
        // it when the owner goes.
        events.state_cell = std::make_shared<LatestValueCell<NavigationReport>>(*piece.state);
        on_cleanup(owner, [cell = events.state_cell] { cell->release(); });
    }
    if (piece.report) {
        events.report_cell = std::make_shared<LatestValueCell<NumericReport>>(*piece.report);
        on_cleanup(owner, [cell = events.report_cell] { cell->release(); });
    }
    webview_attach_page_events(node, std::move(events));
    // Asks for one state report after the mount, and cancels the request if the owner goes first.
    if (piece.state) {
        const std::uint64_t startup = app_spawn_local(report_state_later(target));
        on_cleanup(owner, [startup] { app_task_cancel(startup); });
    }
    // Everything the first load needs is in place: the engine starts now, so
    // its processes start up while the rest of the window is built.
    webview_target_send(target, WebCommand{WebCommand::Start{}});
    return node;
}

}  // namespace vuro::webview
