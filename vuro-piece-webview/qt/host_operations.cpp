// The host's entry points on a live view: navigation, settings, state
// reports, messages to the page, evaluation and page scripts.
#include <cmath>
#include <cstdio>

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include "host_page.hpp"
#include "host_state.hpp"

namespace vuro::webview::qt {

namespace {

// The ASCII unit separator, a control character, so that spaces and punctuation in a title or
// message need no escaping.
constexpr char kOperationFieldSeparator = '\x1f';
constexpr std::string_view kPageDataPrefix = "vuro-web-data:";

// Without a callback the reply is dropped. The text is lent for the length of the call only, so a
// receiver that needs it longer has to copy it.
void reply(VuroCtx context, std::uint64_t request_id, const std::string& text) {
    if (const VuroWebEvalCallback callback = host_callbacks().eval) callback(context, request_id, text.c_str());
}

// A failure is "0", a name and a message, joined by the separator. A script's own string result is
// passed on unchanged, so the script itself has to mark success in a way that differs from this.
std::string error_reply(std::string_view name, std::string_view message) {
    return std::string("0") + kOperationFieldSeparator + std::string(name) + kOperationFieldSeparator +
           std::string(message);
}

// Null both for an unknown handle and for a view that has no page yet, so callers need one check.
HostPage* live_page(VuroXamlHandle handle) {
    WebViewCtx* view = find_view(handle);
    return view == nullptr ? nullptr : view->page.data();
}

// The visit time tells two visits to the same address apart, so superseding one leaves the other
// reachable.
QString entry_key(const QWebEngineHistoryItem& item) {
    return item.url().toString() + '|' + QString::number(item.lastVisited().toMSecsSinceEpoch());
}

// Asking for the plain http form of the secure address whose load failed
// on the entry shown: the new page stands in for that entry.
void supersede_failed_secure_entry(WebViewCtx& view) {
    // Reads asked_url, so navigate has to set it before calling this.
    QUrl secure = view.asked_url;
    if (view.failed_url.isEmpty() || secure.scheme() != QLatin1String("http")) return;
    secure.setScheme(QStringLiteral("https"));
    if (secure.port() == 80) secure.setPort(-1);
    const QWebEngineHistoryItem current = view.page->history()->currentItem();
    // The entry shown must still be the failed one; after a step elsewhere, a different entry
    // would be hidden.
    if (current.isValid() && current.url() == view.failed_url && secure == view.failed_url) {
        view.superseded.insert(entry_key(current));
    }
}

}  // namespace

// Walks from the current entry in the direction of step, passing over superseded ones: with
// entries 0, 1 (superseded) and 2 (current), a step of -1 gives 0. Returns -1 when none is left.
// The view must have a page, and step must not be 0, or the walk would not advance.
int history_step_target(const WebViewCtx& view, int step) {
    QWebEngineHistory* history = view.page->history();
    for (int i = history->currentItemIndex() + step; i >= 0 && i < history->count(); i += step) {
        if (!view.superseded.contains(entry_key(history->itemAt(i)))) return i;
    }
    return -1;
}

void go_history_step(VuroXamlHandle handle, int step) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr || !view->page) return;
    if (const int target = history_step_target(*view, step); target >= 0) {
        // A step asked while a load runs can end that load and then bring
        // its page back from the engine's cache with no load of its own,
        // whose end would report it: it is reported when it commits. A
        // load of its own starting takes the report over.
        if (view->loading) {
            // Both fields are set before the step is taken, because the page's url and loading
            // handlers read them to decide who reports the page.
            view->page_report_owed = true;
            view->owed_step_url = view->page->history()->itemAt(target).url();
        }
        view->page->history()->goToItem(view->page->history()->itemAt(target));
    }
}

// Sends one line of text: three flags (loading, can go back, can go forward), progress, address
// and title. "110", "0.50" and so on means loading at half with only a way back. Many page signals
// lead here, so a text equal to the last one sent is not sent again.
void send_state(WebViewCtx& view) {
    const VuroWebStateCallback callback = host_callbacks().state;
    if (callback == nullptr || !view.page || view.context == 0) return;
    char progress[16];
    std::snprintf(progress, sizeof progress, "%.2f", view.loading ? view.progress : 1.0);
    std::string text;
    text += view.loading ? '1' : '0';
    // Asks the same walk that the step itself uses, so a button is not offered when only
    // superseded entries lie that way.
    text += history_step_target(view, -1) >= 0 ? '1' : '0';
    text += history_step_target(view, 1) >= 0 ? '1' : '0';
    text += kOperationFieldSeparator;
    text += progress;
    text += kOperationFieldSeparator;
    text += to_utf8(framework_url(view.page->url()));
    text += kOperationFieldSeparator;
    text += to_utf8(view.page->title());
    if (text == view.state_text) return;
    // Stored before the callback, so a state sent from within it is compared with this one. The
    // view is not touched afterwards.
    view.state_text = text;
    callback(view.context, text.c_str());
}

