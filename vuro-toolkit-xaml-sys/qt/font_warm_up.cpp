#include "font_warm_up.hpp"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QThread>

namespace vuro::xaml::qt {

namespace {

QPointer<QThread>& warm_up_thread() {
    static QPointer<QThread> thread;
    return thread;
}

void warm_up_fonts() {
    (void)QFontDatabase::families();
    // The hints the engine's default fonts are read with (standard and
    // serif, sans serif, fixed, cursive and fantasy).
    for (const QFont::StyleHint hint :
         {QFont::Serif, QFont::SansSerif, QFont::Monospace, QFont::Cursive, QFont::Fantasy}) {
        QFont font;
        font.setStyleHint(hint);
        (void)font.defaultFamily();
    }
}

}  // namespace

void start_font_warm_up() {
    if (warm_up_thread()) return;
    // A thread of its own that ends once done, so that its memory (a heap
    // arena, a stack) goes to the threads started after it.
    QThread* thread = QThread::create(&warm_up_fonts);
    thread->setParent(QCoreApplication::instance());
    thread->setObjectName(QStringLiteral("vuro-fonts"));
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    warm_up_thread() = thread;
    thread->start();
}

void wait_for_font_warm_up() {
    if (QThread* thread = warm_up_thread()) thread->wait();
}

}  // namespace vuro::xaml::qt
