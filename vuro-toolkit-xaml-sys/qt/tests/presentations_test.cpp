// Dialogs and pickers on the real layer, driven programmatically offscreen.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "host_window.hpp"
#include "presentations.hpp"
#include "single_instance.hpp"
#include "support.hpp"

namespace presentations_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_until;
using Answer = std::tuple<std::uint64_t, std::int32_t, std::int32_t, std::string>;

std::vector<Answer> g_answers;
void record_answer(std::uint64_t request, std::int32_t kind, std::int32_t index, const char* text) {
    g_answers.emplace_back(request, kind, index, text);
}

class Presenting : public xaml_test::QtLayer {
protected:
    void SetUp() override {
        QtLayer::SetUp();
        g_answers.clear();
        vuro_xaml_set_present_callback(&record_answer);
    }
};

QDialog* shown(std::uint64_t request) { return qt::presentations().find(request); }

// A page's confirm asked over the window once it is minimised: it waits, unshown.
QDialog* asked_while_minimised(VuroXamlWindow* window, std::uint64_t request) {
    window->window->showMinimized();
    if (!xaml_test::pump_until([&] { return window->window->isMinimized(); })) return nullptr;
    vuro_xaml_present_dialog(request, "", "Leave page?", "Yes\x1FNo", "", window);
    xaml_test::pump_pending();
    return shown(request);
}

QPushButton* button_named(QDialog* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

// A page's alert, or its prompt offering "answer", of three hundred lines.
QDialog* present_tall_message(std::uint64_t request, bool prompt, VuroXamlWindow* window) {
    QStringList lines;
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("Line %1 of the page's message.").arg(i);
    const QByteArray message = lines.join(QLatin1Char('\n')).toUtf8();
    if (prompt)
        vuro_xaml_present_prompt(request, "example.org", message.constData(), "", "answer", "OK", "Cancel", window);
    else
        vuro_xaml_present_dialog(request, "example.org", message.constData(), "OK", "", window);
    return shown(request);
}

void press_escape(QDialog* dialog) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
}

TEST_F(Presenting, DialogButtonsEscapeAndDismissAnswerOnce) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_present_dialog(1, "Close tabs?", "Three tabs are open.",
                             "Keep\x1F\x1F"
                             "Discard\x1F"
                             "Cancel\x1F"
                             "More",
                             "0,1,2", main);
    QDialog* dialog = shown(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(button_named(dialog, "More"), nullptr);  // three buttons at most
    button_named(dialog, "Discard")->click();

    vuro_xaml_present_dialog(2, "", "",
                             "Keep\x1F"
                             "Discard\x1F"
                             "Cancel",
                             "", main);
    press_escape(shown(2));
    vuro_xaml_present_dialog(3, "", "", "Yes\x1FNo", "", main);
    press_escape(shown(3));
    vuro_xaml_present_dialog(4, "", "", "Yes\x1FNo", "", main);
    vuro_xaml_dismiss(4);
    vuro_xaml_dismiss(4);
    vuro_xaml_present_dialog(5, "", "", "", "", nullptr);  // no window: answered before returning
    EXPECT_EQ(g_answers,
              (std::vector<Answer>{{1, 1, 1, ""}, {2, 1, 2, ""}, {3, 0, 0, ""}, {4, 0, 0, ""}, {5, 0, 0, ""}}));
    EXPECT_EQ(qt::presentations().size(), 0u);
}

