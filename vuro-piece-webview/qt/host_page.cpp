#include "host_page.hpp"

#include <iterator>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QHideEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QUuid>
#include <QWebEngineCertificateError>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWheelEvent>
#include <QWindow>

#include "engine_menu_texts.hpp"
#include "host_state.hpp"
#include "url_schemes.hpp"
#include "vuro/webview/browsing.hpp"
#include "vuro/webview/net_errors.hpp"
#include "vuro/webview/resource_host.hpp"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/qt_widgets.hpp"

namespace vuro::webview::qt {

namespace {

std::string compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The engine's resource context numbers that the request filter reads.
std::uint32_t resource_context_of(QWebEngineUrlRequestInfo::ResourceType type) {
    using R = QWebEngineUrlRequestInfo;
    switch (type) {
        case R::ResourceTypeMainFrame:
        case R::ResourceTypeSubFrame: return 1;
        case R::ResourceTypeStylesheet: return 2;
        case R::ResourceTypeImage:
        case R::ResourceTypeFavicon: return 3;
        case R::ResourceTypeMedia: return 4;
        case R::ResourceTypeFontResource: return 5;
        case R::ResourceTypeScript:
        case R::ResourceTypeWorker:
        case R::ResourceTypeSharedWorker:
        case R::ResourceTypeServiceWorker: return 6;
        case R::ResourceTypeXhr: return 7;
        case R::ResourceTypeWebSocket: return 11;
        case R::ResourceTypePing: return 14;
        case R::ResourceTypeCspReport: return 15;
        default: return 16;
    }
}

// The class of a failed load, from the engine's network error number.
QString load_error_kind(const QWebEngineLoadingInfo& info) {
    const LoadErrorKind kind = info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain
                                   ? LoadErrorKind::Certificate
                                   : net_error_load_kind(info.errorCode());
    const std::string_view text = load_error_kind_text(kind);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void on_load_started(VuroXamlHandle own) {
    if (WebViewCtx* view = find_view(own)) {
        view->loading = true;
        view->progress = 0.1;
        send_state(*view);
    }
}

void on_load_progress(VuroXamlHandle own, int percent) {
    WebViewCtx* view = find_view(own);
    if (view == nullptr || !view->loading || percent <= 10) return;
    view->progress = std::max(view->progress, percent >= 80 ? 0.8 : 0.5);
    send_state(*view);
}

}  // namespace

QString history_mark(QWebEnginePage& page) {
    const QWebEngineHistory* history = page.history();
    const QWebEngineHistoryItem item = history->currentItem();
    return QString::number(history->currentItemIndex()) + '|' + QString::number(history->count()) + '|' +
           item.url().toString() + '|' + QString::number(item.lastVisited().toMSecsSinceEpoch());
}

namespace {

void on_loading_changed(VuroXamlHandle own, const QWebEngineLoadingInfo& info) {
    WebViewCtx* view = find_view(own);
    if (view == nullptr || !view->page) return;
    // A load that starts or ends has left the answers of its asks behind,
    // taken or given up on: the next ask refused nothing yet.
    view->sign_ins.clear();
    note_sign_in_load(*view, info.status() == QWebEngineLoadingInfo::LoadStartedStatus);
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        note_page_leaving(*view);
        view->asked_since_start = false;
        view->page_report_owed = false;
        view->owed_step_url.clear();
        return;
    }
    view->loading = false;
    view->sign_in_asked = false;
    if (view->control) vuro_xaml_await_content_replacement(view->control, false);
    if (view->asked_since_start && info.url() != view->asked_url) {
        // The previous page's load ended after another address was asked
        // for: reporting it would put the old address back over the new one.
        view->page_report_owed = true;
        view->owed_step_url.clear();
        view->progress = 1.0;
        send_state(*view);
        return;
    }
    view->asked_since_start = false;  // the asked address's own load ended
    // An error status that came with a page of the site's own is shown as
    // any page; only one the engine had to draw its error page for failed.
    const bool failed_load = info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                             (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain || info.isErrorPage());
    // The page the view shows now: a navigation that committed nothing (an
    // address handed over as a download, a stop, a refusal) leaves it as it
    // was, and is reported as kept, not as a page of its own.
    const bool kept =
        info.status() == QWebEngineLoadingInfo::LoadStoppedStatus && history_mark(*view->page) == view->history_mark;
    if (!kept) {
        view->shown_error.clear();
        view->failed_url.clear();
    }
    if (failed_load) {
        const QString failed = framework_url(info.url());
        if (info.isErrorPage()) view->failed_url = info.url();
        // A private page's address stays out of the log, which outlives the page.
        host_log("navigation failed (" + std::to_string(info.errorCode()) +
                 "): " + (view->private_mode ? std::string("a private page") : to_utf8(failed)));
        const std::string notice = compact({{"kind", "load-error"},
                                            {"url", failed},
                                            {"error", load_error_kind(info)},
                                            {"code", info.errorCode()},
                                            {"text", info.errorString()}});
        send_notice(*view, notice);
        if ((view = find_view(own)) == nullptr || !view->page) return;
        if (info.isErrorPage()) view->shown_error = notice;
        // The application shows its own error view over the page. The
        // engine's error page beneath it (in English, naming engine codes,
        // with buttons of its own) would show through once that view goes,
        // for as long as the next address takes to answer: it is emptied.
        // Turning the engine's error pages off would also hide which error
        // statuses came without a page of the site's own.
        if (info.isErrorPage())
            view->page->runJavaScript(QStringLiteral("document.documentElement.replaceChildren()"),
                                      QWebEngineScript::ApplicationWorld);
    }
    const QString url = framework_url(view->page->url());
    // A step taken into this load has committed: this report is its page's.
    if (view->page_report_owed && !view->owed_step_url.isEmpty() && view->page->url() == view->owed_step_url)
        view->page_report_owed = false;
    // A load that committed nothing leaves the page before on show, drawn,
    // if there was one.
    if (history_mark(*view->page) == view->history_mark && view->page->history()->count() > 0) view->drawn = true;
    const VuroWebUrlCallback report = kept ? host_callbacks().kept_page : view->url_callback;
    // A view that never showed a page keeps none: that is told too, with
    // no address, or its tab would wait for the load's end for good.
    if ((kept || !url.isEmpty()) && report != nullptr && view->context != 0) {
        report(view->context, to_utf8(url).c_str());
        if ((view = find_view(own)) == nullptr) return;
    }
    // The kept page is the error page of an earlier load: its error is told
    // again, so the application's error view is back over it.
    if (kept && !view->shown_error.empty()) {
        send_notice(*view, view->shown_error);
        if ((view = find_view(own)) == nullptr) return;
    }
    view->progress = 1.0;
    send_state(*view);
}

void on_url_changed(VuroXamlHandle own) {
    WebViewCtx* view = find_view(own);
    if (view == nullptr || !view->page) return;
    const QString url = framework_url(view->page->url());
    if (view->page_report_owed && !view->loading && !url.isEmpty() && view->url_callback != nullptr &&
        view->context != 0) {
        view->page_report_owed = false;
        view->url_callback(view->context, to_utf8(url).c_str());
        if ((view = find_view(own)) == nullptr) return;
    }
    send_state(*view);
}

void on_new_window(VuroXamlHandle own, QWebEngineNewWindowRequest& request) {
    WebViewCtx* view = find_view(own);
    // Only a person's click or key opens a window: a page's script alone,
    // as in a loop of window.open, would open tab after tab and take the
    // window from the person. The engine counts one window per activation.
    if (view == nullptr || view->context == 0 || !request.isUserInitiated()) return;
    const std::string url = to_utf8(framework_url(request.requestedUrl()));
    if (view->new_window_callback != nullptr) {
        const std::string opener = view->page ? to_utf8(framework_url(view->page->url())) : std::string();
        if (webview_page_may_open_tab(url, opener)) {
            view->new_window_callback(view->context, url.c_str(), 0);
        } else if (!webview_scheme_stays_in_view(url) && view->link_callback != nullptr) {
            view->link_callback(view->context, url.c_str());  // as a click on it would
        }
    } else if (!view->site_base.isEmpty() && view->link_callback != nullptr) {
        view->link_callback(view->context, url.c_str());
    }
    // Never opened as an engine window: a request nobody accepts is dropped.
}

// The "ok" answer of a prompt, or none.
std::optional<QJsonObject> accepted(const std::optional<std::string>& answer) {
    if (!answer) return std::nullopt;
    QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(*answer)).object();
    if (!reply.value("ok").toBool()) return std::nullopt;
    return reply;
}

std::optional<QJsonObject> ask_dialog(VuroXamlHandle own, const char* kind, const QString& message,
                                      const QString& default_text, const QString& url) {
    const std::uint64_t id = next_prompt_id();
    return accepted(ask_prompt(own, id,
                               compact({{"kind", "dialog"},
                                        {"id", static_cast<qint64>(id)},
                                        {"dialog", kind},
                                        {"message", message},
                                        {"default_text", default_text},
                                        {"url", url}})));
}

void report_page_stayed(VuroXamlHandle own) {
    const WebViewCtx* view = find_view(own);
    const VuroWebUrlCallback report = host_callbacks().kept_page;
    if (view == nullptr || !view->page || report == nullptr || view->context == 0) return;
    const QString url = framework_url(view->page->url());
    if (!url.isEmpty()) report(view->context, to_utf8(url).c_str());
}

}  // namespace

