// What a mounted view does with its reports: one handler on the view's node
// takes every report event and, by its number, turns it into an evaluation
// reply, a binding update, an application callback, a reply command or an
// outside open. Navigation-state and numeric reports are coalesced through
// latest-value cells: at most one delivery per cell is pending, 16 ms later,
// and a value equal to what the binding holds is not written.
//
// Report texts that do not read are dropped without an answer or a message.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/futures.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/piece_event.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/webview/blocked_backlog.hpp"
#include "vuro/webview/bridge_formats.hpp"
#include "vuro/webview/command_target.hpp"
#include "vuro/webview/content_filter.hpp"
#include "vuro/webview/prompts.hpp"
#include "vuro/webview/resource_host.hpp"

namespace vuro::webview {

// A value the application holds; the piece gets and sets it, never caches it.
template <class T>
class Binding {
public:
    virtual ~Binding() = default;
    virtual T get() = 0;
    virtual void set(T value) = 0;
};
template <class T>
using BindingSignal = Signal<std::shared_ptr<Binding<T>>>;

struct NavigationReport {
    std::string url;
    std::string title;
    double progress = 1.0;
    bool loading = false;
    bool can_go_back = false;
    bool can_go_forward = false;
    friend bool operator==(const NavigationReport&, const NavigationReport&) = default;
};

struct NumericReport {
    double first = 0;
    double second = 0;
    double third = 0;
    bool flag = false;
    friend bool operator==(const NumericReport&, const NumericReport&) = default;
};

std::optional<NavigationReport> read_navigation_state(std::string_view text);
std::optional<NumericReport> read_numeric_report(std::string_view text);

// Holds the latest report of a burst until its delivery.
template <class T>
class LatestValueCell {
public:
    explicit LatestValueCell(BindingSignal<T> binding) : binding_(std::move(binding)) {}
    static void store_latest(const std::shared_ptr<LatestValueCell>& cell, T value);
    // Cancels a scheduled delivery; the owner's clean-up.
    void release();

private:
    static Task<void> deliver(std::shared_ptr<LatestValueCell> cell);
    BindingSignal<T> binding_;
    RefCell<std::optional<T>> latest_;
    bool scheduled_ = false;
    std::uint64_t task_ = 0;
};

enum class LinkAction : std::uint8_t { OpenExternally = 0, OpenHere = 1, Handled = 2 };

struct NewWindowOption {
    std::string foreground_label;
    std::string background_label;
    SharedFn<void(NewTabRequest)> handler;
};

using MessageHandler = SharedFn<std::optional<std::string>(WebScriptMessage)>;

struct WebEventContext {
    std::vector<std::pair<std::string, MessageHandler>> message_handlers;
    std::optional<NewWindowOption> new_window;
    BindingSignal<std::string> url_binding;
    std::optional<ResourceRegistration> resource_host;
    std::shared_ptr<ContentFilter> filter;
    std::shared_ptr<LatestValueCell<NavigationReport>> state_cell;
    std::shared_ptr<LatestValueCell<NumericReport>> report_cell;
    std::shared_ptr<BlockedLoadBacklog> blocked_loads;
    SharedFn<void(ContentRulesError)> on_content_rules_error;
    SharedFn<bool(MediaRequest)> on_media_request;
    PromptHandlers prompts;
    SharedFn<LinkAction(std::string_view)> on_external_link;
    SharedFn<LinkAction(std::string_view)> on_link;
    SharedFn<void()> on_url_changed;
    // A navigation ended without a page of its own (a download, a stop, a
    // refusal, a reply with no content): the view still shows the page before,
    // or none when it never showed one (false; the address binding is then
    // left as it is).
    SharedFn<void(bool shows_page)> on_page_kept;
    WebCommandTarget target;
};

// The dispatch of one report event of the view.
void webview_page_event(WebEventContext& context, const PieceEvent::Named& event);
// Attaches the dispatch to the node under the current owner.
void webview_attach_page_events(NodeId node, WebEventContext context);

// Reads the binding in the signal without tracking and sets it.
void webview_set_url(const BindingSignal<std::string>& binding, std::string url);

// The kept resource host of a (hosted, keep key): the first mount's, stored
// on first use and never replaced.
std::pair<ResourceRegistration, std::string> kept_host_get_or_insert(bool hosted, std::uint64_t keep_key,
                                                                     ResourceRegistration host, std::string url);

}  // namespace vuro::webview
