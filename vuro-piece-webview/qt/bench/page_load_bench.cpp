// Page-load time of a small local page: through the resource host of a web
// view, and in a bare QWebEngineView loading the same page from a file, in
// the same run, so the host's own cost shows as the difference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWebEngineView>

#include "vuro/webview/host.h"
#include "vuro/webview/resource_host.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/qt_widgets.hpp"

#include "../cookie_mirror.hpp"

namespace {

using namespace vuro::webview;

// Both page benchmarks serve these same bytes, so their times differ by the route to the page and
// not by its content.
const std::string kPage =
    "<!doctype html><html><head><title>Bench</title><style>body{font:14px sans-serif}</style></head>"
    "<body><h1>Bench</h1><p>A small local page.</p><ul><li>one</li><li>two</li><li>three</li></ul></body></html>";

// on_url uses neither of its arguments, so its count lives at namespace scope, where the benchmark
// can watch it rise.
int loads = 0;
void on_url(VuroCtx, const char*) { ++loads; }

// Runs the event loop until done() holds, or gives up with false after 10 seconds. done() is asked
// before the deadline, so a condition that already holds returns true without handling an event.
bool wait_for(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    // WaitForMoreEvents sleeps until something arrives; this 50 ms tick wakes it, so the deadline
    // is still checked when the view stays silent.
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_ResourceHostPageLoad(benchmark::State& state) {
    // The handle must stay in scope while the view loads, since a dropped registration answers
    // 410. The handler may run on several worker threads at once; it only reads the constant page
    // and builds its own response.
    ResourceRegistration host = register_resource_handler([](ResourceRequest) {
        ResourceResponse response;
        response.content_type = "text/html";
        response.body = std::make_shared<const std::string>(kPage);
        return response;
    });
    const std::string url = host.base_url() + "index.html";
    VuroXamlHandle view = vuro_webview_xaml_new(url.c_str(), 1, &on_url, "", "", "", nullptr, 0, 0, "vuro-bench", "", 1,
                                                host.id(), host.base_url().c_str());
    vuro_xaml_handle_widget(view)->resize(800, 600);
    vuro_xaml_handle_widget(view)->show();
    if (!wait_for([] { return loads > 0; })) state.SkipWithError("the first load never finished");
    for (auto _ : state) {
        // The count is taken before the reload, so only a later on_url call ends the wait: with 3
        // before, it ends at 4.
        const int before = loads;
        vuro_webview_xaml_reload(view);
        if (!wait_for([&] { return loads > before; })) state.SkipWithError("a load never finished");
    }
    vuro_webview_xaml_destroy(view);
    vuro_xaml_destroy(view);
}
// Much of a load runs on other threads and in the engine's processes, so wall-clock time is
// measured instead of this thread's CPU time.
BENCHMARK(BM_ResourceHostPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareViewPageLoad(benchmark::State& state) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, and it must
    // outlive the folder pointer into it.
    char folder_template[] = "/tmp/vuro-bench-XXXXXX";
    const char* folder = ::mkdtemp(folder_template);
    const std::filesystem::path file = std::filesystem::path(folder) / "index.html";
    // The temporary stream closes at the end of the statement, so the page is fully written before
    // the view loads it.
    std::ofstream(file) << kPage;
    QWebEngineView view;
    view.resize(800, 600);
    view.show();
    int finished = 0;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { ++finished; });
    view.load(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    if (!wait_for([&] { return finished > 0; })) state.SkipWithError("the first load never finished");
    for (auto _ : state) {
        const int before = finished;
        view.reload();
        if (!wait_for([&] { return finished > before; })) state.SkipWithError("a load never finished");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BareViewPageLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// A profile opening with N stored cookies: the store reports them one by one.
void BM_CookieMirrorOpen(benchmark::State& state) {
    QList<QNetworkCookie> stored;
    // Seven names per site keep every identifier distinct: n = 15 gives session_1 on
    // site2.example. No set() in the first pass over a mirror replaces a cookie, so it ends up
    // holding N.
    for (std::int64_t n = 0; n < state.range(0); ++n) {
        QNetworkCookie cookie(QByteArray("session_") + QByteArray::number(n % 7), "value");
        cookie.setDomain(QString("site%1.example").arg(n / 7));
        cookie.setPath("/");
        stored.append(cookie);
    }
    for (auto _ : state) {
        // A fresh mirror per iteration makes every set() an insertion; its destruction is timed
        // too.
        vuro::webview::qt::CookieMirror mirror;
        for (const QNetworkCookie& cookie : stored) mirror.set(cookie);
        benchmark::DoNotOptimize(mirror.size());
    }
    state.SetComplexityN(state.range(0));
}
// Runs with 1024, 4096 and 16384 cookies, from which Complexity() fits a growth curve.
BENCHMARK(BM_CookieMirrorOpen)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    vuro_webview_prepare_environment();
    // Qt WebEngine needs custom schemes registered before the application object exists.
    vuro_webview_register_url_schemes();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // No event loop runs after the benchmarks, so pending deleteLater() calls are carried out
    // here, while the application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