// The engine keeps one user agent per profile: a null text gives back its own.
void apply_user_agent(WebViewCtx& view) {
    // Not set at all differs from set but empty: the first leaves the profile as it is, the second
    // restores the engine's own agent.
    if (!view.user_agent) return;
    view.page->profile()->setHttpUserAgent(view.user_agent->isEmpty() ? QString() : *view.user_agent);
}

// The engine's own zoom stands in for a zoom style on every document: it
// holds across navigations without a script per document.
void apply_zoom(WebViewCtx& view) {
    if (!view.page) return;
    const double percent = std::round(view.zoom * 100.0);
    // Rounded to whole percents and held between 25% and 500%: 1.104 becomes 1.1, and 9 becomes 5.
    // The finite check comes first because std::clamp would let a NaN through.
    const double factor = std::isfinite(percent) ? std::clamp(percent / 100.0, 0.25, 5.0) : 1.0;
    view.page->setZoomFactor(factor);
}

}  // namespace vuro::webview::qt

using namespace vuro::webview::qt;

extern "C" {

void vuro_webview_xaml_navigate(VuroXamlHandle handle, const char* url) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    if (!view->page) {
        // Without a page the address is only remembered; a later call replaces it.
        view->initial_url = from_utf8(url);
        return;
    }
    view->asked_url = engine_url(*view, from_utf8(url));
    // Lets the loading handler tell the end of the previous page's load from this one's. It is
    // cleared once a load starts.
    view->asked_since_start = true;
    // This and the next call read the history as it stands, so both have to run before load
    // changes it.
    supersede_failed_secure_entry(*view);
    note_page_leaving(*view);
    view->page->load(view->asked_url);
}

void vuro_webview_xaml_go_back(VuroXamlHandle handle) { go_history_step(handle, -1); }

void vuro_webview_xaml_go_forward(VuroXamlHandle handle) { go_history_step(handle, 1); }

void vuro_webview_xaml_stop(VuroXamlHandle handle) {
    if (HostPage* page = live_page(handle)) page->triggerAction(QWebEnginePage::Stop);
}

void vuro_webview_xaml_reload(VuroXamlHandle handle) {
    if (HostPage* page = live_page(handle)) page->triggerAction(QWebEnginePage::Reload);
}

void vuro_webview_xaml_force_reload(VuroXamlHandle handle) {
    if (HostPage* page = live_page(handle)) page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
}

void vuro_webview_xaml_post_json(VuroXamlHandle handle, const char* json) {
    HostPage* page = live_page(handle);
    if (page == nullptr) return;
    // The bridge is looked up among the page's children; without one the message is dropped.
    if (auto* bridge = page->findChild<PageBridge*>()) bridge->post(from_utf8(json));
}

void vuro_webview_xaml_report_state(VuroXamlHandle handle) {
    if (WebViewCtx* view = find_view(handle)) {
        // Clearing the last text gets an unchanged state past the duplicate check in send_state.
        view->state_text.clear();
        send_state(*view);
    }
}

void vuro_webview_xaml_set_zoom(VuroXamlHandle handle, double zoom) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    view->zoom = zoom;
    apply_zoom(*view);
}

void vuro_webview_xaml_set_script_enabled(VuroXamlHandle handle, uint8_t enabled) {
    WebViewCtx* view = find_view(handle);
    // An unchanged value returns here, which spares the page a needless reload.
    if (view == nullptr || view->scripts_enabled == (enabled != 0)) return;
    view->scripts_enabled = enabled != 0;
    if (!view->page) return;
    apply_scripts_enabled(*view);
    view->page->triggerAction(QWebEnginePage::Reload);
}

