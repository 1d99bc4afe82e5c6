// Page-data operations: the navigation state, a snapshot, cookies by URL,
// setting a cookie, and clearing the profile's browsing data. The engine's
// cookie store can only be written and watched, so each profile keeps a
// mirror of its cookies for reads by URL.
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "cookie_mirror.hpp"
#include "host_page.hpp"
#include "host_state.hpp"
#include "vuro/base/file.hpp"
#include "vuro/xaml/qt_png.hpp"

namespace vuro::webview::qt {

namespace {

constexpr char kPageDataSeparator = '\x1f';

std::map<const QWebEngineProfile*, CookieMirror>& cookie_mirrors() {
    static std::map<const QWebEngineProfile*, CookieMirror> mirrors;
    return mirrors;
}

std::string value_reply(const std::string& json) {
    std::string reply("1");
    reply.push_back(kPageDataSeparator);
    reply.append(json);
    return reply;
}
std::string page_data_error(const char* name, const char* message) {
    return std::string("0") + kPageDataSeparator + name + kPageDataSeparator + message;
}

bool domain_matches(const QString& host, QString domain) {
    if (domain.startsWith('.')) domain = domain.mid(1);
    return host.compare(domain, Qt::CaseInsensitive) == 0 || host.endsWith("." + domain, Qt::CaseInsensitive);
}

bool path_matches(const QString& request_path, const QString& cookie_path) {
    if (cookie_path.isEmpty() || cookie_path == "/") return true;
    return request_path == cookie_path ||
           request_path.startsWith(cookie_path.endsWith('/') ? cookie_path : cookie_path + "/");
}

std::string cookies_for(const QWebEngineProfile* profile, const QUrl& url) {
    QString joined;
    const QString path = url.path().isEmpty() ? QString("/") : url.path();
    cookie_mirrors()[profile].for_each([&](const QNetworkCookie& cookie) {
        if (!domain_matches(url.host(), cookie.domain()) || !path_matches(path, cookie.path())) return;
        if (cookie.isSecure() && url.scheme() != "https") return;
        if (!joined.isEmpty()) joined += "; ";
        joined += QString::fromUtf8(cookie.name()) + "=" + QString::fromUtf8(cookie.value());
    });
    return QJsonDocument(QJsonArray{joined}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}

// Seconds since 1970 of an Expires value, when it reads. The date and the
// time are read apart and joined in UTC: read whole, they are taken as local
// time, and a moment the local clock skips at a daylight-saving change did
// not read at all, leaving the cookie without its expiry.
std::optional<std::int64_t> parse_expires(const QString& value) {
    constexpr qsizetype kTimeAndZone = 13;  // " HH:mm:ss GMT"
    if (value.size() <= kTimeAndZone) return std::nullopt;
    const QDate date = QLocale::c().toDate(value.chopped(kTimeAndZone), "ddd, dd MMM yyyy");
    const QTime time = QLocale::c().toTime(value.right(kTimeAndZone), " HH:mm:ss 'GMT'");
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

// The set-cookie answer; std::nullopt for a request that does not read.
std::optional<std::string> set_cookie(QWebEngineProfile* profile, const QJsonObject& request) {
    if (!request.value("url").isString() || !request.value("cookie").isString()) return std::nullopt;
    const QUrl url(request.value("url").toString());
    if (!url.isValid()) return std::nullopt;
    const QStringList parts = request.value("cookie").toString().split(';');
    const qsizetype equals = parts.first().indexOf('=');
    if (parts.first().isEmpty() || equals < 0) return page_data_error("StorageError", "invalid cookie");
    QNetworkCookie cookie(parts.first().left(equals).toUtf8(), parts.first().mid(equals + 1).toUtf8());
    QString domain = url.host();
    const QString url_path = url.path();
    const qsizetype last_slash = url_path.lastIndexOf('/');
    QString path = last_slash > 0 ? url_path.left(last_slash) : QString();
    std::optional<std::int64_t> expiry;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString part = parts[i];
        while (part.startsWith(' ')) part.remove(0, 1);
        const qsizetype at = part.indexOf('=');
        const QString name = (at < 0 ? part : part.left(at)).toLower();
        const QString value = at < 0 ? QString() : part.mid(at + 1);
        if (name == "domain") {
            domain = value;
        } else if (name == "path") {
            path = value;
        } else if (name == "secure") {
            cookie.setSecure(true);
        } else if (name == "httponly") {
            cookie.setHttpOnly(true);
        } else if (name == "max-age") {
            const std::string number = value.toStdString();
            char* end = nullptr;
            const double seconds = std::strtod(number.c_str(), &end);
            // NaN or an infinite age gives no expiry at all: refused.
            if (end == number.c_str() || !std::isfinite(seconds)) return std::nullopt;
            const double sum = static_cast<double>(std::time(nullptr)) + seconds;
            if (sum > 9.2e18) return std::nullopt;
            expiry = sum <= 0 ? 0 : static_cast<std::int64_t>(sum);
        } else if (name == "expires" && !expiry) {
            expiry = parse_expires(value);
        }
    }
    cookie.setDomain(domain);
    cookie.setPath(path);
    if (expiry) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(*expiry, Qt::UTC));
    QUrl origin = url;
    origin.setPath("/");
    profile->cookieStore()->setCookie(cookie, origin);
    return value_reply("true");
}

}  // namespace

QImage view_capture(WebViewCtx& view) {
    QWebEngineView* control = view.control;
    if (control == nullptr || !control->isVisible() || control->width() <= 0 || control->height() <= 0) return {};
    view.capturing = true;
    QImage image = control->grab().toImage();
    view.capturing = false;
    return image;
}

namespace {

std::string snapshot(WebViewCtx& view, const QJsonObject& request) {
    QWebEngineView* control = view.control;
    if (control == nullptr || !control->isVisible() || control->width() <= 0 || control->height() <= 0) {
        return page_data_error("SnapshotError", "view not on screen");
    }
    // A page that reported its first paint has handed its frame over, and
    // the capture syncs the view, taking that frame in: the page is pictured
    // as itself before the view's own next sync. A tab left at once is laid
    // out to nothing by then and gives no picture until it is shown again.
    if (!view.drawn && !view.presented) return page_data_error("SnapshotError", "page not drawn yet");
    QImage image = view_capture(view);
    if (image.isNull() || image.width() == 0) return page_data_error("SnapshotError", "capture failed");
    const double requested = request.value("width").toDouble(0);
    const int width = std::isfinite(requested) && std::abs(requested) < 2147483648.0 ? static_cast<int>(requested) : 0;
    if (width > 0 && width < image.width()) {
        const int height = std::max<qint64>(1, static_cast<qint64>(width) * image.height() / image.width());
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QByteArray png = vuro::xaml::qt::encode_png(image);
    if (png.isEmpty()) return page_data_error("SnapshotError", "capture failed");
    std::string quoted(1, '"');
    quoted.append(png.toBase64().constData());
    quoted.push_back('"');
    return value_reply(quoted);
}

std::string navigation(WebViewCtx& view) {
    const QJsonObject state{{"url", framework_url(view.page->url())},
                            {"title", view.page->title()},
                            {"can_go_back", history_step_target(view, -1) >= 0},
                            {"can_go_forward", history_step_target(view, 1) >= 0},
                            {"loading", view.loading}};
    return value_reply(QJsonDocument(state).toJson(QJsonDocument::Compact).toStdString());
}

// Clears the storage of the document's own origin; the page keeps running.
constexpr char kClearOriginStorage[] = R"JS((()=>{
  try { localStorage.clear(); } catch (e) {}
  try { sessionStorage.clear(); } catch (e) {}
  try { indexedDB.databases().then(list => list.forEach(db => indexedDB.deleteDatabase(db.name))).catch(() => {}); } catch (e) {}
  try { caches.keys().then(keys => keys.forEach(key => caches.delete(key))).catch(() => {}); } catch (e) {}
  try { navigator.serviceWorker.getRegistrations().then(list => list.forEach(r => r.unregister())).catch(() => {}); } catch (e) {}
})())JS";

