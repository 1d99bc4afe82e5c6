// Creation, the registry and teardown of the Qt web views; profiles; the
// failure text; content installation.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "host_page.hpp"
#include "host_state.hpp"
#include "url_schemes.hpp"
#include "vuro/base/file.hpp"
#include "vuro/base/text.hpp"
#include "vuro/spec/app_dirs.hpp"
#include "vuro/webview/resource_host.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/qt_widgets.hpp"

namespace vuro::webview::qt {

namespace {

using ViewRegistry = std::map<VuroXamlHandle, std::shared_ptr<WebViewCtx>>;

ViewRegistry& views() {
    static ViewRegistry registry;
    return registry;
}

std::map<std::uintptr_t, std::shared_ptr<WebViewCtx>>& kept_views() {
    static std::map<std::uintptr_t, std::shared_ptr<WebViewCtx>> table;
    return table;
}

std::map<QString, QWebEngineProfile*>& profiles() {
    static std::map<QString, QWebEngineProfile*> table;
    return table;
}

void show_text(QWidget* container, const QString& text) {
    auto* label = container->findChild<QLabel*>("vuro_webview_text", Qt::FindDirectChildrenOnly);
    if (label == nullptr) {
        label = new QLabel(container);
        label->setObjectName("vuro_webview_text");
        label->setMargin(8);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A palette role, not a style sheet, which would bring in Qt's style
        // sheet engine for one grey label.
        label->setForegroundRole(QPalette::Mid);
        container->layout()->addWidget(label);
    }
    label->setText(text);
    label->show();
}

void hide_text(QWidget* container) {
    if (auto* label = container->findChild<QLabel*>("vuro_webview_text", Qt::FindDirectChildrenOnly)) label->hide();
}

// The folder a persistent profile keeps its data in: the view's own folder,
// else the application's data folder; never the shared temporary folder.
std::optional<std::filesystem::path> profile_folder(const QString& profile_id, const QString& user_data_folder) {
    std::filesystem::path base;
    if (!user_data_folder.isEmpty()) {
        base = user_data_folder.toStdString();
        if (!base.is_absolute()) return std::nullopt;
    } else {
        const std::optional<std::filesystem::path> data = spec_local_data_dir();
        if (!data) return std::nullopt;
        base = *data / "webview";
    }
    const std::filesystem::path folder = base / profile_id.toStdString();
    if (!spec_ensure_private_dir(folder)) return std::nullopt;
    ::chmod(folder.c_str(), 0700);
    return folder;
}

void on_engine_ready(WebViewCtx& view);

// Site storage that a clearing could not reach while pages were open goes
// now, before the profile exists; the marker stays until it is gone. The
// cookies were deleted through the engine at once: once the engine has
// written that out, the cookie database holds only cookies set since, and
// stays.
void remove_storage_marked_for_clearing(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder / kClearStorageMarker, error)) return;
    const auto marker = read_file(folder / kClearStorageMarker);
    if (marker && *marker == kClearStorageCookiesWritten) {
        std::vector<std::filesystem::path> doomed;
        for (auto entry = std::filesystem::directory_iterator(folder / "storage", error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
            const std::filesystem::path name = entry->path().filename();
            if (name != "Cookies" && name != "Cookies-journal") doomed.push_back(entry->path());
        }
        if (error == std::errc::no_such_file_or_directory) error.clear();
        for (const std::filesystem::path& path : doomed) {
            if (!error) std::filesystem::remove_all(path, error);
        }
    } else {
        std::filesystem::remove_all(folder / "storage", error);
    }
    if (error) {
        host_log("site storage could not be cleared (" + error.message() + ")");
        return;
    }
    std::filesystem::remove(folder / kClearStorageMarker, error);
}

bool profile_in_use(const QString& profile_id) {
    const auto uses = [&](const auto& entry) { return entry.second->profile_id == profile_id; };
    return std::ranges::any_of(views(), uses) || std::ranges::any_of(kept_views(), uses);
}

void create_engine(VuroXamlHandle own_handle) {
    WebViewCtx* view = find_view(own_handle);
    if (view == nullptr || !view->container || view->engine_requested) return;
    view->engine_requested = true;
    std::string error;
    QWebEngineProfile* profile = profile_for(*view, error);
    if (profile == nullptr) {
        report_failure(own_handle, "environment creation", error);
        return;
    }
    auto* control = new HostView(own_handle, view->container);
    auto* page = new HostPage(profile, own_handle, control);
    control->setPage(page);
    view->container->layout()->addWidget(control);
    // Focus given to the view before its engine was there goes to the page.
    const bool had_focus = view->container->window()->focusWidget() == view->container;
    view->container->setFocusProxy(control);
    if (had_focus) control->setFocus(Qt::OtherFocusReason);
    hide_text(view->container);
    view->control = control;
    view->page = page;
    on_engine_ready(*view);
}

void on_engine_ready(WebViewCtx& view) {
    HostPage* page = view.page;
    if (view.transparent) page->setBackgroundColor(Qt::transparent);
    if (!view.site_base.isEmpty() && view.resource_host_id == 0) view.asset_host = asset_engine_host(view.asset_folder);
    page->setUrlRequestInterceptor(new RequestInterceptor(view.own_handle, page));
    apply_scripts_enabled(view);
    apply_user_agent(view);
    if (view.zoom != 1.0) apply_zoom(view);
    install_content(view);
}

const QString kProbeName = "vuro-presented";

// Where the page's scripts run, the probe runs among them: a world of the
// host's own costs each document a second script context. A page without
// scripts still runs the host's own world.
quint32 probe_world(const WebViewCtx& view) {
    return view.scripts_enabled ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
}

void release_view(const std::shared_ptr<WebViewCtx>& view) {
    drop_unanswered_downloads(view->own_handle);
    if (view->open_prompts > 0) {
        // The page is still inside a prompt call: end its waits and let the
        // last one finish the teardown once the stack has unwound.
        view->torn_down = true;
        if (view->container) view->container->hide();
        abandon_prompts(*view);
        return;
    }
    finish_teardown(*view);
}

// The engine holds the page before on show when a page of the same site
// replaces it, until the new one paints content or a while passes, yet the
// new page's first paint is reported as presented all the same: a picture
// taken then is of the page before. Without the hold the report is true of
// what the view shows. The engine reads its flags once, when it starts;
// features someone else disabled stay disabled.
void keep_engine_from_holding_pages() {
    static const bool set = [] {
        const QByteArray key = "--disable-features=";
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        const qsizetype at = flags.indexOf(key);
        if (at >= 0) {
            flags.insert(at + key.size(), "PaintHolding,");
        } else {
            flags += (flags.isEmpty() ? "" : " ") + key + "PaintHolding";
        }
        return qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }();
    (void)set;
}

// The engine on this desktop keeps a page's content from screen readers
// unless told otherwise, and a reader then finds an unnamed, empty document
// where the page is. The engine reads this once, as it starts; a value
// someone else set stays.
void open_pages_to_screen_readers() {
    static const bool set = qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY") ||
                            qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    (void)set;
}

// The engine sets a variable of the graphics library's as it starts, on the
// user-interface thread with other threads running. Already there, its
// value is replaced in place; a name added instead moves the environment to
// a larger block and frees the old one under any thread reading it.
void name_the_engines_own_variable() {
    static const bool set = qEnvironmentVariableIsSet("force_s3tc_enable") || qputenv("force_s3tc_enable", "true");
    (void)set;
}

// Whether this process still holds one of the cookie databases open.
bool cookie_databases_open(const std::vector<std::filesystem::path>& databases) {
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code unreadable;  // a descriptor closed meanwhile names nothing
        std::filesystem::path target = std::filesystem::read_symlink(entry->path(), unreadable);
        if (unreadable) continue;
        if (target.filename() == "Cookies-journal") target.replace_filename("Cookies");
        if (std::ranges::find(databases, target) != databases.end()) return true;
    }
    return false;
}

