// Waiting on the web engine in a test program.
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace webview_test {

// Runs the event loop until `done` holds. The deadline only bounds a failing
// wait: a loaded machine can take many seconds to start the engine's
// processes, and a passing wait ends as soon as `done` holds.
inline bool wait_until(const std::function<bool()>& done) {
    QDeadlineTimer deadline(90000);
    QTimer tick;  // wakes the loop so the deadline is seen even without engine events
    tick.start(50);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // As the application's own loop would: objects let go of are deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

}  // namespace webview_test