HostPage::HostPage(QWebEngineProfile* profile, VuroXamlHandle own_handle, QObject* parent)
    : QWebEnginePage(profile, parent), own_handle_(own_handle) {
    const VuroXamlHandle own = own_handle;
    auto report = [own] {
        if (WebViewCtx* view = find_view(own)) send_state(*view);
    };
    connect(this, &QWebEnginePage::loadStarted, this, [own] { on_load_started(own); });
    connect(this, &QWebEnginePage::loadProgress, this, [own](int percent) { on_load_progress(own, percent); });
    connect(this, &QWebEnginePage::titleChanged, this, report);
    connect(this, &QWebEnginePage::urlChanged, this, [own] { on_url_changed(own); });
    connect(this, &QWebEnginePage::loadingChanged, this,
            [own](const QWebEngineLoadingInfo& info) { on_loading_changed(own, info); });
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [own](QWebEngineNewWindowRequest& request) { on_new_window(own, request); });
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [own](const QUrl& url, QAuthenticator* auth) { ask_sign_in(own, url, auth, false, {}); });
    connect(
        this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [own](const QUrl& url, QAuthenticator* auth, const QString& host) { ask_sign_in(own, url, auth, true, host); });
    // The application keeps the exceptions the user granted; the engine's
    // own default (refuse) holds for everything else.
    connect(this, &QWebEnginePage::certificateError, this, [own](QWebEngineCertificateError error) {
        const VuroWebCertificateHook hook = host_callbacks().certificate;
        const WebViewCtx* view = find_view(own);
        const std::string url = to_utf8(error.url().toString(QUrl::FullyEncoded));
        const std::string profile = view != nullptr ? to_utf8(view->profile_id) : std::string();
        if (error.isOverridable() && hook != nullptr && view != nullptr && hook(url.c_str(), profile.c_str()) == 1)
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [own](RenderProcessTerminationStatus status, int) {
        if (WebViewCtx* view = find_view(own)) {
            send_notice(*view, compact({{"kind", "renderer-gone"}, {"crashed", status != NormalTerminationStatus}}));
        }
    });
}