// A cancelling button past the third: the clear-history prompt's five
// choices are all shown, and Escape answers its cancelling button. Cut at
// three, Escape chose the third, a period of history to delete.
TEST_F(Presenting, MoreThanThreeButtonsAreAllShownAndEscapeCancels) {
    VuroXamlWindow* main = open_window();
    const char* choices =
        "The Last Hour\x1FToday\x1FToday and Yesterday\x1F"
        "All History\x1F"
        "Cancel";
    vuro_xaml_present_dialog(20, "Clear History", "", choices, "0,0,0,2,1", main);
    ASSERT_NE(shown(20), nullptr);
    for (const char* label : {"The Last Hour", "Today", "Today and Yesterday", "All History", "Cancel"})
        EXPECT_NE(button_named(shown(20), label), nullptr) << label;
    button_named(shown(20), "All History")->click();
    vuro_xaml_present_dialog(21, "Clear History", "", choices, "0,0,0,2,1", main);
    press_escape(shown(21));
    // The keyboard starts on the cancelling button, so an Enter typed
    // straight away deletes nothing.
    vuro_xaml_present_dialog(22, "Clear History", "", choices, "0,0,0,2,1", main);
    ASSERT_TRUE(xaml_test::pump_until([&] { return shown(22)->focusWidget() != nullptr; }));
    EXPECT_EQ(shown(22)->focusWidget(), button_named(shown(22), "Cancel"));
    EXPECT_EQ(g_answers, (std::vector<Answer>{{20, 1, 3, ""}, {21, 1, 4, ""}}));
    vuro_xaml_dismiss(22);
}

// Stacked, the choices span the dialog as one column, and the dialog ends
// its margin below the last: the column stood narrow at one side with the
// dialog's width empty beside it, and a gap twice the margin under it.
TEST_F(Presenting, StackedChoicesSpanTheDialogAndEndAtItsMargin) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_present_dialog(23, "Clear History", "Choose how much of your browsing history to clear.",
                             "The Last Hour\x1FToday\x1FToday and Yesterday\x1F"
                             "All History\x1F"
                             "Cancel",
                             "0,0,0,2,1", main);
    QDialog* dialog = shown(23);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pump_until([&] { return dialog->isVisible(); }));
    const QRect inside = dialog->contentsRect().marginsRemoved(dialog->layout()->contentsMargins());
    int lowest = 0;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        const QRect frame(button->mapTo(dialog, QPoint(0, 0)), button->size());
        EXPECT_EQ(frame.left(), inside.left()) << button->text().toStdString();
        EXPECT_EQ(frame.right(), inside.right()) << button->text().toStdString();
        lowest = std::max(lowest, frame.bottom());
    }
    EXPECT_LE(inside.bottom() - lowest, 2);
    vuro_xaml_dismiss(23);
}

// Without a window manager no window title is drawn: the question must be
// in the dialog itself.
TEST_F(Presenting, ADialogShowsItsTitleAndMessageInItsContent) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_present_dialog(6, "Download “tide-table.txt”?", "120 bytes",
                             "Cancel\x1F"
                             "Download",
                             "", main);
    QDialog* dialog = shown(6);
    ASSERT_NE(dialog, nullptr);
    QStringList shown_texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisible()) shown_texts << label->text();
    }
    EXPECT_EQ(shown_texts, (QStringList{"Download “tide-table.txt”?", "120 bytes"}));
    // A short message sits whole, with nothing to scroll, and adds about
    // its lines to the dialog: the scroll bar's minimum made it as tall as four.
    QLabel* message = dialog->findChildren<QLabel*>().at(1);
    auto* around = qobject_cast<QScrollArea*>(message->parentWidget()->parentWidget());
    ASSERT_NE(around, nullptr);
    ASSERT_TRUE(pump_until([&] { return message->isVisible(); }));
    EXPECT_EQ(around->verticalScrollBar()->maximum(), 0);
    vuro_xaml_present_dialog(16, "Download “tide-table.txt”?", "",
                             "Cancel\x1F"
                             "Download",
                             "", main);
    ASSERT_TRUE(pump_until([&] { return shown(16)->isVisible(); }));
    const int line = message->fontMetrics().height();
    EXPECT_LE(dialog->height() - shown(16)->height(), dialog->layout()->spacing() + 2 * line);
    vuro_xaml_dismiss(16);
    vuro_xaml_dismiss(6);
}

