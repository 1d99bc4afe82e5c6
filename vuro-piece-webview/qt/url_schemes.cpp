#include "url_schemes.hpp"

#include <map>
#include <memory>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "host_state.hpp"
#include "vuro/base/hash.hpp"
#include "vuro/webview/resource_interception.hpp"

namespace vuro::webview::qt {

namespace {

// The folder each asset engine host serves.
std::map<QString, QString>& asset_folders() {
    static std::map<QString, QString> folders;
    return folders;
}

// Resource-scheme addresses a page is navigating to, oldest first. A few
// only: an entry whose request never came is pushed out by later ones.
QList<QUrl>& resource_navigations() {
    static QList<QUrl> pending;
    return pending;
}
constexpr qsizetype kNavigationsKept = 32;

QWebEngineUrlRequestJob::Error job_error_for(std::uint16_t status) {
    switch (status) {
        case 403: return QWebEngineUrlRequestJob::RequestDenied;
        case 404:
        case 410: return QWebEngineUrlRequestJob::UrlNotFound;
        default: return QWebEngineUrlRequestJob::RequestFailed;
    }
}

// The Content-Type line that always ends the header text.
QByteArray content_type_of(std::string_view header_text) {
    constexpr std::string_view kName = "Content-Type: ";
    const std::size_t at = header_text.rfind(kName);
    if (at == std::string_view::npos) return "application/octet-stream";
    std::string_view value = header_text.substr(at + kName.size());
    value = value.substr(0, value.find("\r\n"));
    return QByteArray(value.data(), static_cast<qsizetype>(value.size()));
}

// One request of the engine held open while the worker resolves it. The job
// lives on the user-interface thread; the worker only posts back to it.
class JobResource final : public InterceptedResource {
public:
    JobResource(QWebEngineUrlRequestJob* job, bool navigation) : job_(job), navigation_(navigation) {}

    bool post(OnceFn<void()> task) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return false;
        auto shared = std::make_shared<OnceFn<void()>>(std::move(task));
        return QMetaObject::invokeMethod(
            app, [shared] { (*shared)(); }, Qt::QueuedConnection);
    }

    void respond(std::uint16_t status, std::string_view, std::string_view header_text,
                 std::span<const std::uint8_t> body) override {
        if (!job_) return;
        // The engine's job interface carries no status line and no header but
        // the content type. A navigation answered with a page of its own
        // shows that page; any other refusal fails with the nearest engine
        // error, so a script sees a failure rather than a success.
        if (status >= 400 && !(navigation_ && !body.empty())) {
            job_->fail(job_error_for(status));
            return;
        }
        auto* buffer = new QBuffer(job_);
        buffer->setData(reinterpret_cast<const char*>(body.data()), static_cast<qsizetype>(body.size()));
        job_->reply(content_type_of(header_text), buffer);
    }

    void fail() override {
        QPointer<QWebEngineUrlRequestJob> job = job_;
        QMetaObject::invokeMethod(
            job.data(),
            [job] {
                if (job) job->fail(QWebEngineUrlRequestJob::RequestFailed);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<QWebEngineUrlRequestJob> job_;
    bool navigation_;
};

// The id of the registration a resource address names: its first segment.
std::uint64_t resource_id_of(const QUrl& url) {
    const QString first = url.path().section('/', 1, 1);
    bool ok = false;
    const std::uint64_t id = first.toULongLong(&ok);
    return ok ? id : 0;
}

class ResourceSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const std::string url = to_utf8(framework_url(job->requestUrl()));
        const std::string method = job->requestMethod().toStdString();
        // The interceptor asked the filter already, in the request's https form.
        ResourceRequestInfo info;
        info.resource_host_id = resource_id_of(job->requestUrl());
        info.url = url;
        info.method = method;
        const bool navigation = resource_navigations().removeOne(job->requestUrl());
        intercept_resource_request(info, std::make_unique<JobResource>(job, navigation));
    }
};

class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const auto folder = asset_folders().find(job->requestUrl().host());
        if (folder == asset_folders().end()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QString& root = folder->second;
        const QString path = job->requestUrl().path(QUrl::FullyDecoded);
        // Confined to the asset folder: no "..", NUL, backslash or encoded separator.
        if (path.contains(QChar(0)) || path.contains('\\') || path.split('/').contains("..")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        QFileInfo file(QDir(root).filePath(path.mid(1)));
        if (file.isDir()) file = QFileInfo(QDir(file.filePath()).filePath("index.html"));
        const QString canonical = file.canonicalFilePath();
        const QString canonical_root = QFileInfo(root).canonicalFilePath();
        if (canonical.isEmpty() || canonical_root.isEmpty() || !canonical.startsWith(canonical_root + "/")) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* content = new QFile(canonical, job);
        if (!content->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(QMimeDatabase().mimeTypeForFile(canonical).name().toUtf8(), content);
    }
};

}  // namespace

void install_scheme_handlers(QWebEngineProfile* profile) {
    if (profile->urlSchemeHandler(kResourceScheme) == nullptr) {
        profile->installUrlSchemeHandler(kResourceScheme, new ResourceSchemeHandler(profile));
    }
    if (profile->urlSchemeHandler(kAssetScheme) == nullptr) {
        profile->installUrlSchemeHandler(kAssetScheme, new AssetSchemeHandler(profile));
    }
}

QString asset_engine_host(const QString& folder) {
    const QString root = folder.isEmpty() ? QCoreApplication::applicationDirPath() + "/assets" : folder;
    const std::uint64_t label = fnv1a64(root.toStdString());
    const QString host = QString("f%1.%2").arg(label, 16, 16, QChar('0')).arg(kAssetHostName);
    asset_folders().insert_or_assign(host, root);
    return host;
}

bool is_asset_engine_host(const QString& host) {
    return host == kAssetHostName || host.endsWith(QString(".") + kAssetHostName);
}

void note_resource_navigation(const QUrl& url) {
    QList<QUrl>& pending = resource_navigations();
    pending.append(url);
    if (pending.size() > kNavigationsKept) pending.removeFirst();
}

}  // namespace vuro::webview::qt

extern "C" void vuro_webview_register_url_schemes(void) {
    static bool registered = false;
    if (registered) return;
    if (QCoreApplication::instance() != nullptr) {
        vuro::webview::qt::host_log("URL schemes must be registered before the application starts");
        return;
    }
    registered = true;
    for (const char* name : {vuro::webview::qt::kResourceScheme, vuro::webview::qt::kAssetScheme}) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}