bool HostPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    WebViewCtx* view = find_view(own_handle_);
    const QString address = framework_url(url);
    // A scheme the view does not show comes here from a person's click the
    // engine let through, which it would hand to the desktop itself, any
    // scheme at all: the application decides what leaves the browser.
    if (const std::string text = to_utf8(address); !webview_scheme_stays_in_view(text)) {
        if (view != nullptr && view->link_callback != nullptr && view->context != 0)
            view->link_callback(view->context, text.c_str());
        return false;
    }
    if (view == nullptr || !is_main_frame) return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    if (!view->site_base.isEmpty() && !address.startsWith(view->site_base) && address != "about:blank") {
        if (view->link_callback != nullptr && view->context != 0)
            view->link_callback(view->context, to_utf8(address).c_str());
        return false;
    }
    view->navigation_uri = url;
    return true;
}

// Dialogs name the page that opened them by its address, not only its origin.
void HostPage::javaScriptAlert(const QUrl&, const QString& message) {
    ask_dialog(own_handle_, "alert", message, {}, framework_url(url()));
}

// The engine asks a page's leave-page question as a confirm with a text of
// its own. Answered no, the navigation that asked never starts and the
// engine tells nothing more, so the page is reported as kept: the
// application would otherwise wait for the load's end for good, its stop
// button and progress up over a page that stayed.
bool HostPage::javaScriptConfirm(const QUrl&, const QString& message) {
    static const QString leave_question = QCoreApplication::translate(
        "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
    const bool yes = ask_dialog(own_handle_, "confirm", message, {}, framework_url(url())).has_value();
    if (!yes && message == leave_question) report_page_stayed(own_handle_);
    return yes;
}

bool HostPage::javaScriptPrompt(const QUrl&, const QString& message, const QString& default_value, QString* result) {
    const std::optional<QJsonObject> reply =
        ask_dialog(own_handle_, "prompt", message, default_value, framework_url(url()));
    if (!reply) return false;
    *result = reply->value("text").toString();
    return true;
}

QStringList HostPage::chooseFiles(FileSelectionMode mode, const QStringList&, const QStringList& accepted_mime_types) {
    const std::uint64_t id = next_prompt_id();
    const std::optional<QJsonObject> reply =
        accepted(ask_prompt(own_handle_, id,
                            compact({{"kind", "files"},
                                     {"id", static_cast<qint64>(id)},
                                     {"accept", QJsonArray::fromStringList(accepted_mime_types)},
                                     {"multiple", mode == FileSelectOpenMultiple}})));
    QStringList paths;
    if (!reply) return paths;
    for (const QJsonValue& path : reply->value("paths").toArray()) paths.append(path.toString());
    if (mode != FileSelectOpenMultiple && paths.size() > 1) paths = paths.mid(0, 1);
    return paths;
}

namespace {

// The native layer's edit commands, in its numbering (0 cut to 5 redo).
constexpr QWebEnginePage::WebAction page_edit_actions[] = {
    QWebEnginePage::Cut,       QWebEnginePage::Copy, QWebEnginePage::Paste,
    QWebEnginePage::SelectAll, QWebEnginePage::Undo, QWebEnginePage::Redo,
};

bool page_edit_allowed(QWidget* widget, int command) {
    switch (command) {
        case 0:
        case 1: return static_cast<HostView*>(widget)->hasSelection();
        case 2: return !QApplication::clipboard()->text().isEmpty();
        case 3:
        case 4:
        case 5: return true;  // the page alone knows whether they change anything
        default: return false;
    }
}

void page_edit_run(QWidget* widget, int command) {
    if (command < 0 || command >= static_cast<int>(std::size(page_edit_actions))) return;
    static_cast<HostView*>(widget)->triggerPageAction(page_edit_actions[command]);
}

}  // namespace

namespace {

// Whether a plain Tab or Shift+Tab press is being handled. Qt gives the
// keyboard "by Tab" both for such a press and when a control that had it
// goes away (a bar closed, a button laid out of sight); only the press
// moves it to the page's first or last control.
class TabPressWatch final : public QObject {
public:
    static bool pressing() { return instance().pressing_; }
    static void ensure_installed() { instance(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !pressing_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && others == Qt::NoModifier) {
                pressing_ = true;
                QTimer::singleShot(0, this, [this] { pressing_ = false; });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static TabPressWatch& instance() {
        static TabPressWatch* watch = [] {
            auto* created = new TabPressWatch();
            created->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(created);
            return created;
        }();
        return *watch;
    }

    bool pressing_ = false;
};

// The mouse's back and forward buttons step the page shown in its window
// from anywhere in that window, as they do over the page itself: over the
// toolbar, the tab strip or the address field they did nothing, and there a
// press took the keyboard into the field. Over the page the engine steps it
// itself; a window with no page in sight (the start page, a sheet over the
// page, another tab's page laid out to nothing) leaves the buttons be.
class SideButtonWatch final : public QObject {
public:
    static void ensure_installed() {
        static SideButtonWatch* watch = [] {
            auto* created = new SideButtonWatch();
            created->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(created);
            return created;
        }();
        (void)watch;
    }

protected:
    // Watched at the window, before Qt hands the press to the control under
    // the pointer, which a press gives the keyboard first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
             type != QEvent::MouseButtonDblClick) ||
            !watched->isWindowType()) {
            return QObject::eventFilter(watched, event);
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::MouseButton button = mouse->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton) return QObject::eventFilter(watched, event);
        QWidget* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == watched) window = top;
        }
        const HostView* shown = window != nullptr ? page_in_sight(window) : nullptr;
        if (shown == nullptr) return QObject::eventFilter(watched, event);
        const QPoint at = window->mapFromGlobal(mouse->globalPosition().toPoint());
        for (const QWidget* under = window->childAt(at); under != nullptr; under = under->parentWidget()) {
            if (under == shown) return QObject::eventFilter(watched, event);
        }
        if (type == QEvent::MouseButtonPress) go_history_step(shown->own_handle(), button == Qt::BackButton ? -1 : 1);
        return true;
    }

