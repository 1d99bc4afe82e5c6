// Shared fixture of the Qt layer's tests: every test starts from a process
// with the application but no main window, and can pump the loop until a
// condition holds.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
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

// Shows the widget's window, makes it the active one and gives the widget
// the keyboard, as a person's click into it would; answers whether it took it.
inline bool show_with_keyboard_on(QWidget* widget) {
    QWidget* window = widget->window();
    window->show();
    QApplication::setActiveWindow(window);
    widget->setFocus(Qt::OtherFocusReason);
    return pump_until([&] { return QApplication::focusWidget() == widget; });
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
