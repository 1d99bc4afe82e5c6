#include "host_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QGuiApplication>
#include <QQuickWidget>
#include <QThreadPool>

#include "accessibility.hpp"
#include "app_runtime.hpp"
#include "canvas_widget.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/post_queue.hpp"
#include "common/theme_state.hpp"
#include "dispatcher.hpp"
#include "focus_news.hpp"
#include "text.hpp"
#include "theme.hpp"
#include "top_level.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml::qt {

namespace {

HostWindow* g_main_window = nullptr;

constexpr int first_layout_wait_ms = 4000;

QWidget* widget_or_null(const std::shared_ptr<ElementRef>& ref) { return ref ? ref->widget() : nullptr; }

// The main window: close requests, activation and size go to the main window's callbacks.
class HostWidget final : public TopLevelWidget {
protected:
    void on_close_request() override {
        if (auto callback = window_callbacks().close) run_callback("close callback", callback);
    }

    void on_activation(bool active) override {
        auto callback = window_callbacks().activate;
        if (callback == nullptr) return;
        const std::int32_t state = active ? 2 : 3;
        run_callback("activate callback", [&] { callback(state); });
    }

    void on_resized() override {
        HostWindow* host = g_main_window;
        if (host == nullptr || host->window != this) return;
        report_main_size();
    }
};

// Qt's raster engine cuts a fill of many spans (an antialiased shape, a
// translucent rectangle some hundred rows high) into pieces for its global
// thread pool and waits for them. The first such fill made the pool and its
// threads in the middle of the window's first paint, as the web engine's
// threads were starting: the address field's rounded background took 2 to
// 6 ms to fill, and 0.2 ms with the threads already there. They are started
// once the window is up, before the content is built; started one right
// after the other, each before the last has finished its empty job, they
// are nearly always separate threads. Idle, they end after the pool's
// timeout as before.
constexpr int kFirstPaintFillPieces = 2;

void start_paint_threads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int count = std::min(kFirstPaintFillPieces, pool->maxThreadCount());
    for (int i = 0; i < count; ++i) pool->start([] {});
}

// Sizes given in physical pixels become Qt's device-independent ones.
int to_dips(int pixels, double ratio) { return static_cast<int>(std::lround(pixels / ratio)); }

HostWindow* create_main_window(const char* title, int32_t width, int32_t height, int32_t min_width, int32_t min_height,
                               const VuroXamlChrome* chrome_record) {
    if (!bootstrap_app_runtime()) return nullptr;
    theme_state().forced = forced_theme_from(std::getenv("VURO_THEME"));

    auto record = std::make_unique<HostWindow>();
    record->chrome = resolve_chrome(chrome_record);
    auto* window = new HostWidget();
    record->window = window;
    window->setWindowTitle(shell_utf8_to_qstring(title));
    set_accessible_window(window);
    // A title bar drawn by the content leaves the desktop no frame to draw either.
    if (record->chrome.mode != 0) {
        window->setWindowFlag(Qt::FramelessWindowHint);
        install_window_press_filter();
    }
    const double ratio = primary_screen_scale();
    resize_top_level(window, QSize(to_dips(width, ratio), to_dips(height, ratio)));
    if (min_width > 0 || min_height > 0)
        record->constructor_minimum =
            QSize(to_dips(std::max(min_width, 0), ratio), to_dips(std::max(min_height, 0), ratio));
    const WindowFrameState& frame =
        window_frame_states().apply_chrome(window, VURO_XAML_MAIN_WINDOW_CTX, record->chrome);
    apply_size_limits(window, frame, record->constructor_minimum);
    place_window(window, record->chrome);

    auto* root = new CanvasWidget(window);
    root->setGeometry(window->rect());
    record->root = element_ref(root);
    apply_root_background(*record);
    // The window is made ready for the web view's drawing from the start:
    // Qt otherwise remakes the native window when the first page arrives,
    // and keys typed meanwhile (Ctrl+T just after Enter in the address
    // field) go to no window. The hidden child, of the kind the engine's
    // own view is, is never drawn. Offscreen there is no native window to
    // remake, nor drawing to set up for it.
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal") (new QQuickWidget(window))->hide();

    window->show();
    wait_until_exposed(window, first_layout_wait_ms);
    start_paint_threads();
    if (given_size_is_outer(std::getenv("VURO_CAPTURE_SCALE"), record->chrome.mode)) {
        // The frame is known only once the window is shown; the client gives way to it.
        const QSize frame = window->frameGeometry().size() - window->size();
        if (frame.width() > 0 || frame.height() > 0) window->resize(window->size() - frame);
        root->setGeometry(window->rect());
    }

    auto* content = new CanvasWidget(root);
    content->setGeometry(root->rect());
    content->show();
    record->content = element_ref(content);

    auto* focus_sink = new QWidget(root);
    focus_sink->setGeometry(-100, -100, 1, 1);
    focus_sink->setFocusPolicy(Qt::NoFocus);
    focus_sink->show();
    // A reader hears no control take the keyboard when the sink parks it,
    // nor finds the sink among what shows.
    set_focus_news(focus_sink, FocusNews::unheard);
    set_accessible_hidden(focus_sink);
    record->focus_sink = focus_sink;

    if (Dispatcher::instance() == nullptr) vuro::panic("no dispatcher for the user-interface thread");
    g_main_window = record.release();
    layout_window_bars(*g_main_window);
    post_queue().publish(&Dispatcher::wake);
    report_title_bar_inset(window, title_bar_height(window));
    return g_main_window;
}