private:
    // The one page laid out in the window that nothing covers at its centre.
    static const HostView* page_in_sight(QWidget* window) {
        const HostView* shown = nullptr;
        for (const HostView* candidate : window->findChildren<HostView*>()) {
            if (!candidate->isVisible() || !candidate->isEnabled() || candidate->size().isEmpty()) continue;
            if (shown != nullptr) return nullptr;
            shown = candidate;
        }
        if (shown == nullptr) return nullptr;
        for (const QWidget* drawn = window->childAt(shown->mapTo(window, shown->rect().center())); drawn != nullptr;
             drawn = drawn->parentWidget()) {
            if (drawn == shown) return shown;
        }
        return nullptr;
    }
};

}  // namespace

HostView::HostView(VuroXamlHandle own_handle, QWidget* parent) : QWebEngineView(parent), own_handle_(own_handle) {
    vuro_xaml_set_edit_handler(this, &page_edit_allowed, &page_edit_run);
    // The view holding the keyboard is its page holding it: a screen reader
    // hears the page, or its focused element, not a nameless filler.
    vuro_xaml_focus_in_accessible_content(this);
    vuro_xaml_take_keyboard_back_from_covers(this);
    TabPressWatch::ensure_installed();
    SideButtonWatch::ensure_installed();
}

