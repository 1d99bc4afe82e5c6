// The web view piece: a leaf node of kind "vuro.piece.webview" whose props
// are read once, when the toolkit creates the native view; after that every
// change reaches the view as a command. The mount decides once whether the
// view is available (a hosted piece with a non-default profile is not, on
// this host), wires the reactive inputs to commands and the view's reports
// to the application, and registers the clean-ups that end its requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/type_key.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/webview/blocked_flush.hpp"
#include "vuro/webview/content_scripts.hpp"
#include "vuro/webview/eval.hpp"
#include "vuro/webview/page_events.hpp"
#include "vuro/xaml/types.h"

namespace vuro {
struct RendererEntry;
}

namespace vuro::webview {

inline constexpr std::string_view kWebViewKind = "vuro.piece.webview";

template <class T>
using FixedOrReactive = std::variant<T, SharedFn<T()>>;

struct WebContent {
    std::vector<ContentRule> rules;  // carried only; this host applies none
    std::vector<UserScript> scripts;
    std::vector<std::shared_ptr<const std::string>> styles;
    std::vector<std::string> message_names;
};

struct WebProps {
    std::string profile_name;
    std::optional<std::string> user_data_folder;
    bool private_mode = false;
    std::string url;
    std::string site;
    std::string site_entry;
    WebContent content;
    std::shared_ptr<ContentFilter> filter;
    std::optional<std::pair<std::string, std::string>> new_window_labels;
    double zoom = 1.0;
    bool platform_flag = false;
    bool scripts_enabled = true;
    std::optional<std::string> user_agent;
    std::optional<ResourceRegistration> resource_host;
    std::uint64_t keep_key = 0;
    bool hosted = false;
    bool serve_from_resource_host = false;
    bool transparent = false;
};

// "vuro-" and 16 hex digits of the FNV-1a hash of "name:folder:private".
std::string webview_profile_id(std::string_view name, const std::optional<std::string>& folder, bool private_mode);
// 0 without a keep id; the id itself for the default profile; else the id
// hashed with the profile id, so two profiles never share a kept view.
std::uint64_t webview_keep_key(std::optional<std::uint64_t> keep_id, std::string_view name,
                               const std::optional<std::string>& folder, bool private_mode);
// Not finite or not above 0: 1.0; else clamped into [0.25, 5].
double webview_normalize_zoom(double zoom);

// The renderer of the kind. Create stops with "vuro renderer: props are not
// WebProps" for other props; update carries out a WebCommand and ignores
// anything else; measure takes what is proposed (0 for an open side).
VuroXamlHandle webview_renderer_create(const AnyBox& props, VuroCtx ctx);
void webview_renderer_update(VuroXamlHandle view, const AnyBox& payload);
Size webview_renderer_measure(VuroXamlHandle view, ProposedSize proposal);
void webview_renderer_destroy(VuroXamlHandle view);
// The renderer's entry for the toolkit's start-up list.
void webview_register_renderer(RendererEntry& entry);

// The options the application builds a web view with.
struct WebViewPiece {
    std::optional<std::uint64_t> keep_id;
    bool hosted = false;
    BindingSignal<std::string> url;
    std::optional<Trigger> navigate, back, forward, stop, reload, hard_reload;
    std::optional<FixedOrReactive<double>> zoom;
    std::optional<FixedOrReactive<bool>> scripts_enabled;
    std::optional<FixedOrReactive<bool>> platform_flag;
    // What the view's pages are told the browser is, for the view's whole
    // profile, when the view is made; empty: the engine's own. Absent leaves
    // the profile's as it is.
    std::optional<std::string> user_agent;
    std::string profile_name;
    std::optional<std::string> user_data_folder;
    bool private_mode = false;
    std::optional<std::string> site;
    std::string site_entry;
    std::optional<FixedOrReactive<std::vector<ContentRule>>> content_rules;
    std::vector<UserScript> scripts;
    std::vector<std::shared_ptr<const std::string>> styles;
    RequestFilter request_filter;
    BlockedLoadHandler on_blocked_loads;
    std::optional<ResourceRegistration> resource_host;
    bool serve_from_resource_host = false;
    bool transparent = false;
    std::optional<BindingSignal<NavigationReport>> state;
    std::optional<BindingSignal<NumericReport>> report;
    std::optional<WebViewHandle> handle;
    // Handlers of the view's reports; its target is filled by the mount.
    WebEventContext events;
};

// Mounts the piece under `parent` with the current owner; answers its node.
NodeId webview_build(WebViewPiece piece, NodeId parent);

}  // namespace vuro::webview
