// The engine objects of one view: the page with its prompts and navigation
// rules, the widget with its link menu, the page bridge over a web channel,
// and the per-page request interceptor that asks the framework's filter and
// routes the resource and asset hosts to the schemes that serve them.
#pragma once

#include <optional>

#include <QObject>
#include <QSet>
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include "vuro/webview/host.h"

namespace vuro::webview::qt {

class HostPage final : public QWebEnginePage {
    Q_OBJECT
public:
    HostPage(QWebEngineProfile* profile, VuroXamlHandle own_handle, QObject* parent);
    VuroXamlHandle own_handle() const { return own_handle_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& default_value,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                            const QStringList& accepted_mime_types) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    VuroXamlHandle own_handle_;
};

class HostView final : public QWebEngineView {
    Q_OBJECT
public:
    HostView(VuroXamlHandle own_handle, QWidget* parent);

    VuroXamlHandle own_handle() const { return own_handle_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void engine_synced();

private:
    void ask_keyboard_menu();
    void hand_keyboard_on();
    void tell_page_whether_shown();

    VuroXamlHandle own_handle_;
    bool on_screen_ = false;          // between a show and a hide event, spontaneous ones too
    std::optional<bool> page_shown_;  // what the page was last told, if anything
};

// The object a page's messaging shim talks to.
class PageBridge final : public QObject {
    Q_OBJECT
public:
    PageBridge(VuroXamlHandle own_handle, QObject* parent) : QObject(parent), own_handle_(own_handle) {}
    void post(const QString& json) { emit message(json); }

public slots:
    void postMessage(const QString& message);

signals:
    void message(const QString& json);

private:
    VuroXamlHandle own_handle_;
};

class RequestInterceptor final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    RequestInterceptor(VuroXamlHandle own_handle, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), own_handle_(own_handle) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    VuroXamlHandle own_handle_;
    QList<QUrl> routed_;  // redirected here after the filter saw their https form
};

// The shim that gives pages the messaging object the bridge script expects.
QString page_messaging_shim();
// The script by which each document tells the host once it was first
// presented on screen.
QString presentation_probe();

}  // namespace vuro::webview::qt