// The engine draws into a widget of its own, made anew when the page moves
// to another renderer: every child widget is watched for its keys, and the
// engine's scene for its syncs once the widget is whole.
void HostView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    if (!event->polished()) return;
    if (auto* engine = qobject_cast<QQuickWidget*>(event->child()); engine != nullptr && engine->quickWindow())
        connect(engine->quickWindow(), &QQuickWindow::afterSynchronizing, this, &HostView::engine_synced,
                Qt::UniqueConnection);
}

namespace {

// Once the layout has settled: the one page now shown in the window takes
// the keyboard a page that went out of sight handed back, as when the user
// switched tabs; anything that took the keyboard meanwhile keeps it.
void pass_keyboard_to_shown_page(QWidget* window, QPointer<QWidget> handed_to) {
    QTimer::singleShot(0, window, [window, handed_to] {
        if (handed_to.isNull() || QApplication::focusWidget() != handed_to) return;
        HostView* shown = nullptr;
        for (HostView* candidate : window->findChildren<HostView*>()) {
            if (!candidate->isVisible() || !candidate->isEnabled() || candidate->size().isEmpty()) continue;
            if (shown != nullptr) return;  // more than one: none is the obvious one
            shown = candidate;
        }
        if (shown != nullptr) shown->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace

// A view laid out to nothing, as a tab's page while another tab is shown,
// is out of the keyboard's way: it hands the keyboard on and is no Tab stop
// until it is laid out again, so keys never reach a page that cannot be
// seen. The page itself runs on, as a page in the background.
void HostView::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    tell_page_whether_shown();
    const bool collapsed = event->size().isEmpty();
    if (collapsed != isEnabled()) return;
    if (collapsed) hand_keyboard_on();
    setEnabled(!collapsed);
}

// Qt's own show and hide tell the page it is shown whatever its size; the
// page is told here instead, from its size as well.
void HostView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    on_screen_ = true;
    tell_page_whether_shown();
}

// A page hidden while it has the keyboard (its tab closed, or a start page
// shown in its place) hands it on the same way; Qt would give it to the
// next control in the window, the toolbar's, where the page's own keys
// (Space, Enter) would press it.
void HostView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    on_screen_ = false;
    tell_page_whether_shown();
    if (!event->spontaneous()) hand_keyboard_on();
}

// A page out of sight reads as hidden to the web, and the engine slows its
// timers and stops its frames, as for a page in the background; one laid
// out to nothing is out of sight as much as a hidden one. The container's
// size counts too: a view shown before its container's layout has placed
// it has Qt's default size for that moment. Until the view is first shown
// the page keeps the engine's own start.
void HostView::tell_page_whether_shown() {
    if (!page_shown_ && !on_screen_) return;
    const QWidget* container = parentWidget();
    const bool shown = on_screen_ && !size().isEmpty() && (container == nullptr || !container->size().isEmpty());
    WebViewCtx* view = find_view(own_handle_);
    if (shown == page_shown_ || view == nullptr || !view->page) return;
    page_shown_ = shown;
    view->page->setVisible(shown);
}

// When the page has the keyboard, it lets it go and the page now shown
// takes it.
void HostView::hand_keyboard_on() {
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || (focused != this && !isAncestorOf(focused))) return;
    if (WebViewCtx* view = find_view(own_handle_)) vuro_xaml_set_focused(view->own_handle, 0);
    pass_keyboard_to_shown_page(window(), QApplication::focusWidget());
}