// A profile let go of hands its cookie database to the engine's network
// thread, which writes what is still unsaved and closes it. The engine's
// shutdown does not wait for that: under load it stopped that thread first
// and the last cookies set were lost. The deadline only bounds an engine
// that never lets go.
bool wait_for_cookie_databases(const std::vector<std::filesystem::path>& databases) {
    if (databases.empty()) return true;
    QDeadlineTimer deadline(10000);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired() || !cookie_databases_open(databases)) loop.quit();
    });
    poll.start(5);
    if (cookie_databases_open(databases)) loop.exec();
    if (!cookie_databases_open(databases)) return true;
    host_log("the engine did not close its cookie database in time");
    return false;
}

}  // namespace

std::set<std::filesystem::path>& storage_cleared_this_run() {
    static std::set<std::filesystem::path> folders;
    return folders;
}

WebViewCtx* find_view(VuroXamlHandle handle) {
    auto found = views().find(handle);
    return found == views().end() ? nullptr : found->second.get();
}

std::shared_ptr<WebViewCtx> share_view(VuroXamlHandle handle) {
    auto found = views().find(handle);
    return found == views().end() ? nullptr : found->second;
}

WebViewCtx* find_view_of_page(const void* page) {
    if (page == nullptr) return nullptr;
    for (auto& [handle, view] : views()) {
        if (view->page.data() == page) return view.get();
    }
    return nullptr;
}

