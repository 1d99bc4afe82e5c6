#include "message_loop.hpp"

#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include "app_runtime.hpp"
#include "clipboard_handover.hpp"
#include "common/contain.hpp"
#include "common/delayed_calls.hpp"
#include "common/frame_requests.hpp"
#include "common/post_queue.hpp"
#include "dispatcher.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml::qt {

namespace {

bool g_shell_window = false;
bool g_presented_before = false;

Dispatcher& dispatcher() {
    Dispatcher* dispatcher = Dispatcher::instance();
    if (dispatcher == nullptr) vuro::panic("no application runs on this thread");
    return *dispatcher;
}

// The posted step that starts a delayed call's timer on the user-interface thread.
void arm_delayed_call(void* data) {
    std::unique_ptr<DelayedCall> call(static_cast<DelayedCall*>(data));
    Dispatcher* dispatcher = Dispatcher::instance();
    if (dispatcher == nullptr) {
        // No timer can be started: run early rather than never.
        run_posted_call({call->function, call->data});
        return;
    }
    dispatcher->arm_delayed(*call);
}

}  // namespace

std::int64_t pump_until_presented() {
    const std::int64_t started = monotonic_ns() / 100;
    const bool first = !g_presented_before;
    g_presented_before = true;
    Dispatcher& loop = dispatcher();
    const std::uint64_t ticks_wanted = first ? 10 : 2;
    const qint64 limit_ms = first ? 4000 : 2000;
    Dispatcher::Wait hold_posted_calls;
    loop.watch_ticks(true);
    const std::uint64_t start_ticks = loop.ticks();
    QElapsedTimer clock;
    clock.start();
    while (loop.ticks() - start_ticks < ticks_wanted && clock.elapsed() < limit_ms) loop.pump_step();
    loop.watch_ticks(false);
    return started;
}

bool shell_window_exists() { return g_shell_window; }

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

int32_t vuro_xaml_run(VuroXamlWindow*) {
    entry_void("vuro_xaml_run", [] {
        if (!bootstrap_app_runtime()) return;
        QApplication::exec();
        // The process ends without Qt's teardown, which would have offered
        // the copy to the clipboard manager.
        hand_clipboard_to_manager();
        // The application lives as long as the process, so nothing else
        // waits for work handed to Qt's pool (pictures being decoded); the
        // exit handlers would unload the code it still runs in.
        QThreadPool::globalInstance()->waitForDone();
        // A delayed call whose arming the loop never reached: its record is
        // ours (its data stays its poster's).
        for (const PostedCall& call : post_queue().take_all(&arm_delayed_call))
            delete static_cast<DelayedCall*>(call.data);
    });
    return 0;
}

void vuro_xaml_quit(void) {
    entry_void("vuro_xaml_quit", [] {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(0);
    });
}

void vuro_xaml_post_delayed(uint32_t delay_ms, VuroXamlPostedFn function, void* data) {
    entry_void("vuro_xaml_post_delayed", [&] {
        if (function == nullptr) return;
        auto call = std::make_unique<DelayedCall>(make_delayed_call(delay_ms, function, data, monotonic_ns()));
        vuro_xaml_post(&arm_delayed_call, call.release());
    });
}

void vuro_xaml_request_frame(VuroCtx ctx, VuroXamlFrameCallback callback) {
    entry_void("vuro_xaml_request_frame", [&] {
        Dispatcher& loop = dispatcher();
        frame_requests().request(ctx, callback);
        loop.frames_changed();
    });
}

void vuro_xaml_cancel_frame(VuroCtx ctx) {
    entry_void("vuro_xaml_cancel_frame", [&] {
        frame_requests().cancel(ctx);
        if (Dispatcher* loop = Dispatcher::instance()) loop->frames_changed();
    });
}

void vuro_xaml_ensure_shell_window(int32_t create) {
    if (create != 0) g_shell_window = true;
}

}  // extern "C"