// The engine's scene takes in the frames the engine has handed over when it
// syncs. Once the committed page reports that it was presented, its frame
// has been handed over, and a sync from then on shows it. Neither a paint
// nor a sync alone says so: anything drawn over the view repaints the frame
// it already shows, and a sync asked for before the commit, or by a resize,
// renders the frame of the page before until the new page's comes.
void HostView::engine_synced() {
    WebViewCtx* view = find_view(own_handle_);
    if (view != nullptr && view->presented && !view->capturing && view->page &&
        history_mark(*view->page) != view->history_mark)
        view->drawn = true;
}

// The desktop's back and forward keys (Alt+Left and Alt+Right) move through
// the page's history as its mouse buttons do, which the engine has no keys
// for. Ctrl+wheel never reaches the engine, which would zoom by steps of its
// own behind the view's zoom: whole notches are reported for the owner to
// step. A menu asked for from the keyboard is the engine's to place.
bool HostView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
        WebViewCtx* view = find_view(own_handle_);
        if (view == nullptr) return true;
        constexpr int notch = QWheelEvent::DefaultDeltasPerStep;
        const int delta = view->zoom_wheel_rest + static_cast<QWheelEvent*>(event)->angleDelta().y();
        view->zoom_wheel_rest = delta % notch;
        if (delta / notch != 0) send_notice(*view, compact({{"kind", "zoom"}, {"steps", delta / notch}}));
        return true;
    }
    // Qt's own request for the menu key comes with the key, which the
    // engine gets and answers; another one (the desktop layer sends one for
    // Shift+F10) names only a point of the widget, which the engine's widget
    // takes without opening anything.
    if (watched == focusProxy() && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        if (!event->spontaneous()) ask_keyboard_menu();
        return true;
    }
    // The keyboard handed on from a control that went away comes into the
    // page as a click would bring it, where the page had it, not to its
    // first control as by Tab.
    if (watched == focusProxy() && event->type() == QEvent::FocusIn && !TabPressWatch::pressing()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            QFocusEvent handed(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(watched, &handed);
            return true;
        }
    }
    // The engine's widget, replaced as the page moves to another renderer
    // (a site's refusal to sign in shown where another site's page was),
    // is hidden with the keyboard in it, which it keeps until it is deleted,
    // and then Qt leaves the keyboard with no control at all: it goes on to
    // the engine's new widget, as the page kept it. A load that fails
    // otherwise is left to the error view over it, which takes the keyboard
    // that went nowhere.
    const WebViewCtx* view = event->type() == QEvent::Hide ? find_view(own_handle_) : nullptr;
    if (view != nullptr && view->sign_in_asked && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->hasFocus() && isVisible()) {
        QTimer::singleShot(0, this, [this, gone = QPointer<QWidget>(static_cast<QWidget*>(watched))] {
            const QWidget* focused = QApplication::focusWidget();
            if ((focused == nullptr || focused == gone.data()) && isVisible() && isEnabled() &&
                focusProxy() != nullptr && focusProxy() != gone.data())
                setFocus(Qt::OtherFocusReason);
        });
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool alt_only = key->modifiers() == Qt::AltModifier;
        const bool back = key->key() == Qt::Key_Back || (alt_only && key->key() == Qt::Key_Left);
        if (back || key->key() == Qt::Key_Forward || (alt_only && key->key() == Qt::Key_Right)) {
            go_history_step(own_handle_, back ? -1 : 1);
            return true;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void note_page_leaving(WebViewCtx& view) {
    view.history_mark = history_mark(*view.page);
    view.drawn = false;
    view.presented = false;
}

// The engine answers the menu key itself, placing the menu at the focused
// element or the caret as the platform does, and its request knows what is
// there (a focused link gets the link's entries).
void HostView::ask_keyboard_menu() {
    QWidget* engine = focusProxy();
    if (engine == nullptr) return;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Menu, Qt::NoModifier);
        QCoreApplication::sendEvent(engine, &key);
    }
}