std::vector<HostPage*> pages_of(const QWebEngineProfile* profile) {
    std::vector<HostPage*> pages;
    for (auto& [handle, view] : views()) {
        HostPage* page = view->page;
        if (page != nullptr && page->profile() == profile && std::ranges::find(pages, page) == pages.end())
            pages.push_back(page);
    }
    return pages;
}

void on_ui(VuroXamlHandle own_handle, void (*task)(VuroXamlHandle own_handle)) {
    QTimer::singleShot(0, QCoreApplication::instance(), [own_handle, task] {
        if (find_view(own_handle) != nullptr) task(own_handle);
    });
}

HostCallbacks& host_callbacks() {
    static HostCallbacks callbacks;
    return callbacks;
}

void host_log(const std::string& message) {
    std::fprintf(stderr, "vuro-piece-webview: %s\n", message.c_str());
    std::fflush(stderr);
}

QString from_utf8(const char* text) {
    if (text == nullptr) return {};
    return QString::fromStdString(utf8_lossy(text));
}

std::string to_utf8(const QString& text) { return text.toStdString(); }

QString framework_url(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme == kResourceScheme || scheme == kAssetScheme) {
        QUrl https(url);
        https.setScheme("https");
        if (scheme == kAssetScheme) https.setHost(kAssetHostName);
        return https.toString(QUrl::FullyEncoded);
    }
    return url.toString(QUrl::FullyEncoded);
}

QUrl engine_url(const WebViewCtx& view, const QString& text) {
    QUrl url(text);
    if (url.scheme() != "https") return url;
    if (url.host() == QString::fromUtf8(kResourceHostName.data(), kResourceHostName.size())) {
        url.setScheme(kResourceScheme);
    } else if (url.host() == kAssetHostName && !view.asset_host.isEmpty()) {
        // A view without a staged site maps no folder: the address stays
        // under https, where no network answers it.
        url.setScheme(kAssetScheme);
        url.setHost(view.asset_host);
    }
    return url;
}

void report_failure(VuroXamlHandle own_handle, const std::string& stage, const std::string& detail) {
    WebViewCtx* view = find_view(own_handle);
    if (view == nullptr) return;
    view->error_text = "web engine " + stage + " failed (" + detail + ")";
    host_log(view->error_text);
    if (view->container) show_text(view->container, QString::fromStdString(view->error_text));
}

QWebEngineProfile* profile_for(const WebViewCtx& view, std::string& error) {
    auto found = profiles().find(view.profile_id);
    if (found != profiles().end()) return found->second;
    // Where the process did not prepare its environment before its threads.
    keep_engine_from_holding_pages();
    open_pages_to_screen_readers();
    QWebEngineProfile* profile = nullptr;
    if (view.private_mode) {
        profile = new QWebEngineProfile(QCoreApplication::instance());  // off the record: nothing on disk
    } else {
        const std::optional<std::filesystem::path> folder = profile_folder(view.profile_id, view.user_data_folder);
        if (!folder) {
            error = "no private data folder for the profile";
            return nullptr;
        }
        remove_storage_marked_for_clearing(*folder);
        profile = new QWebEngineProfile(view.profile_id, QCoreApplication::instance());
        profile->setPersistentStoragePath(QString::fromStdString((*folder / "storage").string()));
        profile->setCachePath(QString::fromStdString((*folder / "cache").string()));
    }
    // The browser fetches and keeps a page's icon itself; the engine's own
    // fetch would ask each site a second time for an icon nothing shows.
    profile->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    install_scheme_handlers(profile);
    watch_downloads(profile);
    watch_cookies(profile);
    profiles().emplace(view.profile_id, profile);
    return profile;
}

void release_if_unused(QWebEngineProfile* profile) {
    if (profile == nullptr || !profile->isOffTheRecord() || has_running_downloads(profile)) return;
    const auto found = std::ranges::find_if(profiles(), [&](const auto& entry) { return entry.second == profile; });
    if (found == profiles().end() || profile_in_use(found->first)) return;
    profiles().erase(found);
    // Deleted after the pages that were let go before it.
    profile->deleteLater();
}