// A file name or address too long for a line breaks within it, where the
// heading was cut off at the dialog's edge, and the file's extension with
// it; a reader still hears the name whole.
TEST_F(Presenting, ALongNameInADialogBreaksWithinItAndShowsWhole) {
    VuroXamlWindow* main = open_window();
    const QString name = QStringLiteral("report_") + QString(200, QLatin1Char('x')) + QStringLiteral(".pdf");
    const QString title = QStringLiteral("Download \u201c") + name + QStringLiteral("\u201d?");
    vuro_xaml_present_dialog(7, title.toUtf8().constData(), "Short words stay whole.",
                             "Cancel\x1F"
                             "Download",
                             "1,0", main);
    QDialog* dialog = shown(7);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pump_until([&] { return dialog->isVisible(); }));
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    QLabel* heading = labels.at(0);
    EXPECT_EQ(QString(heading->text()).remove(QChar(0x200B)), title);
    EXPECT_EQ(labels.at(1)->text(), "Short words stay whole.");
    const int one_line = heading->fontMetrics().height();
    EXPECT_GE(heading->height(), 3 * one_line);
    EXPECT_LE(heading->geometry().right(), dialog->contentsRect().right());
    EXPECT_LT(dialog->width(), heading->fontMetrics().horizontalAdvance(name));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name), title);
    vuro_xaml_dismiss(7);
}

// A page's message taller than the screen scrolls within the dialog, where
// the dialog grew past the screen's edges and its buttons and the message's
// first and last lines were out of reach.
TEST_F(Presenting, AMessageTallerThanTheScreenScrollsAndTheButtonsStayOnIt) {
    VuroXamlWindow* main = open_window();
    for (const bool prompt : {false, true}) {
        const std::uint64_t request = prompt ? 41 : 40;
        QDialog* dialog = present_tall_message(request, prompt, main);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(pump_until([&] { return dialog->isVisible(); }));
        const QRect screen = dialog->screen()->availableGeometry();
        EXPECT_LE(dialog->frameGeometry().height(), screen.height()) << prompt;
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            if (qobject_cast<QPushButton*>(control) == nullptr && qobject_cast<QLineEdit*>(control) == nullptr)
                continue;
            const QRect within(control->mapTo(dialog, QPoint(0, 0)), control->size());
            EXPECT_TRUE(dialog->rect().contains(within)) << prompt;
        }
        QLabel* text = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Line 1 "))) text = label;
        }
        ASSERT_NE(text, nullptr);
        auto* scroll = qobject_cast<QScrollArea*>(text->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr) << prompt;
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        // The wheel turned over the message (the label passes it on), a page
        // at most a turn, until the message moves no further.
        for (int turn = 0, before = -1; turn < 100 && scroll->verticalScrollBar()->value() != before; ++turn) {
            before = scroll->verticalScrollBar()->value();
            QWheelEvent wheel(QPointF(5, 5), scroll->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -1200),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &wheel);
        }
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum()) << prompt;
        EXPECT_LE(text->mapTo(scroll->viewport(), QPoint(0, text->height())).y(), scroll->viewport()->height());
        vuro_xaml_dismiss(request);
    }
}

// Every question is as large as its content and no larger, and keeps that
// size: resizable, it got a window manager's resize handle, a strip along
// its bottom edge; and a message of a dozen lines, far shorter than the
// screen, scrolled in a box of eight.
TEST_F(Presenting, ADialogIsSizedToItsContentAndShowsAShortMessageWhole) {
    VuroXamlWindow* main = open_window();
    const QByteArray longer =
        QString(QStringLiteral("This page wants to tell you something rather long. ")).repeated(12).toUtf8();
    for (const bool prompt : {false, true}) {
        const std::uint64_t request = prompt ? 51 : 50;
        if (prompt)
            vuro_xaml_present_prompt(request, "example.org", longer.constData(), "", "answer", "OK", "Cancel", main);
        else
            vuro_xaml_present_dialog(request, "example.org", longer.constData(), "OK", "", main);
        QDialog* dialog = shown(request);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(pump_until([&] { return dialog->isVisible(); }));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << prompt;
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << prompt;
        QWidget* text = scroll->widget();
        EXPECT_LE(text->height(), scroll->viewport()->height()) << prompt;
        EXPECT_LE(dialog->height(), text->height() + 12 * text->fontMetrics().height()) << prompt;
        vuro_xaml_dismiss(request);
    }
}