void report_creation_failure(std::exception_ptr failure) {
    std::string note;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        note = error.what();
    } catch (...) {
        note = "no message";
    }
    std::fprintf(stderr, "vuro-toolkit-winui: XAML Islands init failed (an exception of no platform kind: %s)\n",
                 note.c_str());
    std::fflush(stderr);
}

HostWindow* host_of(VuroXamlWindow* window) {
    auto* host = dynamic_cast<HostWindow*>(window);
    if (host == nullptr) vuro::panic("not the main window record");
    return host;
}

}  // namespace

HostWindow* main_window() { return g_main_window; }

void focus_nowhere(HostWindow& window, QWidget* given_up) {
    QWidget* sink = window.focus_sink;
    if (sink == nullptr) return;
    window.keyboard_left = given_up != nullptr && given_up->window() == sink->window() ? given_up : nullptr;
    sink->setFocusPolicy(Qt::StrongFocus);
    sink->setFocus(Qt::OtherFocusReason);
    sink->setFocusPolicy(Qt::NoFocus);
}

QWidget* tab_origin(QWidget* focused) {
    const HostWindow* host = g_main_window;
    if (host == nullptr || focused == nullptr || focused != host->focus_sink) return focused;
    QWidget* left = host->keyboard_left;
    return left != nullptr && left->isVisible() && left->window() == focused->window() ? left : focused;
}

void report_main_size() {
    HostWindow* host = g_main_window;
    if (host == nullptr || host->window.isNull()) return;
    const QSize size = layout_window_bars(*host);
    auto callback = window_callbacks().main_size;
    if (callback == nullptr) return;
    run_callback("main-size callback", [&] { callback(size.width(), size.height()); });
}

void forget_main_window_for_tests() {
    vuro_xaml_destroy_window();
    delete g_main_window;
    g_main_window = nullptr;
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlWindow* vuro_xaml_window_new(const char* title, int32_t width, int32_t height, int32_t min_width,
                                     int32_t min_height, const VuroXamlChrome* chrome) {
    try {
        return create_main_window(title, width, height, min_width, min_height, chrome);
    } catch (...) {
        report_creation_failure(std::current_exception());
        return nullptr;
    }
}

VuroXamlHandle vuro_xaml_window_root(VuroXamlWindow* window) {
    return entry<VuroXamlHandle>("vuro_xaml_window_root", nullptr,
                                 [&] { return new_handle(widget_or_null(host_of(window)->content)); });
}

VuroXamlHandle vuro_xaml_window_layer(VuroXamlWindow* window) {
    return entry<VuroXamlHandle>("vuro_xaml_window_layer", nullptr, [&]() -> VuroXamlHandle {
        if (window == nullptr) return nullptr;
        return new_handle(widget_or_null(host_of(window)->root));
    });
}

void vuro_xaml_window_metrics(VuroXamlWindow* window, double* width, double* height) {
    entry_void("vuro_xaml_window_metrics", [&] {
        HostWindow* host = window == nullptr ? main_window() : host_of(window);
        QWidget* root = host != nullptr ? widget_or_null(host->root) : nullptr;
        if (width != nullptr) *width = root != nullptr ? root->width() : 0;
        if (height != nullptr) *height = root != nullptr ? root->height() : 0;
    });
}

void vuro_xaml_window_set_main(VuroXamlWindow*, VuroXamlMainSizeCallback callback) {
    entry_void("vuro_xaml_window_set_main", [&] {
        window_callbacks().main_size = callback;
        report_main_size();
    });
}

void vuro_xaml_destroy_window(void) {
    entry_void("vuro_xaml_destroy_window", [] {
        HostWindow* host = main_window();
        if (host == nullptr || host->window.isNull()) return;
        QWidget* window = host->window.data();
        host->window = nullptr;
        window_frame_states().erase(window);
        dispose_widget(window);
    });
}

void* vuro_xaml_host_hwnd(void) {
    HostWindow* host = main_window();
    return host != nullptr ? static_cast<void*>(host->window.data()) : nullptr;
}

int32_t vuro_xaml_bytes_view(const VuroXamlWindow* window, VuroXamlBytes* out) {
    if (window == nullptr || out == nullptr) return 1;
    *out = window->bytes;
    return 0;
}

}  // extern "C"
