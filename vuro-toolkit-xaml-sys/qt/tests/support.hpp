// Shared fixture of the Qt layer's tests: every test starts from a process
// with the application but no main window, and can pump the loop until a
// condition holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "elements.hpp"
#include "testing.hpp"
#include "vuro/xaml/elements.h"
#include "vuro/xaml/xaml.h"

namespace xaml_test {

// Handles events until `done` holds or `timeout_ms` passed; answers `done()`.
inline bool pump_until(const std::function<bool()>& done, int timeout_ms = 2000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout_ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// Handles whatever is pending now, deferred deletions included.
inline void pump_pending() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The menu's action with exactly this text, or null.
inline QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

// A push button of the test's own in `parent`, across its width at `top`;
// its handle goes back to the test, to destroy at the end.
inline VuroXamlHandle add_button(VuroXamlHandle parent, const char* text, int top, QPushButton*& button) {
    button = new QPushButton(QString::fromUtf8(text));
    VuroXamlHandle handle = vuro::xaml::qt::new_handle(button);
    vuro_xaml_add_child(parent, handle);
    vuro_xaml_set_frame(handle, 0, top, 200, 30);
    return handle;
}

// The contrast of two colours as legibility is judged: 1 for the same
// luminance up to 21 for black on white.
inline double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double value) {
            return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Shows the widget's window, makes it the active one and gives the widget
// the keyboard, as a person's click into it would; answers whether it took it.
inline bool show_with_keyboard_on(QWidget* widget) {
    QWidget* window = widget->window();
    window->show();
    QApplication::setActiveWindow(window);
    widget->setFocus(Qt::OtherFocusReason);
    return pump_until([&] { return QApplication::focusWidget() == widget; });
}

// Runs the tests `filter` names in a process of their own, with the
// variables of `environment`, and expects `count` of them to pass.
inline void expect_passing_in_child(const QString& filter, const QProcessEnvironment& environment, int count) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    ASSERT_TRUE(child.waitForStarted(5000));
    EXPECT_TRUE(pump_until([&] { return child.state() == QProcess::NotRunning; }, 30000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test").arg(count))) << output.toStdString();
}

// Runs the tests `filter` names in a process of their own on a virtual X
// server of its own, with VURO_TEST_ON_X11 set (they skip without it), and
// expects `count` of them to pass.
inline void expect_passing_on_x11(const QString& filter, int count) {
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(server.waitForStarted(5000)) << "Xvfb did not start";
    ASSERT_TRUE(pump_until([&] { return server.canReadLine(); }, 10000));
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("VURO_TEST_ON_X11", "1");
    expect_passing_in_child(filter, environment, count);
    server.kill();
    server.waitForFinished(5000);
}

// Runs the tests `filter` names in a fresh process of their own, where no
// other test has run first, with VURO_TEST_ALONE set (they skip without
// it), and expects `count` of them to pass.
inline void expect_passing_alone(const QString& filter, int count) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VURO_TEST_ALONE", "1");
    expect_passing_in_child(filter, environment, count);
}

class QtLayer : public testing::Test {
protected:
    void SetUp() override { vuro::xaml::qt::reset_layer_for_tests(); }
    void TearDown() override {
        vuro::xaml::qt::reset_layer_for_tests();
        pump_pending();
    }

    static VuroXamlWindow* open_window(int width = 320, int height = 240) {
        return vuro_xaml_window_new("Pellix test", width, height, 0, 0, nullptr);
    }
};

}  // namespace xaml_test