// The keys scroll a message too tall for the screen while the keyboard
// stays on the button or the prompt's field, where the scroll took no keys
// and a person without a mouse could not read the message's end; Enter and
// Escape still answer the dialog.
TEST_F(Presenting, PageKeysScrollATallMessageWhileTheKeyboardStaysOnTheControls) {
    VuroXamlWindow* main = open_window();
    for (const bool prompt : {false, true}) {
        const std::uint64_t request = prompt ? 43 : 42;
        QDialog* dialog = present_tall_message(request, prompt, main);
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(pump_until([&] { return dialog->isVisible() && QApplication::focusWidget() != nullptr; }));
        QWidget* holder = QApplication::focusWidget();
        ASSERT_TRUE(dialog->isAncestorOf(holder));
        auto* scroll = dialog->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
        };
        press(Qt::Key_PageDown);
        EXPECT_EQ(bar->value(), bar->pageStep()) << prompt;
        press(Qt::Key_PageDown);
        press(Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), bar->pageStep()) << prompt;
        press(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), bar->maximum()) << prompt;
        press(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(bar->value(), 0) << prompt;
        EXPECT_EQ(QApplication::focusWidget(), holder) << prompt;
        EXPECT_EQ(g_answers.size(), prompt ? 1u : 0u) << "the keys answered nothing";
        if (prompt) {
            auto* field = dialog->findChild<QLineEdit*>();
            EXPECT_EQ(field->text(), "answer") << "the keys left the field's text alone";
        }
        press(prompt ? Qt::Key_Return : Qt::Key_Escape);
    }
    EXPECT_EQ(g_answers, (std::vector<Answer>{{42, 0, 0, ""}, {43, 2, 0, "answer"}}));
}

// A reader enters a dialog at its first control, a button or the prompt's
// field, and hears the dialog's name and description: the message is that
// description, or a page's question would go unheard behind its host.
TEST_F(Presenting, ADialogIsNamedByItsTitleAndDescribedByItsMessage) {
    VuroXamlWindow* main = open_window();
    struct Case {
        bool prompt;
        const char* title;
        const char* message;
        QString name;
        QString description;
    };
    const Case cases[] = {
        {false, "example.org", "Leave this page?", "example.org", "Leave this page?"},
        {false, "", "Reset?", "Reset?", ""},
        {false, "Download “tide-table.txt”?", "", "Download “tide-table.txt”?", ""},
        {true, "example.org", "Your name?", "example.org", "Your name?"},
    };
    std::uint64_t request = 30;
    for (const Case& c : cases) {
        ++request;
        if (c.prompt)
            vuro_xaml_present_prompt(request, c.title, c.message, "", "", "OK", "Cancel", main);
        else
            vuro_xaml_present_dialog(request, c.title, c.message, "Cancel\x1FOK", "1,0", main);
        QDialog* dialog = shown(request);
        ASSERT_NE(dialog, nullptr);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(dialog);
        EXPECT_EQ(read->role(), QAccessible::Dialog) << c.message;
        EXPECT_EQ(read->text(QAccessible::Name), c.name) << c.message;
        EXPECT_EQ(read->text(QAccessible::Description), c.description) << c.message;
        vuro_xaml_dismiss(request);
    }
}