// Unlike set_script_enabled, this does not reload, so the document on show stays as it was loaded.
// Without a page the values are only stored.
void vuro_webview_xaml_apply_settings(VuroXamlHandle handle, double zoom, uint8_t scripts_enabled) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    // Written as a negated equality so that a NaN counts as changed.
    const bool zoom_changed = !(zoom == view->zoom);
    view->zoom = zoom;
    view->scripts_enabled = scripts_enabled != 0;
    if (!view->page) return;
    apply_scripts_enabled(*view);
    if (zoom_changed) apply_zoom(*view);
}

void vuro_webview_xaml_set_user_agent(VuroXamlHandle handle, const char* user_agent) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    view->user_agent = from_utf8(user_agent);
    if (view->page) apply_user_agent(*view);
}

void vuro_webview_xaml_set_content_filter(VuroXamlHandle handle, uint64_t filter_token, const char* page_scripts_json) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    // Replaced on every call, even when the scripts below are not taken; the request interceptor
    // reads it for each request, and 0 means no filter is asked.
    view->filter_token = filter_token;
    const QByteArray text = QByteArray(page_scripts_json == nullptr ? "" : page_scripts_json);
    if (view->content_installed || text.isEmpty()) return;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isArray()) {
        host_log("page scripts were not valid JSON");
        return;
    }
    for (const QJsonValue& script : document.array()) {
        if (!script.isString()) {
            host_log("page scripts were not valid JSON");
            return;
        }
        // Scripts are added to those already held, and those before an entry that is not a string
        // stay in the list.
        view->page_scripts.push_back(script.toString());
    }
}

// The callback also decides whether the context menu gets the two link entries; the first label
// opens with background 0, the second with 1.
void vuro_webview_xaml_set_new_window_handler(VuroXamlHandle handle, const char* first_label, const char* second_label,
                                              VuroWebNewWindowCallback on_new_window) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) return;
    view->new_window_callback = on_new_window;
    view->link_label_foreground = from_utf8(first_label);
    view->link_label_background = from_utf8(second_label);
}

// These hooks are shared by all views, which is why no handle is taken.
void vuro_webview_xaml_set_request_hooks(VuroWebRequestFilterHook filter, VuroWebPageMessageHook message) {
    host_callbacks().filter = filter;
    host_callbacks().message = message;
}

void vuro_webview_xaml_set_eval_callback(VuroWebEvalCallback callback) { host_callbacks().eval = callback; }

void vuro_webview_xaml_set_state_callback(VuroWebStateCallback callback) { host_callbacks().state = callback; }

void vuro_webview_xaml_set_kept_page_callback(VuroWebUrlCallback callback) { host_callbacks().kept_page = callback; }

void vuro_webview_xaml_set_report_callbacks(VuroWebReportCallback on_prompt, VuroWebReportCallback on_notice) {
    host_callbacks().prompt = on_prompt;
    host_callbacks().notice = on_notice;
}

void vuro_webview_xaml_set_certificate_hook(VuroWebCertificateHook hook) { host_callbacks().certificate = hook; }

void vuro_webview_xaml_eval(VuroXamlHandle handle, uint64_t request_id, const char* script) {
    WebViewCtx* view = find_view(handle);
    if (view == nullptr) {
        // With no view there is no context to name, so 0 is passed and the request id alone
        // identifies the reply.
        reply(0, request_id, error_reply("Error", "no engine"));
        return;
    }
    if (!view->page) {
        reply(view->context, request_id,
              error_reply("Error", view->error_text.empty() ? "no engine" : view->error_text));
        return;
    }
    // A string_view must not be built from a null pointer, so null becomes an empty text.
    const std::string_view text = script == nullptr ? std::string_view() : std::string_view(script);
    // Text with this prefix is a page data command, not JavaScript; only the part after the prefix
    // is handed on.
    if (text.starts_with(kPageDataPrefix)) {
        run_page_data(*view, request_id, text.substr(kPageDataPrefix.size()));
        return;
    }
    // Copied by value, because the result arrives later, when the view may be gone.
    const VuroCtx context = view->context;
    view->page->runJavaScript(from_utf8(script), QWebEngineScript::MainWorld,
                              [context, request_id](const QVariant& value) {
                                  if (!value.isValid()) {
                                      reply(context, request_id, error_reply("Error", "no result (page discarded)"));
                                  } else if (value.typeId() != QMetaType::QString) {
                                      reply(context, request_id, error_reply("Error", "result was not a string"));
                                  } else {
                                      reply(context, request_id, to_utf8(value.toString()));
                                  }
                              });
}

}  // extern "C"
