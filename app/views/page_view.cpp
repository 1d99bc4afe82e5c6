#include "views/page_view.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "browser/navigation.hpp"
#include "browser/prompts.hpp"
#include "browser/sign_in_prompts.hpp"
#include "browser/tab_set.hpp"
#include "catalog/chrome_ids.hpp"
#include "catalog/chrome_text.hpp"
#include "downloads/download_tasks.hpp"
#include "fixtures/fixture_mode.hpp"
#include "pages/request_filter.hpp"
#include "pellix/adblock/blocker/element_hiding.hpp"
#include "pellix/blocking/blocker_slot.hpp"
#include "pellix/model/address_forms.hpp"
#include "pellix/preferences/keys.hpp"
#include "pellix/preferences/site_prefs.hpp"
#include "views/page_hooks.hpp"
#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_write.hpp"
#include "vuro/pieces/modifiers/decorated_builder.hpp"
#include "vuro/prefs/typed.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/url/url.hpp"
#include "vuro/webview/web_view_piece.hpp"

namespace pellix {
namespace {

namespace vp = vuro::pieces;
namespace wv = vuro::webview;

// A value of the tab the web view reads and writes through.
template <class T, class Get, class Set>
class TabBinding final : public wv::Binding<T> {
public:
    TabBinding(Get get, Set set) : get_(std::move(get)), set_(std::move(set)) {}
    T get() override {
        return vuro::untrack([&] { return get_(); });
    }
    void set(T value) override {
        vuro::untrack([&] { set_(std::move(value)); });
    }

private:
    Get get_;
    Set set_;
};

template <class T, class Get, class Set>
wv::BindingSignal<T> tab_binding(Get get, Set set) {
    std::shared_ptr<wv::Binding<T>> binding = std::make_shared<TabBinding<T, Get, Set>>(std::move(get), std::move(set));
    return vuro::signal_new(std::move(binding));
}

// The browser keeps its own copies of the web view's navigation record and
// load-error kinds: the copies below go field by field and code by code, so
// these fail the build when one side changes without the other.
template <class T>
concept six_fields = requires {
    T{{}, {}, {}, {}, {}, {}};
}
&&!requires { T{{}, {}, {}, {}, {}, {}, {}}; };
static_assert(six_fields<NavState> && six_fields<wv::NavigationReport>);

constexpr bool same_code(LoadErrorKind ours, wv::LoadErrorKind theirs) {
    return static_cast<std::uint8_t>(ours) == static_cast<std::uint8_t>(theirs);
}
static_assert(same_code(LoadErrorKind::Offline, wv::LoadErrorKind::Offline) &&
              same_code(LoadErrorKind::HostNotFound, wv::LoadErrorKind::HostNotFound) &&
              same_code(LoadErrorKind::Timeout, wv::LoadErrorKind::Timeout) &&
              same_code(LoadErrorKind::Connection, wv::LoadErrorKind::Connection) &&
              same_code(LoadErrorKind::Certificate, wv::LoadErrorKind::Certificate) &&
              same_code(LoadErrorKind::Secure, wv::LoadErrorKind::Secure) &&
              same_code(LoadErrorKind::Unsupported, wv::LoadErrorKind::Unsupported) &&
              same_code(LoadErrorKind::Other, wv::LoadErrorKind::Other));

NavState nav_state_of(const wv::NavigationReport& report) {
    return NavState{report.url,     report.title,       report.progress,
                    report.loading, report.can_go_back, report.can_go_forward};
}

wv::NavigationReport navigation_report_of(const NavState& state) {
    return wv::NavigationReport{state.url,     state.title,       state.progress,
                                state.loading, state.can_go_back, state.can_go_forward};
}

LoadErrorKind load_error_kind(wv::LoadErrorKind kind) {
    const auto code = static_cast<std::uint8_t>(kind);
    return code <= static_cast<std::uint8_t>(LoadErrorKind::Other) ? static_cast<LoadErrorKind>(code)
                                                                   : LoadErrorKind::Other;
}

// The address the message is judged for.
std::optional<std::string> sender_url(const BrowserTab& tab, const wv::WebScriptMessage& message) {
    if (message.main_frame) return browser_tab_public_url_untracked(tab);
    if (message.origin.empty() || message.origin == "null") return std::nullopt;
    return browser_to_public(message.origin + "/");
}

// The page piece itself: the web view under the current owner.
struct TabWebView {
    wv::WebViewPiece piece;
    Browser browser;
    TabId tab = 0;
    vuro::NodeId build(vuro::NodeId parent) && {
        // A sign-in sheet open for the page would answer nothing once it is gone.
        vuro::on_cleanup(vuro::reactive_current_owner(),
                         [browser = browser, tab = tab] { browser_sign_in_page_gone(browser, tab); });
        return wv::webview_build(std::move(piece), parent);
    }
};

// Whether the window shows the tab's page: the tab is the one in front,
// and neither its start page nor the tab overview nor the library stands
// over the page.
bool page_in_front(const Browser& browser, const BrowserTab& tab) {
    const std::optional<std::string> key = browser.selected_key.get();
    return key && browser_parse_tab_key(*key) == tab.id && !tab.on_start_page.get() && !browser.overview_shown.get() &&
           browser.library_pane.get() == kLibraryPaneClosed;
}

}  // namespace

std::optional<std::string> browser_element_hiding_message(const BrowserTab& tab, const wv::WebScriptMessage& message) {
    const auto url = sender_url(tab, message);
    if (!url || url->empty()) return std::nullopt;
    auto body = vuro::json_parse(message.payload);
    if (!body || !body->is_object()) return message.payload;  // the blocker finds nothing to read in it
    vuro::JsonObject& members = body->as_object();
    auto claimed = std::ranges::find(members, std::string_view("url"), &vuro::JsonMember::key);
    if (claimed != members.end()) {
        claimed->value = vuro::JsonValue(*url);
    } else {
        members.push_back(vuro::JsonMember{"url", vuro::JsonValue(*url), {}});
    }
    return vuro::json_write(*body);
}

std::optional<std::string> browser_element_hiding_reply(const BrowserTab& tab, const wv::WebScriptMessage& message) {
    const auto& blocker = library_blocker();
    if (!blocker) return std::nullopt;
    const auto text = browser_element_hiding_message(tab, message);
    if (!text) return std::nullopt;
    return adblock_element_hiding_answer(*blocker, *text);
}

wv::WebViewPiece browser_tab_web_view(const Browser& browser, const BrowserTab& tab) {
    wv::WebViewPiece piece;
    piece.url =
        tab_binding<std::string>([url = tab.url] { return url.get(); },
                                 [tab](std::string value) { browser_tab_report_address(tab, std::move(value)); });
    if (const auto& fixtures = library_fixture_mode()) piece.resource_host = fixtures->host;
    if (tab.is_private) {
        piece.profile_name = browser_private_profile_name(tab.id);
        piece.private_mode = true;
    }
    if (const auto& blocker = library_blocker()) piece.request_filter = library_request_filter(*blocker);
    piece.scripts.push_back(
        wv::UserScript{std::make_shared<const std::string>(adblock_element_hiding_script()), false, false});
    piece.events.message_handlers.emplace_back(
        std::string(kElementHidingChannel),
        wv::MessageHandler([tab](wv::WebScriptMessage message) { return browser_element_hiding_reply(tab, message); }));

    piece.zoom = wv::FixedOrReactive<double>(
        vuro::SharedFn<double()>([zoom = tab.zoom] { return static_cast<double>(zoom.get()) / 100.0; }));
    piece.scripts_enabled = wv::FixedOrReactive<bool>(
        vuro::SharedFn<bool()>([] { return vuro::prefs_bool_signal(kPrefSitesJavascript).get(); }));
    piece.platform_flag =
        wv::FixedOrReactive<bool>(vuro::SharedFn<bool()>([desktop = tab.desktop_site] { return desktop.get(); }));
    // A change of the choice unloads the tabs, which take it when made again.
    const UserAgentOutcome agent = vuro::untrack([] { return prefs_current_user_agent(); });
    piece.user_agent = agent.kind == UserAgentOutcome::Kind::Text ? agent.text : std::string();

    piece.state = tab_binding<wv::NavigationReport>(
        [state = tab.nav_state] { return navigation_report_of(state.get()); },
        [state = tab.nav_state](wv::NavigationReport report) { state.set(nav_state_of(report)); });
    // The view reports the page's address when a load ends, at once; state
    // reports are batched and a quick load can pass between two of them.
    piece.events.on_url_changed = vuro::SharedFn<void()>([tab] { browser_tab_page_loaded(tab); });
    piece.events.on_page_kept =
        vuro::SharedFn<void(bool)>([tab](bool shows_page) { browser_tab_page_kept(tab, shows_page); });
    piece.report = tab_binding<wv::NumericReport>(
        [scroll = tab.scroll_state] {
            const ScrollState s = scroll.get();
            return wv::NumericReport{s.offset_y, s.content_height, s.viewport_height, s.user_scroll};
        },
        [scroll = tab.scroll_state](wv::NumericReport report) {
            scroll.set(ScrollState{report.first, 0, report.second, report.third, report.flag});
        });
    piece.navigate = tab.load_trigger;
    piece.back = tab.back_trigger;
    piece.forward = tab.forward_trigger;
    piece.reload = tab.reload_trigger;
    piece.stop = tab.stop_trigger;
    piece.handle = tab.web_view;

    // A page's dialog holds the whole window, over whatever it shows. It is
    // answered as dismissed, as by a user who closed it, when it would stand
    // over what did not ask it, in the name of a site not shown (asked from
    // a tab behind, or left up as the user opens another tab, the start
    // page, the tab overview or the library); when a command gives the
    // keyboard to the window's own field, which the dialog would keep from
    // it; and when the user loads the page anew, which would wait on it.
    auto dialog_page = std::make_shared<vuro::NodeId>();
    const auto end_dialog = [dialog_page] {
        if (!dialog_page->is_null()) wv::webview_prompt_dialogs_end_for_node(*dialog_page);
    };
    vuro::effect_watch_new([browser, tab] { return page_in_front(browser, tab); },
                           [end_dialog](bool now, bool before) {
                               if (before && !now) end_dialog();
                           });
    vuro::effect_watch_new([closed = browser.covers_closed] { return closed.get(); },
                           [end_dialog](std::uint64_t) { end_dialog(); });
    vuro::effect_watch_new(
        [tab] {
            for (const vuro::Trigger& load :
                 {tab.load_trigger, tab.reload_trigger, tab.back_trigger, tab.forward_trigger})
                vuro::reactive_track(load.key);
        },
        [end_dialog] { end_dialog(); });
    piece.events.prompts.on_dialog = vuro::SharedFn<void(wv::DialogRequest, wv::PromptResponder)>(
        [browser, tab, dialog_page](wv::DialogRequest request, wv::PromptResponder responder) {
            if (!vuro::untrack([&] { return page_in_front(browser, tab); })) return std::move(responder).dismiss();
            *dialog_page = responder.page();
            request.url = browser_to_public(request.url);
            wv::webview_default_dialog(std::move(request), std::move(responder));
        });
    piece.events.prompts.on_auth = vuro::SharedFn<void(wv::AuthRequest, wv::PromptResponder)>(
        [browser, id = tab.id](wv::AuthRequest request, wv::PromptResponder responder) {
            browser_sign_in_prompt_handler(browser, std::move(request), std::move(responder), id);
        });
    piece.events.prompts.on_download = vuro::SharedFn<void(wv::DownloadRequest, wv::PromptResponder)>(
        [pane = browser.library_pane, tab](wv::DownloadRequest request, wv::PromptResponder responder) {
            browser_tab_navigation_without_page(tab);
            browser_download_prompt_handler(pane, tab.is_private, std::move(request), std::move(responder));
        });
    piece.events.prompts.on_load_error = vuro::SharedFn<void(wv::LoadError)>([tab](wv::LoadError error) {
        browser_tab_load_failed(tab, LoadFailure{error.url, load_error_kind(error.error), error.code, error.text});
    });
    piece.events.prompts.on_renderer_gone =
        vuro::SharedFn<void(bool)>([browser, tab](bool) { browser_tab_process_gone(browser, tab); });
    piece.events.prompts.on_zoom_steps =
        vuro::SharedFn<void(std::int64_t)>([tab](std::int64_t steps) { view_zoom_steps(tab, steps); });
    piece.events.on_external_link = vuro::SharedFn<wv::LinkAction(std::string_view)>(
        [tab](std::string_view url) { return view_external_address(tab, url); });
    piece.events.on_content_rules_error = vuro::SharedFn<void(wv::ContentRulesError)>(
        [](const wv::ContentRulesError& error) { view_content_rules_rejected(error.message); });
    piece.on_blocked_loads = wv::BlockedLoadHandler(
        [tab](const std::vector<wv::BlockedLoad>& loads) { view_blocked_requests(tab, loads.size()); });
    piece.events.new_window =
        wv::NewWindowOption{chrome_text("open_in_new_tab"), chrome_text("open_in_background_tab"),
                            vuro::SharedFn<void(wv::NewTabRequest)>([browser, tab](wv::NewTabRequest request) {
                                browser_open_link(browser, tab, request.url, request.background);
                            })};

    return piece;
}

vp::BoxedPiece browser_page_context_menu(const Browser& browser, const BrowserTab& tab) {
    return vp::box_piece(vp::decorate(TabWebView{browser_tab_web_view(browser, tab), browser, tab.id})
                             .fill(vp::FillAxis::Both)
                             .id(vuro::tree_element_id_keyed_u64(kPageId, tab.id)));
}

}  // namespace pellix