// Enter presses the button that has the keyboard, also after Tab moved it,
// so what the focus shows is what Enter does.
TEST_F(Presenting, EnterPressesTheButtonWithTheKeyboard) {
    VuroXamlWindow* main = open_window();
    std::vector<std::int32_t> expected;
    for (const bool tab_first : {false, true}) {
        const std::uint64_t request = tab_first ? 11 : 10;
        vuro_xaml_present_dialog(request, "Download “tide-table.txt”?", "",
                                 "Download\x1F"
                                 "Cancel",
                                 "", main);
        QDialog* dialog = shown(request);
        ASSERT_NE(dialog, nullptr);
        QApplication::setActiveWindow(dialog);
        QPushButton* download = button_named(dialog, "Download");
        QPushButton* cancel = button_named(dialog, "Cancel");
        ASSERT_TRUE(pump_until(
            [&] { return QApplication::focusWidget() == download || QApplication::focusWidget() == cancel; }));
        if (tab_first) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        expected.push_back(QApplication::focusWidget() == download ? 0 : 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_NE(expected[0], expected[1]) << "Tab moved the keyboard to the other button";
    EXPECT_EQ(g_answers, (std::vector<Answer>{{10, 1, expected[0], ""}, {11, 1, expected[1], ""}}));
}

// A screen reader reads only the button that has the keyboard as focused,
// not the row of buttons that hands the keyboard on to it.
TEST_F(Presenting, OnlyTheButtonWithTheKeyboardReadsAsFocused) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_present_dialog(12, "Clear Website Data", "You'll be signed out of websites.",
                             "Cancel\x1F"
                             "Clear Website Data",
                             "", main);
    QDialog* dialog = shown(12);
    ASSERT_NE(dialog, nullptr);
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(pump_until([] { return QApplication::focusWidget() != nullptr; }));
    std::vector<std::string> focused;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        if (read != nullptr && read->state().focused) focused.push_back(read->text(QAccessible::Name).toStdString());
    }
    const std::string holder =
        QAccessible::queryAccessibleInterface(QApplication::focusWidget())->text(QAccessible::Name).toStdString();
    EXPECT_EQ(focused, std::vector<std::string>{holder});
    vuro_xaml_dismiss(12);
}

// A dialog stands over the window it is asked for, whichever is in front: a
// page's alert raised while Settings was active went over Settings.
TEST_F(Presenting, ADialogStandsOverTheWindowItIsAskedFor) {
    VuroXamlWindow* main = open_window();
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 200, 150, 4, 1, nullptr);
    QWidget* settings_window = settings->window.data();
    QApplication::setActiveWindow(settings_window);
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == settings_window; }));
    vuro_xaml_present_dialog(9, "", "Leave page?", "Yes\x1FNo", "", main);
    ASSERT_NE(shown(9), nullptr);
    EXPECT_EQ(shown(9)->parentWidget(), main->window.data());
    vuro_xaml_present_prompt(10, "", "Name?", "", "", "", "", settings);
    ASSERT_NE(shown(10), nullptr);
    EXPECT_EQ(shown(10)->parentWidget(), settings_window);
    vuro_xaml_dismiss(9);
    vuro_xaml_dismiss(10);
    vuro_xaml_window_destroy(settings);
}

// Whether Qt holds a window's input for a dialog, as it tells the window.
class BlockWatch final : public QObject {
public:
    explicit BlockWatch(QWidget* window) { window->installEventFilter(this); }
    bool blocked = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked) blocked = true;
        if (event->type() == QEvent::WindowUnblocked) blocked = false;
        return false;
    }
};