void HostView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Keyboard) return ask_keyboard_menu();
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    retitle_engine_menu(*page(), vuro_xaml_language());
    WebViewCtx* view = find_view(own_handle_);
    QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const std::string link =
        request != nullptr && request->linkUrl().isValid() ? to_utf8(framework_url(request->linkUrl())) : "";
    if (view != nullptr && view->new_window_callback != nullptr && !link.empty()) {
        const VuroXamlHandle own = own_handle_;
        QAction* first_action = menu->actions().isEmpty() ? nullptr : menu->actions().first();
        const QString labels[2] = {view->link_label_foreground, view->link_label_background};
        const bool opens_tab = webview_page_may_open_tab(link, to_utf8(framework_url(page()->url())));
        for (int background = 0; opens_tab && background < 2; ++background) {
            auto* item = new QAction(labels[background], menu);
            connect(item, &QAction::triggered, menu, [own, link, background] {
                WebViewCtx* current = find_view(own);
                if (current != nullptr && current->new_window_callback != nullptr && current->context != 0) {
                    current->new_window_callback(current->context, link.c_str(), background);
                }
            });
            menu->insertAction(first_action, item);
        }
        // The engine's own entries for a new tab or window would open the
        // same link a second way, one of them as a tab under a window's name.
        for (const QWebEnginePage::WebAction own_way :
             {QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewWindow})
            menu->removeAction(page()->action(own_way));
    }
    // The engine's copy gives a link with the user name and password in it,
    // which a relative link takes from a page opened with them.
    QAction* engine_copy = page()->action(QWebEnginePage::CopyLinkToClipboard);
    if (request != nullptr && !request->linkUrl().userInfo().isEmpty() && menu->actions().contains(engine_copy)) {
        const QString address = framework_url(request->linkUrl().adjusted(QUrl::RemoveUserInfo));
        auto* copy = new QAction(engine_copy->text(), menu);
        connect(copy, &QAction::triggered, menu, [address] { QApplication::clipboard()->setText(address); });
        menu->insertAction(engine_copy, copy);
        menu->removeAction(engine_copy);
    }
    // The engine asks for its menu as for a click's, the menu key's too.
    vuro_xaml_popup_menu(menu, event->globalPos());
}

namespace {

// Told to the host's own world only: a page cannot write it to the console.
const QString& presented_word() {
    static const QString word = "vuro-presented-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return word;
}

void on_presented(VuroXamlHandle own) {
    WebViewCtx* view = find_view(own);
    // A report before the commit is the page before's, which is on show.
    if (view == nullptr || !view->page || history_mark(*view->page) == view->history_mark) return;
    view->presented = true;
    auto* engine = view->control == nullptr ? nullptr : qobject_cast<QQuickWidget*>(view->control->focusProxy());
    if (engine != nullptr && engine->quickWindow() != nullptr) engine->quickWindow()->update();
}

}  // namespace

// The first paint is timed when its frame is presented. In the page's own
// world the word stays out of the page's reach: the probe keeps the
// console's function from before any page script ran.
QString presentation_probe() {
    return QStringLiteral(R"JS(
;(function(){
  'use strict';
  try {
    var tell = console.debug.bind(console, %1);
    new PerformanceObserver(function (list, observer) {
      tell();
      observer.disconnect();
    }).observe({type: 'paint', buffered: true});
  } catch (e) {}
})();
)JS")
        .arg("'" + presented_word() + "'");
}

void HostPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                        const QString& source) {
    if (message == presented_word()) return on_presented(own_handle_);
    // The engine's own writes a page's console to standard error, which
    // outlives a private page and what it wrote there.
    const WebViewCtx* view = find_view(own_handle_);
    if (view != nullptr && view->private_mode) return;
    QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
}