// A profile must outlive its pages: one still being deleted lets it go once gone.
void release_after(const QPointer<HostPage>& page, const QPointer<QWebEngineProfile>& profile) {
    if (!page) {
        release_if_unused(profile);
        return;
    }
    QObject::connect(page, &QObject::destroyed, QCoreApplication::instance(), [profile] {
        QTimer::singleShot(0, QCoreApplication::instance(), [profile] { release_if_unused(profile); });
    });
}

void finish_teardown(WebViewCtx& view) {
    for (auto entry = views().begin(); entry != views().end();) {
        entry = entry->second.get() == &view ? views().erase(entry) : std::next(entry);
    }
    const QPointer<HostPage> page = view.page;
    QWebEngineProfile* profile = page ? page->profile() : nullptr;
    VuroXamlHandle own = std::exchange(view.own_handle, nullptr);
    view.page = nullptr;
    view.control = nullptr;
    view.container = nullptr;
    if (own == nullptr) return;
    if (view.torn_down) {
        // Called as the last prompt call returns, still inside the page: the
        // widgets go on the next turn, once the engine's stack has unwound.
        QTimer::singleShot(0, QCoreApplication::instance(), [own, page, profile = QPointer(profile)] {
            vuro_xaml_destroy(own);
            release_after(page, profile);
        });
    } else {
        vuro_xaml_destroy(own);
        release_after(page, profile);
    }
}

void apply_scripts_enabled(WebViewCtx& view) {
    HostPage* page = view.page;
    if (page == nullptr) return;
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, view.scripts_enabled);
    QWebEngineScriptCollection& scripts = page->scripts();
    for (QWebEngineScript probe : scripts.find(kProbeName)) {
        if (probe.worldId() == probe_world(view)) continue;
        scripts.remove(probe);
        probe.setWorldId(probe_world(view));
        scripts.insert(probe);
    }
}

void install_content(WebViewCtx& view) {
    HostPage* page = view.page;
    if (page == nullptr) return;
    if (view.content_installed) {
        if (!view.initial_url.isEmpty()) page->load(engine_url(view, view.initial_url));
        return;
    }
    view.content_installed = true;

    auto* bridge = new PageBridge(view.own_handle, page);
    auto* channel = new QWebChannel(page);
    channel->registerObject("vuroHost", bridge);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);

    auto add_script = [&](const QString& name, const QString& source, bool sub_frames,
                          quint32 world = QWebEngineScript::MainWorld) {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(sub_frames);
        page->scripts().insert(script);
    };
    add_script("vuro-messaging", page_messaging_shim(), false);
    add_script(kProbeName, presentation_probe(), false, probe_world(view));
    int n = 0;
    for (const QString& source : view.page_scripts) add_script(QString("vuro-page-%1").arg(++n), source, true);
    if (!view.initial_url.isEmpty()) page->load(engine_url(view, view.initial_url));
}

}  // namespace vuro::webview::qt

using namespace vuro::webview::qt;

// QtCore's, run by the application object's destructor; the engine's
// shutdown is one of them.
void qt_call_post_routines();