// A dialog holds the one window it stands over: a page's alert over the
// browser window left Settings, owned by that window, taking no input, and
// a question over Settings held the browser window too.
TEST_F(Presenting, ADialogHoldsOnlyTheWindowItStandsOver) {
    VuroXamlWindow* main = open_window();
    QWidget* main_window = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    BlockWatch main_watch(main_window);
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 200, 150, 4, 1, nullptr);
    QWidget* settings_window = settings->window.data();
    BlockWatch settings_watch(settings_window);
    auto present_over = [](VuroXamlWindow* window, std::uint64_t request) {
        vuro_xaml_present_dialog(request, "", "Sure?", "Yes\x1FNo", "", window);
        ASSERT_EQ(shown(request)->parentWidget(), window->window.data());
        xaml_test::pump_pending();
    };
    present_over(main, 30);
    EXPECT_TRUE(main_watch.blocked);
    EXPECT_FALSE(settings_watch.blocked);
    vuro_xaml_dismiss(30);
    EXPECT_FALSE(main_watch.blocked);

    present_over(settings, 31);
    EXPECT_TRUE(settings_watch.blocked);
    EXPECT_FALSE(main_watch.blocked);
    vuro_xaml_dismiss(31);
    vuro_xaml_window_destroy(settings);
}

// The framework hands the keyboard back to the main window as Settings
// closes: with a page's alert over it, the alert takes it, where the window
// it holds did and dropped every key.
TEST_F(Presenting, AWindowHeldByADialogActivatesTheDialog) {
    VuroXamlWindow* main = open_window();
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 200, 150, 4, 1, nullptr);
    vuro_xaml_present_dialog(32, "", "Sure?", "Yes\x1FNo", "", main);
    QDialog* dialog = shown(32);
    ASSERT_NE(dialog, nullptr);
    QWidget* settings_window = settings->window.data();
    QApplication::setActiveWindow(settings_window);
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == settings_window; }));
    vuro_xaml_window_activate(main);
    EXPECT_TRUE(xaml_test::pump_until([dialog] { return QApplication::activeWindow() == dialog; }));
    // The window manager activates the held window itself for a click on it.
    settings_window->windowHandle()->requestActivate();
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == settings_window; }));
    main->window->windowHandle()->requestActivate();
    EXPECT_TRUE(xaml_test::pump_until([dialog] { return QApplication::activeWindow() == dialog; }));
    vuro_xaml_dismiss(32);
    vuro_xaml_window_destroy(settings);
}

// A question over the browser window while Settings is in front leaves
// Settings the keyboard, where it took it as it came up, and comes up as
// its window comes to the front. Answered or gone with its window before
// then, it answers once and moves the keyboard nowhere.
TEST_F(Presenting, AQuestionBehindTheWindowInFrontWaitsForItsWindow) {
    VuroXamlWindow* main = open_window();
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 200, 150, 4, 1, nullptr);
    vuro_xaml_window_show(settings);
    QWidget* settings_window = settings->window.data();
    QApplication::setActiveWindow(settings_window);
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == settings_window; }));
    vuro_xaml_present_dialog(33, "", "Leave page?", "Yes\x1FNo", "", main);
    QDialog* dialog = shown(33);
    ASSERT_NE(dialog, nullptr);
    xaml_test::pump_pending();
    EXPECT_EQ(QApplication::activeWindow(), settings_window);
    EXPECT_FALSE(dialog->isVisible());
    vuro_xaml_window_activate(main);
    EXPECT_TRUE(xaml_test::pump_until([dialog] { return QApplication::activeWindow() == dialog; }));
    vuro_xaml_dismiss(33);
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == main->window.data(); }));

    QApplication::setActiveWindow(settings_window);
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == settings_window; }));
    vuro_xaml_present_prompt(34, "", "Name?", "", "", "", "", main);
    vuro_xaml_dismiss(34);
    xaml_test::pump_pending();
    EXPECT_EQ(QApplication::activeWindow(), settings_window);
    vuro_xaml_present_dialog(35, "", "Sure?", "Yes\x1FNo", "", main);
    main->window->hide();
    EXPECT_EQ(g_answers, (std::vector<Answer>{{33, 0, 0, ""}, {34, 0, 0, ""}, {35, 0, 0, ""}}));
    vuro_xaml_window_destroy(settings);
}