void PageBridge::postMessage(const QString& message) {
    WebViewCtx* view = find_view(own_handle_);
    const VuroWebPageMessageHook hook = host_callbacks().message;
    if (view == nullptr || hook == nullptr || view->context == 0 || !view->page) return;
    // The sender is what the host knows: the page's committed address, and
    // the top-level document, the only one the channel is given to.
    const std::string url = to_utf8(framework_url(view->page->url()));
    hook(view->context, to_utf8(message).c_str(), url.c_str(), 1);
}

void RequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    WebViewCtx* view = find_view(own_handle_);
    if (view == nullptr) return;
    const QUrl url = info.requestUrl();
    const bool routed_here = url.scheme() == kResourceScheme && routed_.removeOne(url);
    const QString address = framework_url(url);
    const std::string address_text = to_utf8(address);
    const bool resource = is_resource_host_url(address_text);
    // A view reaches only its own registration of the resource host, and only
    // the asset folder it maps.
    if (resource && (view->resource_host_id == 0 ||
                     !address.startsWith(QString("https://%1/%2/")
                                             .arg(QString::fromUtf8(kResourceHostName.data(), kResourceHostName.size()))
                                             .arg(view->resource_host_id)))) {
        info.block(true);
        return;
    }
    if (url.scheme() == kAssetScheme && url.host() != view->asset_host) {
        info.block(true);
        return;
    }
    const bool main_document = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    bool blocked = false;
    if (!routed_here && view->filter_token != 0 && host_callbacks().filter != nullptr) {
        QByteArray method = info.requestMethod();
        if (method.isEmpty()) method = "GET";
        blocked = host_callbacks().filter(view->filter_token, address_text.c_str(), "",
                                          resource_context_of(info.resourceType()), main_document ? 1 : 0,
                                          method.constData()) != 0;
    }
    // Also when no filter was asked: what goes through now is not blocked.
    if (main_document && view->page) note_main_frame_filtered(view->page->profile(), address_text, blocked);
    if (blocked) {
        info.block(true);
        return;
    }
    if (main_document) note_page_request(*view, url, info.requestMethod());
    const bool navigation = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                            info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
    if (url.scheme() == "https") {
        const QUrl target = engine_url(*view, address);
        if (target.scheme() != url.scheme()) {
            if (target.scheme() == kResourceScheme) {
                routed_.append(target);
                if (navigation) note_resource_navigation(target);
            }
            info.redirect(target);
        }
    } else if (url.scheme() == kResourceScheme && navigation && !routed_here) {
        note_resource_navigation(url);
    }
}

// Speaks the web channel's messages itself: Qt's client library is some
// 14 KB to compile in every document, and its start asks the host to
// describe the whole bridge object, of which only a slot and a signal are
// used. The host answers each call (it insists on an id); there is
// nothing to read in the answers.
QString page_messaging_shim() {
    const QMetaObject& bridge = PageBridge::staticMetaObject;
    return QStringLiteral(R"JS(
;(function(){
  'use strict';
  if (window.chrome && window.chrome.webview) return;
  var listeners = [], calls = 0, transport = window.qt && qt.webChannelTransport;
  var parse = JSON.parse, write = JSON.stringify;
  var send = function (message) { transport.send(write(message)); };
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (message) {
      if (typeof message !== 'string' || !transport) return;
      send({type: 6, id: ++calls, object: 'vuroHost', method: %1, args: [message]});
    },
    addEventListener: function (type, listener) { if (type === 'message') listeners.push(listener); },
    removeEventListener: function (type, listener) {
      var at = listeners.indexOf(listener); if (type === 'message' && at >= 0) listeners.splice(at, 1);
    }
  };
  if (!transport) return;
  transport.onmessage = function (event) {
    var message = typeof event.data === 'string' ? parse(event.data) : event.data;
    if (!message || message.type !== 1 || message.object !== 'vuroHost' || message.signal !== %2) return;
    var data; try { data = parse(message.args[0]); } catch (e) { return; }
    listeners.slice().forEach(function (listener) { listener({ data: data }); });
  };
  send({type: 7, object: 'vuroHost', signal: %2});
  send({type: 4});
})();
)JS")
        .arg(bridge.indexOfMethod("postMessage(QString)"))
        .arg(bridge.indexOfSignal("message(QString)"));
}

}  // namespace vuro::webview::qt
