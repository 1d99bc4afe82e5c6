// Secondary windows: top-level widgets with their own root and content
// canvases, identified towards the framework by their context token. A
// close request only hides the window; the framework destroys it.

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <QTimer>
#include <QWindow>

#include "accessibility.hpp"
#include "canvas_widget.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "owner_hint.hpp"
#include "text.hpp"
#include "top_level.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

class SecondaryWidget final : public TopLevelWidget {
public:
    SecondaryWidget(QWidget* owner, SecondaryWindow* record) : TopLevelWidget(owner), record_(record) {}

    void forget_record() { record_ = nullptr; }
    void report_size() {
        if (record_ != nullptr) relayout_secondary_window(*record_);
    }

protected:
    void on_close_request() override {
        if (record_ != nullptr) {
            if (auto callback = window_callbacks().window_close) {
                const VuroCtx ctx = record_->ctx;
                run_callback("window close callback", [&] { callback(ctx); });
            }
        }
        hide();
    }

    void on_activation(bool active) override {
        auto callback = window_callbacks().window_activate;
        if (record_ == nullptr || callback == nullptr) return;
        const VuroCtx ctx = record_->ctx;
        run_callback("window activate callback", [&] { callback(ctx, active ? 1 : 0); });
    }

    void on_resized() override { report_size(); }

    // An owned window goes with the main window, yet a dialog over either
    // must hold its own window alone: Qt takes a dialog to block every
    // window that shares a transient parent with it, and Settings opened
    // under a page's alert took no input until the alert was answered. So
    // Qt keeps no parent (a change of flags sets it again before a show),
    // and the window manager is told of the owner once Qt has shown the
    // window (owner_hint.hpp): an owned About went behind the browser
    // window at the first click there, and stayed on the screen alone
    // while the browser window was minimised.
    void showEvent(QShowEvent* event) override {
        if (QWindow* handle = windowHandle()) handle->setTransientParent(nullptr);
        TopLevelWidget::showEvent(event);
        if (parentWidget() == nullptr) return;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && parentWidget() != nullptr) apply_owner_hint(this, parentWidget()->window());
        });
    }

private:
    SecondaryWindow* record_;
};

SecondaryWindow* create_secondary_window(const char* title, int32_t width, int32_t height, VuroCtx ctx, int32_t owned,
                                         const VuroXamlChrome* chrome_record) {
    HostWindow* host = main_window();
    QWidget* owner = owned != 0 && host != nullptr ? host->window.data() : nullptr;
    auto record = std::make_unique<SecondaryWindow>();
    record->ctx = ctx;
    ChromeSettings chrome = resolve_chrome(chrome_record);
    if (owned != 0) chrome.resizable = false;

    auto* window = new SecondaryWidget(owner, record.get());
    record->window = window;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(shell_utf8_to_qstring(title));
    set_accessible_window(window);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (owned == 0) flags |= Qt::WindowMinimizeButtonHint;
    if (owned == 0 && chrome.resizable) flags |= Qt::WindowMaximizeButtonHint;
    if (chrome.mode != 0) {
        flags |= Qt::FramelessWindowHint;
        install_window_press_filter();
    }
    window->setWindowFlags(flags);
    const double ratio = primary_screen_scale();
    const QSize requested(static_cast<int>(std::lround(width / ratio)), static_cast<int>(std::lround(height / ratio)));
    const std::optional<QRect> placed =
        chrome.position == 0 ? std::optional(default_secondary_frame(requested)) : std::nullopt;
    resize_top_level(window, placed ? placed->size() : requested);

    WindowFrameState& frame = window_frame_states().apply_chrome(window, ctx, chrome);
    frame.minimize_box = owned == 0;
    frame.maximize_box = owned == 0 && chrome.resizable;
    apply_size_limits(window, frame, QSize());
    if (placed) {
        window->move(placed->topLeft());
    } else {
        place_window(window, chrome);
    }

    auto* root = new CanvasWidget(window);
    root->setGeometry(window->rect());
    record->root = element_ref(root);
    apply_root_background(*record);

    // No wait for the window to be exposed: the caller is often an event
    // handler (a menu entry, a button, a key), and events run meanwhile can
    // delete what that handler still uses, such as a menu closing with its
    // entry. The size is known already; exposure arrives as an event.
    window->show();
    window->activateWindow();

    auto* content = new CanvasWidget(root);
    content->show();
    record->content = element_ref(content);

    SecondaryWindow* published = record.release();
    add_secondary_window(published);
    relayout_secondary_window(*published);
    // The framework hears of the window only once this returns, so the size
    // told above reaches no one; on a scaled screen, where the size asked
    // for in the screen's pixels is not the one the framework lays out in,
    // the content overflowed the window. It is told again from the loop.
    QTimer::singleShot(0, window, [window] { window->report_size(); });
    report_title_bar_inset(window, title_bar_height(window));
    return published;
}

SecondaryWindow* secondary_of(VuroXamlWindow* window) {
    auto* record = dynamic_cast<SecondaryWindow*>(live_record(window));
    if (record == nullptr) vuro::panic("not a live secondary window record");
    return record;
}

}  // namespace

void relayout_secondary_window(SecondaryWindow& record) {
    const QSize size = layout_window_bars(record);
    auto callback = window_callbacks().window_size;
    if (callback == nullptr || record.window.isNull()) return;
    const VuroCtx ctx = record.ctx;
    run_callback("window size callback", [&] { callback(ctx, size.width(), size.height()); });
}

void destroy_secondary_window(SecondaryWindow* record) {
    remove_secondary_window(record);
    if (QWidget* window = record->window.data()) {
        window_frame_states().erase(window);
        static_cast<SecondaryWidget*>(window)->forget_record();
        record->window = nullptr;
        dispose_widget(window);
    }
    delete record;
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlWindow* vuro_xaml_window_new2(const char* title, int32_t width, int32_t height, VuroCtx ctx, int32_t owned,
                                      const VuroXamlChrome* chrome) {
    try {
        return create_secondary_window(title, width, height, ctx, owned, chrome);
    } catch (...) {
        std::fputs("vuro-toolkit-winui: secondary window init failed\n", stderr);
        std::fflush(stderr);
        return nullptr;
    }
}

VuroXamlHandle vuro_xaml_window_lookup(VuroXamlWindow* window) {
    return entry<VuroXamlHandle>("vuro_xaml_window_lookup", nullptr, [&] {
        SecondaryWindow* record = secondary_of(window);
        return new_handle(record->content ? record->content->widget() : nullptr);
    });
}

void vuro_xaml_window_destroy(VuroXamlWindow* window) {
    entry_void("vuro_xaml_window_destroy", [&] { destroy_secondary_window(secondary_of(window)); });
}

}  // extern "C"
