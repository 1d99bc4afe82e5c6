#include "url_schemes.hpp"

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
#include "vuro/webview/resource_interception.hpp"

namespace vuro::webview::qt {

namespace {

QString& asset_folder() {
    static QString folder;
    return folder;
}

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
    explicit JobResource(QWebEngineUrlRequestJob* job) : job_(job) {}

    bool post(OnceFn<void()> task) override {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return false;
        auto shared = std::make_shared<OnceFn<void()>>(std::move(task));
        return QMetaObject::invokeMethod(app, [shared] { (*shared)(); }, Qt::QueuedConnection);
    }

    void respond(std::uint16_t status, std::string_view, std::string_view header_text,
                 std::span<const std::uint8_t> body) override {
        if (!job_) return;
        // The engine's job interface carries no status line: a refusal fails
        // the request with the nearest engine error, anything else is served.
        if (status >= 400) {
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
            job.data(), [job] { if (job) job->fail(QWebEngineUrlRequestJob::RequestFailed); }, Qt::QueuedConnection);
    }

private:
    QPointer<QWebEngineUrlRequestJob> job_;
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
        intercept_resource_request(info, std::make_unique<JobResource>(job));
    }
};

class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString root = asset_folder().isEmpty() ? QCoreApplication::applicationDirPath() + "/assets"
                                                      : asset_folder();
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

void set_asset_folder(const QString& folder) { asset_folder() = folder; }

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