extern "C" {

void vuro_webview_prepare_environment(void) {
    keep_engine_from_holding_pages();
    open_pages_to_screen_readers();
    name_the_engines_own_variable();
}

VuroXamlHandle vuro_webview_xaml_new(const char* initial_url, VuroCtx ctx, VuroWebUrlCallback on_url,
                                     const char* staged_site_folder, const char* staged_site_entry,
                                     const char* asset_folder, VuroWebUrlCallback on_link, uint8_t transparent,
                                     uintptr_t keep_key, const char* profile_name, const char* user_data_folder,
                                     uint8_t private_mode, uint64_t resource_host_id, const char* resource_base_url) {
    if (keep_key != 0) {
        if (auto kept = kept_views().find(keep_key); kept != kept_views().end() && kept->second->container) {
            std::shared_ptr<WebViewCtx> view = kept->second;
            // Taking over a view that is still attached detaches it from its
            // first node: that node's handle no longer reaches it.
            for (auto entry = views().begin(); entry != views().end();) {
                const bool other_handle = entry->second == view && entry->first != view->own_handle;
                entry = other_handle ? views().erase(entry) : std::next(entry);
            }
            view->context = ctx;
            view->url_callback = on_url;
            view->link_callback = on_link;
            view->state_text.clear();
            VuroXamlHandle handle = vuro_xaml_wrap_widget(view->container);
            views().emplace(handle, view);
            return handle;
        }
    }

    auto view = std::make_shared<WebViewCtx>();
    view->initial_url = from_utf8(initial_url);
    const QString site = from_utf8(staged_site_folder);
    if (!site.isEmpty()) {
        view->site_base = QString("https://%1/%2/").arg(kAssetHostName, site);
        const QString entry = from_utf8(staged_site_entry);
        view->initial_url = view->site_base + (entry.isEmpty() ? QString("index.html") : entry);
        view->asset_folder = from_utf8(asset_folder);
    }
    const QString resource_base = from_utf8(resource_base_url);
    view->resource_host_id = resource_host_id;
    if (resource_host_id != 0 && !resource_base.isEmpty()) view->site_base = resource_base;

    auto* container = new QWidget();
    container->setFocusPolicy(Qt::StrongFocus);  // the page takes the keys, as a control does
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    // Blank until the engine is there: a label of the address, hidden again
    // in the same turn, cost a word-wrapped layout before the first page was
    // asked for.
    view->container = container;
    view->context = ctx;
    view->url_callback = on_url;
    view->link_callback = on_link;
    view->transparent = transparent != 0;
    view->keep_key = keep_key;
    view->profile_id = from_utf8(profile_name);
    view->user_data_folder = from_utf8(user_data_folder);
    view->private_mode = private_mode != 0;

    view->own_handle = vuro_xaml_wrap_widget(container);
    views().emplace(view->own_handle, view);
    if (keep_key != 0) kept_views().insert_or_assign(keep_key, view);
    on_ui(view->own_handle, &create_engine);

    VuroXamlHandle handle = vuro_xaml_wrap_widget(container);
    views().emplace(handle, view);
    return handle;
}

void vuro_webview_xaml_start(VuroXamlHandle handle) {
    if (WebViewCtx* view = find_view(handle)) create_engine(view->own_handle);
}

void vuro_webview_xaml_destroy(VuroXamlHandle handle) {
    std::shared_ptr<WebViewCtx> view = share_view(handle);
    if (!view) return;
    views().erase(handle);
    if (view->keep_key != 0 && kept_views().contains(view->keep_key)) {
        view->context = 0;
        view->url_callback = nullptr;
        view->link_callback = nullptr;
        return;
    }
    release_view(view);
}

// A profile not made in this run is held open by no engine: its cache goes
// now, and its site storage, cookies with it, before the profile is made.
int32_t vuro_webview_clear_profile(const char* profile_id, const char* user_data_folder) {
    const QString id = from_utf8(profile_id);
    if (const auto made = profiles().find(id); made != profiles().end()) {
        clear_profile_data(made->second);
        return 1;
    }
    const std::optional<std::filesystem::path> folder = profile_folder(id, from_utf8(user_data_folder));
    if (!folder || !vuro::write_file_atomic(*folder / kClearStorageMarker, "")) {
        host_log("site storage could not be marked for clearing");
        return 0;
    }
    std::error_code error;
    std::filesystem::remove_all(*folder / "cache", error);
    if (error) host_log("the cache could not be cleared (" + error.message() + ")");
    return error ? 0 : 1;
}

// The engine writes a profile's cookies out now and then (every 30 s), and
// the rest when it shuts down, which Qt runs as the application object
// ends. The process ends without that, so the engine shuts down here, once
// no page or profile is left to hold it.
void vuro_webview_end_profiles(void) {
    std::vector<QPointer<HostPage>> pages;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* control = qobject_cast<HostView*>(widget)) {
            for (HostPage* page : control->findChildren<HostPage*>()) pages.emplace_back(page);
        }
    }
    for (const QPointer<HostPage>& page : pages) delete page.data();
    std::vector<std::filesystem::path> cookie_databases;
    for (auto& [id, profile] : profiles()) {
        if (!profile->isOffTheRecord()) {
            std::error_code error;
            const std::filesystem::path storage(profile->persistentStoragePath().toStdString());
            cookie_databases.push_back(std::filesystem::weakly_canonical(storage / "Cookies", error));
        }
        delete profile;
    }
    profiles().clear();
    const bool cookies_written = wait_for_cookie_databases(cookie_databases);
    qt_call_post_routines();
    // Cookies a clearing deleted may still be on disk if the engine kept its
    // database: the marker then leaves the whole storage to go next start.
    if (!cookies_written) return;
    for (const std::filesystem::path& folder : storage_cleared_this_run()) {
        std::error_code error;  // a folder gone or unreadable keeps its marker as it is
        if (std::filesystem::exists(folder / kClearStorageMarker, error))
            (void)vuro::write_file_atomic(folder / kClearStorageMarker, kClearStorageCookiesWritten);
    }
}

}  // extern "C"