// A waiting question the program takes back as its window comes to the
// front stays down: it was opened after its answer and flashed up with
// the keyboard before it went.
TEST_F(Presenting, AWaitingQuestionTakenBackAsItsWindowComesBackStaysDown) {
    VuroXamlWindow* main = open_window();
    QDialog* dialog = asked_while_minimised(main, 39);
    ASSERT_NE(dialog, nullptr);
    bool came_up = false;
    struct Watch final : QObject {
        std::function<bool(QObject*, QEvent*)> on;
        bool eventFilter(QObject* target, QEvent* event) override { return on(target, event); }
    } watch;
    watch.on = [&](QObject* target, QEvent* event) {
        if (target == dialog && event->type() == QEvent::Show) came_up = true;
        // The program's dismissal lands between the window's activation and the question's opening.
        const bool back = event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange;
        if (target == main->window.data() && back && main->window->isActiveWindow() && !main->window->isMinimized())
            QTimer::singleShot(0, [] { vuro_xaml_dismiss(39); });
        return false;
    };
    const QPointer<QDialog> alive(dialog);
    dialog->installEventFilter(&watch);
    main->window->installEventFilter(&watch);
    vuro_xaml_window_activate(main);
    ASSERT_TRUE(xaml_test::pump_until([&] { return QApplication::activeWindow() == main->window.data(); }));
    xaml_test::pump_pending();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_FALSE(came_up);
    EXPECT_EQ(g_answers, (std::vector<Answer>{{39, 0, 0, ""}}));
    if (alive) alive->removeEventFilter(&watch);
    main->window->removeEventFilter(&watch);
}

// A question over a minimised window waits for it too, where it came up
// alone on the desktop, over whatever program the person was in; the
// window brought back shows it with the keyboard in it.
TEST_F(Presenting, AQuestionOverAMinimisedWindowWaitsForItToComeBack) {
    VuroXamlWindow* main = open_window();
    QDialog* dialog = asked_while_minimised(main, 38);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    vuro_xaml_window_activate(main);
    EXPECT_TRUE(xaml_test::pump_until([dialog] { return QApplication::activeWindow() == dialog; }));
    vuro_xaml_dismiss(38);
    EXPECT_EQ(g_answers, (std::vector<Answer>{{38, 0, 0, ""}}));
}

// A window brought forward, by a later start or by the program, with its
// question still holding the keyboard: the window under it never takes it,
// even for a moment (a reader heard a toolbar button take it, then the
// question's button).
TEST_F(Presenting, AWindowBroughtForwardLeavesTheKeyboardWithItsQuestion) {
    const std::function<void(VuroXamlWindow*)> ways[] = {
        [](VuroXamlWindow*) { qt::deliver_handoff(std::string("https://example.org/\0", 21)); },
        [](VuroXamlWindow* main) { vuro_xaml_window_activate(main); },
    };
    VuroXamlWindow* main = open_window();
    auto* below = new QPushButton(QStringLiteral("Home"), main->window.data());
    below->show();
    std::uint64_t request = 41;
    for (const auto& bring_forward : ways) {
        vuro_xaml_present_dialog(request, "", "Download?",
                                 "Save\x1F"
                                 "Cancel",
                                 "", main);
        QDialog* question = shown(request);
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(xaml_test::pump_until([question] { return QApplication::activeWindow() == question; }));
        std::vector<QWidget*> took;
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) { took.push_back(now); });
        bring_forward(main);
        xaml_test::pump_pending();
        QObject::disconnect(watch);
        for (QWidget* widget : took)
            EXPECT_TRUE(widget == nullptr || question->isAncestorOf(widget)) << request << ": " << widget;
        EXPECT_EQ(QApplication::activeWindow(), question) << request;
        vuro_xaml_dismiss(request++);
    }
}

