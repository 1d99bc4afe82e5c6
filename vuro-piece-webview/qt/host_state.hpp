// The Qt web view host's record of each view and the tables that find it.
// A view is a plain container widget (what the tree places) holding first a
// placeholder label, then the QWebEngineView, or a failure text. Its engine
// is made once, when the piece says the view is wired (its settings, page
// scripts, link labels and event handlers in place), or else on a later turn
// of the event loop, so those setters always precede the first page load.
//
// Every entry point, signal handler and completion looks its view up by
// handle when it runs and does nothing when the view is gone; nothing keeps
// a WebViewCtx pointer across a wait. User-interface thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "vuro/webview/host.h"

class QAuthenticator;
class QEventLoop;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace vuro::webview::qt {

class HostPage;

// The platform's answer to one prompt the host is waiting on.
struct PromptWait {
    QEventLoop* loop = nullptr;  // null when nobody waits in one
    bool answered = false;
    std::string answer_json;
};

// A sign-in that the page's own load met, answered at once as cancelled so
// that the engine goes on while the person answers: the site's refusal
// comes in its place meanwhile, and credentials given load the page again.
struct HeldSignIn {
    std::uint64_t id = 0;        // the prompt the person answers
    QUrl url;                    // the page that asked
    std::string space;           // the origin and realm asked for
    std::uint32_t failures = 0;  // answers refused before this ask
    QString asked_over;          // the history mark of the page shown as it asked
};

// Credentials given for a held sign-in, kept only until the page's load
// again asks for them or ends.
struct GivenSignIn {
    std::string space;
    std::uint32_t failures = 0;
    QString user;
    QString password;
    QUrl url;
    QString asked_over;
    bool loading_again = false;
};

struct WebViewCtx {
    bool loading = false;
    QPointer<HostPage> page;        // null until the engine is ready
    bool engine_requested = false;  // the engine was made, or its making failed
    QPointer<QWidget> container;
    QPointer<QWebEngineView> control;
    VuroCtx context = 0;
    VuroWebUrlCallback url_callback = nullptr;
    QString initial_url;
    std::string error_text;
    QString site_base;  // the confinement prefix, in the https form; empty: none
    std::uint64_t resource_host_id = 0;
    QString asset_folder;
    QString asset_host;  // the engine host serving the view's asset folder; empty: none mapped
    VuroWebUrlCallback link_callback = nullptr;
    VuroWebNewWindowCallback new_window_callback = nullptr;
    QString link_label_foreground;
    QString link_label_background;
    bool transparent = false;
    std::uintptr_t keep_key = 0;
    QString profile_id;
    QString user_data_folder;
    bool private_mode = false;
    double progress = 1.0;
    std::string state_text;
    VuroXamlHandle own_handle = nullptr;
    double zoom = 1.0;
    int zoom_wheel_rest = 0;  // Ctrl+wheel delta short of a whole notch
    bool scripts_enabled = true;
    std::uint64_t filter_token = 0;
    std::vector<QString> page_scripts;
    bool content_installed = false;
    QUrl navigation_uri;
    QString history_mark;  // the committed history entry when the load in progress started
    // The address last asked for, and whether it was asked after the load in
    // progress started: that load's end is then the previous page's, and
    // the engine may commit the asked page without a load of its own.
    QUrl asked_url;
    bool asked_since_start = false;
    bool page_report_owed = false;  // the asked page is reported when it commits
    // The address of a step asked while a load ran, whose page is owed the
    // report; empty when the report owed is not a step's.
    QUrl owed_step_url;
    // The user agent for the view's profile, if given; empty: the engine's own.
    std::optional<QString> user_agent;
    // The load-error notice of the error page the view shows, if it shows
    // one: a navigation from it that commits nothing leaves that page.
    std::string shown_error;
    // The address whose failed load committed the engine's error page that
    // the view shows, if it shows one.
    QUrl failed_url;
    // History entries (address and commit time) that back and forward pass
    // over: failed secure loads whose plain http form was loaded in their
    // place, so that going back from that page never tries the failure again.
    std::set<QString> superseded;
    // Whether the view has drawn since the load in progress committed its
    // page: until then it still shows the page before, or nothing before
    // its first page, and a capture would be of that. What the frame looks
    // like says nothing here, since a plain page or a reload looks the same
    // as the page before it.
    bool drawn = false;
    // The page committed by the load in progress was presented on screen,
    // as the page itself reports: the engine has handed its frame over.
    bool presented = false;
    bool capturing = false;                         // our own capture renders the view: no sign of a new frame
    std::map<std::uint64_t, PromptWait*> prompts;   // open prompts by id
    int open_prompts = 0;                           // prompt calls still on the stack
    std::map<std::string, std::uint32_t> sign_ins;  // answers given since a cancel, by host, realm and address
    bool sign_in_asked = false;  // by the site of the load under way, whose page replaces the one shown
    // The request of the page's load under way, while it may be made again
    // unasked: none for a form's post.
    QUrl resendable_page_request;
    std::optional<HeldSignIn> held_sign_in;
    std::optional<GivenSignIn> given_sign_in;
    bool torn_down = false;  // destroyed while a prompt was open
};

// The view behind either of its handles; null when gone.
WebViewCtx* find_view(VuroXamlHandle handle);
// The same, holding the record alive across a wait (an open prompt).
std::shared_ptr<WebViewCtx> share_view(VuroXamlHandle handle);
// Ends a view whose teardown waited for its last open prompt.
void finish_teardown(WebViewCtx& view);
// What the view shows now, as drawn last; null when it is not on screen.
QImage view_capture(WebViewCtx& view);
// The view whose page this is; null when gone.
WebViewCtx* find_view_of_page(const void* page);
// The live pages on a profile.
std::vector<HostPage*> pages_of(const QWebEngineProfile* profile);

// The committed history entry: its place, address and commit time. A commit
// changes it, even a reload's; a load that committed nothing leaves it.
QString history_mark(QWebEnginePage& page);

// A load of another page starts: until that page has drawn, the view shows
// the page before. The engine starts no load of its own for a page asked
// for while the page before still loads, so asking for one starts it too.
void note_page_leaving(WebViewCtx& view);
// Runs `task` on a later turn when the view still exists then.
void on_ui(VuroXamlHandle own_handle, void (*task)(VuroXamlHandle own_handle));

// The process-wide callbacks, null until set.
struct HostCallbacks {
    VuroWebRequestFilterHook filter = nullptr;
    VuroWebPageMessageHook message = nullptr;
    VuroWebEvalCallback eval = nullptr;
    VuroWebStateCallback state = nullptr;
    VuroWebUrlCallback kept_page = nullptr;
    VuroWebReportCallback prompt = nullptr;
    VuroWebReportCallback notice = nullptr;
    VuroWebCertificateHook certificate = nullptr;
};
HostCallbacks& host_callbacks();

// "vuro-piece-webview: " + message, on standard error.
void host_log(const std::string& message);

// Texts across the boundary: null reads as empty; ill-formed UTF-8 is repaired.
QString from_utf8(const char* text);
std::string to_utf8(const QString& text);

// Page addresses as the framework sees them: the resource and asset hosts
// under https, whatever scheme and host serve them inside the engine.
QString framework_url(const QUrl& url);
// The address the view's engine loads for a framework address.
QUrl engine_url(const WebViewCtx& view, const QString& url);

// The failure text shown in place of the page, and logged.
void report_failure(VuroXamlHandle own_handle, const std::string& stage, const std::string& detail);

// The navigation-state report: sent when it differs from the last one.
void send_state(WebViewCtx& view);
// The history entry one step back (-1) or forward (1) goes to, past the
// superseded ones; -1 when there is none. go_history_step goes there.
int history_step_target(const WebViewCtx& view, int step);
void go_history_step(VuroXamlHandle handle, int step);
void apply_zoom(WebViewCtx& view);
// Gives the view's profile the user agent the view was given, if any.
void apply_user_agent(WebViewCtx& view);
// Loads the initial URL once page scripts and filter are installed.
void install_content(WebViewCtx& view);
// Lets the page's scripts run or not, from its next document on.
void apply_scripts_enabled(WebViewCtx& view);
// The profile for the view's options; null with the failure in `error`.
QWebEngineProfile* profile_for(const WebViewCtx& view, std::string& error);

// Per profile, once: downloads become prompts; cookies are mirrored for reads by URL.
void watch_downloads(QWebEngineProfile* profile);
void watch_cookies(QWebEngineProfile* profile);
bool has_running_downloads(const QWebEngineProfile* profile);
// Cancels the downloads the view asked about that are not answered yet.
void drop_unanswered_downloads(VuroXamlHandle own_handle);
// A page's filter decided a request of the main-frame kind, which a
// download's request also is; its framework address is remembered while
// the filter's last word on it is a block, so that a download of it is
// dropped unasked: the engine still asks where to save what will not come.
void note_main_frame_filtered(const QWebEngineProfile* profile, const std::string& address, bool blocked);
// Lets a private profile go once no view and no download uses it.
void release_if_unused(QWebEngineProfile* profile);
// The marker that has a persistent profile's site storage removed when the
// profile is next made, before any page can use it.
inline constexpr char kClearStorageMarker[] = "clear-site-storage";
// What the marker holds once the engine has shut down cleanly after the
// clearing: its cookie store wrote the deletion out then, so the cookie
// database, with the cookies set since, stays when the rest goes.
inline constexpr char kClearStorageCookiesWritten[] = "cookies written";
// The profile folders whose storage was marked for clearing in this run.
std::set<std::filesystem::path>& storage_cleared_this_run();
// Clears the profile's cookies, cache and visited links now, and its site
// storage as far as the engine lets it (the rest when it is next made).
void clear_profile_data(QWebEngineProfile* profile);

// Prompts: reports one and waits for its answer (nullopt: no answer, the
// page gets the not-accepted default). Notices need no answer.
std::optional<std::string> ask_prompt(VuroXamlHandle own_handle, std::uint64_t id, const std::string& report);
// Reports one without waiting: its answer when given inside the call; a
// later one goes to whoever holds the prompt. `reported` is false when
// there was nobody to tell.
std::optional<std::string> report_prompt(VuroXamlHandle own_handle, std::uint64_t id, const std::string& report,
                                         bool& reported);
std::uint64_t next_prompt_id();
void send_notice(WebViewCtx& view, const std::string& notice);
// Ends every open prompt of the view without an answer.
void abandon_prompts(WebViewCtx& view);

// Sign-in: the engine's ask for the view's page or one of its requests,
// the person's later answer to a held ask (false: not one), each load of
// the page as it starts or ends, and each request of the page's own.
void ask_sign_in(VuroXamlHandle own_handle, const QUrl& url, QAuthenticator* auth, bool proxy,
                 const QString& proxy_host);
bool answer_held_sign_in(WebViewCtx& view, std::uint64_t id, std::string_view answer);
void note_sign_in_load(WebViewCtx& view, bool started);
void note_page_request(WebViewCtx& view, const QUrl& url, const QByteArray& method);

// Page-data operations ("vuro-web-data:" texts of an evaluation).
void run_page_data(WebViewCtx& view, std::uint64_t request_id, std::string_view request);

}  // namespace vuro::webview::qt