// Until the profile is next made some site storage may remain, and the
// answer says so.
std::string clear(QWebEngineProfile* profile) {
    clear_profile_data(profile);
    return page_data_error("StorageError", "clear failed");
}

}  // namespace

// The engine offers calls for cookies, the HTTP cache and visited links
// only. Site storage (local and session storage, IndexedDB, cache storage,
// service workers) is cleared at once for the origins open in the profile's
// pages; the rest of it is only reachable through the storage folder, which
// the engine holds open, so it goes when the profile is next made.
void clear_profile_data(QWebEngineProfile* profile) {
    profile->cookieStore()->deleteAllCookies();
    profile->clearHttpCache();
    profile->clearAllVisitedLinks();
    for (HostPage* page : pages_of(profile)) page->runJavaScript(kClearOriginStorage, QWebEngineScript::MainWorld);
    if (profile->isOffTheRecord()) {
        host_log("site storage of origins not open now goes with the private profile");
    } else {
        const std::filesystem::path storage(profile->persistentStoragePath().toStdString());
        if (!write_file_atomic(storage.parent_path() / kClearStorageMarker, "")) {
            host_log("site storage could not be marked for clearing");
        } else {
            storage_cleared_this_run().insert(storage.parent_path());
            host_log("site storage of origins not open now is cleared at the next start");
        }
    }
}

void watch_cookies(QWebEngineProfile* profile) {
    QWebEngineCookieStore* store = profile->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, profile,
                     [profile](const QNetworkCookie& cookie) { cookie_mirrors()[profile].set(cookie); });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, profile,
                     [profile](const QNetworkCookie& cookie) { cookie_mirrors()[profile].remove(cookie); });
    QObject::connect(profile, &QObject::destroyed, [profile] { cookie_mirrors().erase(profile); });
    store->loadAllCookies();
}

void run_page_data(WebViewCtx& view, std::uint64_t request_id, std::string_view text) {
    const VuroWebEvalCallback callback = host_callbacks().eval;
    if (callback == nullptr) return;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    const QJsonObject request = document.object();
    std::string answer = page_data_error("StorageError", "invalid request");
    if (document.isObject() && request.value("operation").isString()) {
        const QString operation = request.value("operation").toString();
        QWebEngineProfile* profile = view.page->profile();
        if (operation == "navigation") {
            answer = navigation(view);
        } else if (operation == "snapshot") {
            answer = snapshot(view, request);
        } else if (operation == "cookies") {
            if (request.value("url").isString())
                answer = value_reply(cookies_for(profile, QUrl(request.value("url").toString())));
        } else if (operation == "clear") {
            answer = clear(profile);
        } else if (operation == "set-cookie") {
            if (std::optional<std::string> done = set_cookie(profile, request)) answer = *done;
        } else {
            answer = page_data_error("StorageError", "unknown operation");
        }
    }
    callback(view.context, request_id, answer.c_str());
}

}  // namespace vuro::webview::qt