// A question over a window whose own question has the keyboard is in front
// already: it comes up at once.
TEST_F(Presenting, AQuestionOverTheWindowWhoseQuestionIsInFrontComesUpAtOnce) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_present_dialog(36, "", "Leave page?", "Yes\x1FNo", "", main);
    QDialog* first = shown(36);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(xaml_test::pump_until([first] { return QApplication::activeWindow() == first; }));
    vuro_xaml_present_prompt(37, "", "Name?", "", "", "", "", main);
    ASSERT_NE(shown(37), nullptr);
    EXPECT_TRUE(shown(37)->isVisible());
    vuro_xaml_dismiss(37);
    vuro_xaml_dismiss(36);
}

// A question goes with its window: Settings closed by the window manager
// under its own confirmation left it unanswered.
TEST_F(Presenting, AQuestionIsAnsweredWhenItsWindowCloses) {
    open_window();
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 200, 150, 4, 1, nullptr);
    vuro_xaml_window_show(settings);
    QWidget* settings_window = settings->window.data();
    ASSERT_TRUE(xaml_test::pump_until([&] { return settings_window->isVisible(); }));
    vuro_xaml_present_dialog(40, "", "Delete all bookmarks?",
                             "Cancel\x1F"
                             "Delete",
                             "", settings);
    ASSERT_NE(shown(40), nullptr);
    settings_window->hide();
    EXPECT_EQ(g_answers, (std::vector<Answer>{{40, 0, 0, ""}}));
    vuro_xaml_window_destroy(settings);
}

TEST_F(Presenting, PromptAnswersItsTextOrNothing) {
    VuroXamlWindow* main = open_window();
    vuro_xaml_present_prompt(7, "Rename", "New name:", "Name", "draft", "", "Keep it", main);
    QDialog* prompt = shown(7);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(button_named(prompt, "OK"), nullptr);  // an empty accept label
    auto* field = prompt->findChild<QLineEdit*>();
    EXPECT_EQ(field->text(), "draft");
    EXPECT_EQ(field->selectedText(), "draft") << "typing replaces the offered text";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), "New name:");
    field->clear();
    button_named(prompt, "OK")->click();
    vuro_xaml_present_prompt(8, "", "", "", "x", "Save", "", main);
    button_named(shown(8), "Cancel")->click();
    EXPECT_EQ(g_answers, (std::vector<Answer>{{7, 2, 0, ""}, {8, 0, 0, ""}}));
}

TEST_F(Presenting, PickersAnswerThePickedPathsOrNothing) {
    VuroXamlWindow* main = open_window();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.png", "b.jpg", "c.txt"}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    vuro_xaml_present_file_open(1, "Open", "Images|png,jpg", 1, main);
    auto* picker = qobject_cast<QFileDialog*>(shown(1));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->nameFilters(), QStringList{"(*.png *.jpg)"});
    EXPECT_EQ(picker->fileMode(), QFileDialog::ExistingFiles);
    picker->setDirectory(folder.path());
    picker->selectFile("\"a.png\" \"b.jpg\"");
    static_cast<QDialog*>(picker)->accept();
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(std::get<1>(g_answers[0]), 3);
    EXPECT_EQ(std::get<3>(g_answers[0]),
              (folder.filePath("a.png") + QChar(0x1F) + folder.filePath("b.jpg")).toStdString());

    vuro_xaml_present_file_save(2, "", "report.txt", "All", main);
    auto* saver = qobject_cast<QFileDialog*>(shown(2));
    EXPECT_EQ(saver->nameFilters(), QStringList{"Any (*)"});
    EXPECT_EQ(saver->acceptMode(), QFileDialog::AcceptSave);
    saver->reject();
    vuro_xaml_present_folder_open(3, "", main);
    vuro_xaml_dismiss(3);
    vuro_xaml_dismiss(3);
    vuro_xaml_present_file_open(4, "", "", 0, nullptr);
    EXPECT_EQ(g_answers.size(), 4u);
    EXPECT_EQ(std::vector<Answer>(g_answers.begin() + 1, g_answers.end()),
              (std::vector<Answer>{{2, 0, 0, ""}, {3, 0, 0, ""}, {4, 0, 0, ""}}));
}

}  // namespace
}  // namespace presentations_test
