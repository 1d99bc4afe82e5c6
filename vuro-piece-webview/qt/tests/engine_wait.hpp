// What a test program of the web engine needs around it: a data folder of
// its own, and waiting on the engine.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

namespace webview_test {

// Readies the process for the engine before the application is made: the
// engine refuses to run its sandbox as root, and the program's data goes in
// a folder of its own, named with `name`, which the caller removes.
inline std::filesystem::path prepare_engine_process(const std::string& name) {
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const std::filesystem::path data =
        std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    ::setenv("VURO_DATA_DIR", data.c_str(), 1);
    return data;
}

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
