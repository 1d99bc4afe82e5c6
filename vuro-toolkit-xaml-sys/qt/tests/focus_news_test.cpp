// What a screen reader is told as the keyboard moves, and as what it reads
// changes under it: the news Qt's bridge would pass on, recorded where the
// bridge would take it. Qt sends news
// only while its bridge is on, which is only where a reader can listen:
// the AT-SPI walk runs these on an X server with the accessibility bus, and
// elsewhere they are skipped.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "elements.hpp"
#include "host_window.hpp"
#include "presentations.hpp"
#include "support.hpp"
#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/list.h"
#include "vuro/xaml/navigation.h"
#include "vuro/xaml/presentations.h"
#include "vuro/xaml/shell.h"

namespace focus_news_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

class FocusNewsTest : public xaml_test::QtLayer {
protected:
    void SetUp() override {
        xaml_test::QtLayer::SetUp();
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) GTEST_SKIP() << "no reader offscreen";
        QAccessible::queryAccessibleInterface(qApp);  // a reader's first question turns the bridge on
        if (!pump_until([] { return QAccessible::isActive(); }, 10000)) GTEST_SKIP() << "no accessibility bus";
    }
};

// The news of one kind (the focus moving, by default) that reach the
// bridge, each as (role, name) of what it tells of.
struct FocusHeard {
    explicit FocusHeard(QAccessible::Event kind = QAccessible::Focus) {
        heard_kind() = kind;
        heard().clear();
        outer = QAccessible::installUpdateHandler(&hear);
    }
    ~FocusHeard() { QAccessible::installUpdateHandler(outer); }
    FocusHeard(const FocusHeard&) = delete;
    FocusHeard& operator=(const FocusHeard&) = delete;

    struct News {
        QAccessible::Role role;
        std::string name;
        bool operator==(const News&) const = default;
        friend void PrintTo(const News& news, std::ostream* out) {
            *out << "(role " << news.role << ", \"" << news.name << "\")";
        }
    };
    static std::vector<News>& heard() {
        static std::vector<News> news;
        return news;
    }
    static QAccessible::Event& heard_kind() {
        static QAccessible::Event kind = QAccessible::Focus;
        return kind;
    }
    static void hear(QAccessibleEvent* event) {
        if (event->type() != heard_kind()) return;
        QAccessibleInterface* told = event->accessibleInterface();
        heard().push_back({told != nullptr ? told->role() : QAccessible::NoRole,
                           told != nullptr ? told->text(QAccessible::Name).toStdString() : "<none>"});
    }
    std::vector<News> take() { return std::exchange(heard(), {}); }

    QAccessible::UpdateHandler outer = nullptr;
};

VuroXamlHandle add_field(VuroXamlHandle root) {
    VuroXamlHandle field = vuro_xaml_text_field_new("", "", 1, nullptr);
    vuro_xaml_add_child(root, field);
    vuro_xaml_set_frame(field, 0, 0, 200, 30);
    return field;
}

// The window's focus sink takes the keyboard from a field as the framework
// takes it away: a reader hears nothing take it (it heard a nameless
// filler), and finds nothing of the sink among what shows.
TEST_F(FocusNewsTest, TheFocusSinkTakesTheKeyboardUnheard) {
    VuroXamlHandle root = vuro_xaml_window_root(open_window());
    VuroXamlHandle field = add_field(root);
    auto* edit = static_cast<QLineEdit*>(qt::widget_of(field));
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(edit));
    FocusHeard news;

    vuro_xaml_set_focused(field, 0);
    ASSERT_TRUE(pump_until([&] { return !edit->hasFocus(); }));
    pump_pending();
    QWidget* sink = qt::main_window()->focus_sink;
    EXPECT_EQ(QApplication::focusWidget(), sink);
    EXPECT_EQ(news.take(), std::vector<FocusHeard::News>{});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(sink)->state().invisible);

    // Nor as the window is active again with the keyboard parked there.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(sink->window());
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == sink; }));
    pump_pending();
    EXPECT_EQ(news.take(), std::vector<FocusHeard::News>{});
    vuro_xaml_destroy(field);
    vuro_xaml_destroy(root);
}

// The address field keeps the keyboard as a new tab comes to it, and the
// framework asks it to take the keyboard again: a reader hears it take it,
// where Qt tells nothing of a focus that stays. A field without the
// keyboard asked to take it is heard once, as Qt tells it.
TEST_F(FocusNewsTest, AFieldAskedToTakeTheKeyboardItHoldsIsHeardTakingIt) {
    VuroXamlHandle root = vuro_xaml_window_root(open_window());
    VuroXamlHandle field = add_field(root);
    vuro_xaml_set_accessibility(field, "Address Bar", nullptr, nullptr, 0, 0, 0);
    QPushButton* button = nullptr;
    VuroXamlHandle button_handle = xaml_test::add_button(root, "Reload", 40, button);
    auto* edit = static_cast<QLineEdit*>(qt::widget_of(field));
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(button));
    const std::vector<FocusHeard::News> field_news = {{QAccessible::EditableText, "Address Bar"}};
    for (const char* when : {"coming to it", "holding it"}) {
        FocusHeard news;
        vuro_xaml_set_focused(field, 1);
        ASSERT_TRUE(pump_until([&] { return edit->hasFocus(); }));
        pump_pending();
        EXPECT_EQ(news.take(), field_news) << when;
    }
    vuro_xaml_destroy(button_handle);
    vuro_xaml_destroy(field);
    vuro_xaml_destroy(root);
}

std::int32_t takes_no_keys(VuroCtx) { return 0; }
void ignore_canvas(VuroCtx, const char*, const char*, std::int32_t) {}

// Tab past a drawing that takes no keys (the outline over a tab card's
// preview) is heard on the control it lands on alone: a reader heard a
// nameless filler take the keyboard between a card's Close Tab and the
// next card.
TEST_F(FocusNewsTest, TabPastADrawingIsHeardOnlyWhereItLands) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    QPushButton* first = nullptr;
    VuroXamlHandle first_handle = xaml_test::add_button(root, "First", 0, first);
    VuroXamlHandle drawing = vuro_xaml_canvas_new(1, &takes_no_keys, &takes_no_keys, &ignore_canvas);
    vuro_xaml_add_child(root, drawing);
    vuro_xaml_set_frame(drawing, 0, 40, 200, 30);
    QPushButton* last = nullptr;
    VuroXamlHandle last_handle = xaml_test::add_button(root, "Last", 80, last);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(first));
    for (const bool forward : {true, false}) {
        FocusHeard news;
        QTest::keyClick(first->window()->windowHandle(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        QPushButton* lands = forward ? last : first;
        ASSERT_TRUE(pump_until([&] { return lands->hasFocus(); }));
        pump_pending();
        EXPECT_EQ(news.take(), (std::vector<FocusHeard::News>{{QAccessible::Button, lands->text().toStdString()}}))
            << (forward ? "Tab" : "Shift+Tab");
    }
    for (VuroXamlHandle handle : {last_handle, drawing, first_handle, root}) vuro_xaml_destroy(handle);
}

// A section list taking the keyboard, by Tab or with its window as it
// becomes active, is heard as the row the keyboard is on, once: a reader
// heard the row and then the nameless list. The row the keyboard moves to
// is heard as Qt tells it; the program choosing a row while the keyboard is
// elsewhere is no news.
TEST_F(FocusNewsTest, ASectionListTakingTheKeyboardIsHeardAsItsRow) {
    QWidget window;
    VuroXamlHandle list = vuro_xaml_navlist_new(3, nullptr, 0);
    auto* view = static_cast<QListWidget*>(qt::widget_of(list));
    view->setParent(&window);
    view->resize(240, 200);
    auto* field = new QLineEdit(&window);
    field->move(0, 210);
    vuro_xaml_navlist_set_items(list, "General\nSearch", "");
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(field));
    FocusHeard news;
    const std::vector<FocusHeard::News> general = {{QAccessible::ListItem, "General"}};

    vuro_xaml_navlist_set_selected(list, 0);
    pump_pending();
    EXPECT_EQ(news.take(), std::vector<FocusHeard::News>{}) << "chosen with the keyboard elsewhere";

    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pump_until([&] { return view->hasFocus(); }));
    pump_pending();
    EXPECT_EQ(news.take(), general) << "by Tab";

    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(pump_until([&] { return view->hasFocus(); }));
    pump_pending();
    EXPECT_EQ(news.take(), general) << "with its window";

    view->setCurrentRow(1);  // as Down moves it
    pump_pending();
    EXPECT_EQ(news.take(), (std::vector<FocusHeard::News>{{QAccessible::ListItem, "Search"}})) << "moved to";
    vuro_xaml_destroy(list);
}

// What a click asks for, posted as the framework posts it: the button
// goes and the field takes the keyboard.
struct ButtonTakenAway {
    VuroXamlHandle button = nullptr;
    QWidget* field = nullptr;
    static void run(void* data) {
        auto* away = static_cast<ButtonTakenAway*>(data);
        vuro_xaml_destroy(std::exchange(away->button, nullptr));
        away->field->setFocus(Qt::OtherFocusReason);
    }
};

// A button given the keyboard by a click is heard once what the click asked
// for has run, and only if it still holds the keyboard: a click on a
// sheet's Done that closes the sheet was heard on a button gone by the time
// a reader read it, before the field the keyboard went on to.
TEST_F(FocusNewsTest, AButtonTakenAwayByItsClickIsNotHeard) {
    VuroXamlHandle root = vuro_xaml_window_root(open_window());
    VuroXamlHandle field = add_field(root);
    vuro_xaml_set_accessibility(field, "Address Bar", nullptr, nullptr, 0, 0, 0);
    QWidget* edit = qt::widget_of(field);
    ButtonTakenAway away{.field = edit};
    for (const bool taken_away : {false, true}) {
        SCOPED_TRACE(taken_away ? "taken away" : "kept");
        QPushButton* button = nullptr;
        away.button = xaml_test::add_button(root, "Done", 40, button);
        QObject::connect(button, &QPushButton::clicked, [&away, taken_away] {
            if (taken_away) vuro_xaml_post(&ButtonTakenAway::run, &away);
        });
        ASSERT_TRUE(xaml_test::show_with_keyboard_on(edit));
        pump_pending();
        FocusHeard news;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(pump_until([&] { return (taken_away ? edit : static_cast<QWidget*>(button))->hasFocus(); }));
        pump_pending();
        const std::vector<FocusHeard::News> heard = {taken_away
                                                         ? FocusHeard::News{QAccessible::EditableText, "Address Bar"}
                                                         : FocusHeard::News{QAccessible::Button, "Done"}};
        EXPECT_EQ(news.take(), heard);
        if (away.button != nullptr) vuro_xaml_destroy(std::exchange(away.button, nullptr));
    }
    // A list clicked into is heard as the row clicked, as Qt tells it, with
    // nothing of the list after it.
    auto* list = new QListWidget(edit->window());
    list->addItems({"Today", "Yesterday"});
    list->setGeometry(0, 80, 200, 100);
    list->show();
    pump_pending();
    FocusHeard news;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(pump_until([&] { return list->hasFocus(); }));
    pump_pending();
    EXPECT_EQ(news.take(), (std::vector<FocusHeard::News>{{QAccessible::ListItem, "Yesterday"}}));
    delete list;
    vuro_xaml_destroy(field);
    vuro_xaml_destroy(root);
}

// What a key press on an error page's Try Again asks for: the page's
// view, the button with it, goes at once, and the page takes the keyboard
// in a call posted for after.
struct FieldTakesKeyboard {
    QWidget* field = nullptr;
    static void run(void* data) { static_cast<FieldTakesKeyboard*>(data)->field->setFocus(Qt::OtherFocusReason); }
};

// Qt hands the keyboard on to the window's next control (the bar's Back) as
// the control that has it is taken away: a reader heard that control take
// it and then the one the program gave it to. It hears only where the
// keyboard ends, and the next control if the keyboard stays there.
TEST_F(FocusNewsTest, AControlTakenAwayWithTheKeyboardIsHeardOnlyWhereTheKeyboardEnds) {
    VuroXamlHandle root = vuro_xaml_window_root(open_window());
    QPushButton* back = nullptr;
    VuroXamlHandle back_handle = xaml_test::add_button(root, "Back", 0, back);
    VuroXamlHandle field = add_field(root);
    vuro_xaml_set_frame(field, 0, 40, 200, 30);
    vuro_xaml_set_accessibility(field, "Address Bar", nullptr, nullptr, 0, 0, 0);
    FieldTakesKeyboard takes{.field = qt::widget_of(field)};
    for (const bool given_on : {true, false}) {
        SCOPED_TRACE(given_on ? "given on by the program" : "left where Qt handed it");
        QPushButton* retry = nullptr;
        VuroXamlHandle retry_handle = xaml_test::add_button(root, "Try Again", 80, retry);
        ASSERT_TRUE(xaml_test::show_with_keyboard_on(retry));
        pump_pending();
        FocusHeard news;
        if (given_on) vuro_xaml_post(&FieldTakesKeyboard::run, &takes);
        vuro_xaml_remove_child(root, retry_handle);
        QWidget* ends_on = given_on ? takes.field : static_cast<QWidget*>(back);
        ASSERT_TRUE(pump_until([&] { return ends_on->hasFocus(); }));
        pump_pending();
        const std::vector<FocusHeard::News> heard = {given_on
                                                         ? FocusHeard::News{QAccessible::EditableText, "Address Bar"}
                                                         : FocusHeard::News{QAccessible::Button, "Back"}};
        EXPECT_EQ(news.take(), heard);
        vuro_xaml_destroy(retry_handle);
    }
    vuro_xaml_destroy(field);
    vuro_xaml_destroy(back_handle);
    vuro_xaml_destroy(root);
}

// A question over the browser window waits while Settings is in front and
// comes up as its window comes back: the window took the keyboard first and
// a reader heard its field take it, then the question. The question alone
// is heard; with none waiting, the field is heard as ever.
TEST_F(FocusNewsTest, AWindowComingBackUnderItsWaitingQuestionIsHeardAsTheQuestion) {
    VuroXamlWindow* main = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(main);
    VuroXamlHandle field = add_field(root);
    vuro_xaml_set_accessibility(field, "Address Bar", nullptr, nullptr, 0, 0, 0);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(qt::widget_of(field)));
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 200, 150, 4, 1, nullptr);
    vuro_xaml_window_show(settings);
    QWidget* settings_window = settings->window.data();
    const auto settings_in_front = [&] {
        settings_window->activateWindow();
        return pump_until([&] { return QApplication::activeWindow() == settings_window; });
    };
    ASSERT_TRUE(settings_in_front());
    vuro_xaml_present_dialog(1, "", "Leave page?", "Yes\x1FNo", "", main);
    QDialog* question = qt::presentations().find(1);
    ASSERT_NE(question, nullptr);
    pump_pending();
    ASSERT_FALSE(question->isVisible());
    {
        FocusHeard news;
        vuro_xaml_window_activate(main);
        ASSERT_TRUE(pump_until([&] {
            return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == question;
        }));
        pump_pending();
        EXPECT_EQ(news.take(), (std::vector<FocusHeard::News>{{QAccessible::Button, "Yes"}}));
    }
    vuro_xaml_dismiss(1);
    ASSERT_TRUE(pump_until([&] { return QApplication::activeWindow() == main->window.data(); }));
    ASSERT_TRUE(settings_in_front());
    {
        FocusHeard news;
        vuro_xaml_window_activate(main);
        ASSERT_TRUE(pump_until([&] { return qt::widget_of(field)->hasFocus(); }));
        pump_pending();
        EXPECT_EQ(news.take(), (std::vector<FocusHeard::News>{{QAccessible::EditableText, "Address Bar"}}));
    }
    vuro_xaml_window_destroy(settings);
    vuro_xaml_destroy(field);
    vuro_xaml_destroy(root);
}

using ReaderNewsTest = FocusNewsTest;

// The framework hands an element its semantics again whenever a view
// around it is built anew (the bar's Reload button as the page's title
// changes), most often unchanged: a reader on the element heard its name,
// or its description, said again each time. Only a change is news.
TEST_F(ReaderNewsTest, NamesAndDescriptionsGivenAgainUnchangedAreNoNews) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    QPushButton* button = nullptr;
    VuroXamlHandle handle = xaml_test::add_button(root, "", 0, button);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(button));
    vuro_xaml_set_accessibility(handle, "Reload Page", "Alpha page", "", 1, 0, 0);
    pump_pending();
    for (const QAccessible::Event kind : {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
        FocusHeard news(kind);
        for (int again = 0; again < 2; ++again)
            vuro_xaml_set_accessibility(handle, "Reload Page", "Alpha page", "", 1, 0, 0);
        pump_pending();
        EXPECT_EQ(news.take(), std::vector<FocusHeard::News>{}) << "given again, news of kind " << kind;
    }
    FocusHeard names(QAccessible::NameChanged);
    vuro_xaml_set_accessibility(handle, "Stop Loading", "Alpha page", "", 1, 0, 0);
    pump_pending();
    EXPECT_EQ(names.take(), (std::vector<FocusHeard::News>{{QAccessible::Button, "Stop Loading"}}));
    vuro_xaml_destroy(handle);
    vuro_xaml_destroy(root);
}

// A button given a new label (a running download's Cancel becoming Remove
// from List as it ends) is renamed once; one the program names itself is
// not renamed by its label at all. Qt told of the new text, and the layer
// again of the name it gave by it.
TEST_F(ReaderNewsTest, ARelabelledButtonIsHeardRenamedOnce) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle handle = vuro_xaml_button_new("Cancel", 0, [](VuroCtx) {});
    vuro_xaml_add_child(root, handle);
    vuro_xaml_set_frame(handle, 0, 0, 200, 30);
    auto* button = qobject_cast<QPushButton*>(vuro::xaml::qt::widget_of(handle));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(button));
    vuro_xaml_button_set_content(handle, "Cancel", nullptr, nullptr, nullptr, 0);
    pump_pending();
    {
        FocusHeard names(QAccessible::NameChanged);
        vuro_xaml_button_set_content(handle, "Remove from List", nullptr, nullptr, nullptr, 0);
        pump_pending();
        EXPECT_EQ(names.take(), (std::vector<FocusHeard::News>{{QAccessible::Button, "Remove from List"}}));
    }
    vuro_xaml_set_accessibility(handle, "Dismiss", "", "", 1, 0, 0);
    pump_pending();
    FocusHeard names(QAccessible::NameChanged);
    vuro_xaml_button_set_content(handle, "Cancel", nullptr, nullptr, nullptr, 0);
    pump_pending();
    EXPECT_EQ(names.take(), std::vector<FocusHeard::News>{}) << "named by the program, not by its label";
    EXPECT_EQ(button->text(), "Cancel");
    vuro_xaml_destroy(handle);
    vuro_xaml_destroy(root);
}

void no_list_sync(VuroXamlHandle) {}
void no_row_event(VuroXamlHandle, std::int32_t, std::int32_t) {}

// The row the keyboard is on reading otherwise under it, as a download's row
// does as the download ends, is heard renamed once; its progress steps, read
// while its bar runs, are not, nor is another row's change. A reader on the
// row heard nothing as the download ended.
TEST_F(ReaderNewsTest, TheRowWithTheKeyboardIsHeardRenamedOnceItsProgressEnds) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    QPushButton* before = nullptr;
    VuroXamlHandle before_handle = xaml_test::add_button(root, "Search", 0, before);
    VuroXamlHandle list =
        vuro_winui_list_new(44, 1, 1, 0, &no_list_sync, &no_row_event, nullptr, nullptr, nullptr, nullptr);
    vuro_xaml_add_child(root, list);
    vuro_xaml_set_frame(list, 0, 40, 200, 200);
    vuro_winui_list_frame(list, 200, 200);
    vuro_winui_list_reload(list, 2);
    vuro_winui_list_layout(list);
    std::vector<VuroListCellInfo> cells(2, VuroListCellInfo{nullptr, -1, 0, 0.0, 0});
    ASSERT_EQ(vuro_winui_list_cells(list, cells.data(), 2), 2);
    std::vector<VuroXamlHandle> made;
    const auto add = [&](VuroXamlHandle cell, VuroXamlHandle part) {
        vuro_xaml_add_child(cell, part);
        made.push_back(part);
        return part;
    };
    VuroXamlHandle sizes[2] = {};
    VuroXamlHandle bar = nullptr;
    for (const VuroListCellInfo& cell : cells) {
        add(cell.cell, vuro_xaml_label_new(cell.row == 0 ? "tides.bin" : "notes.bin", 0));
        sizes[cell.row] = add(cell.cell, vuro_xaml_label_new("1.0 KB of 2.0 KB", 0));
        if (cell.row == 0) bar = add(cell.cell, vuro_xaml_progress_new(1, 50));
        vuro_winui_list_bind_cell(list, cell.cell, cell.token, 200, 44);
    }
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(before));
    // Heard where the bridge hears, behind what the layer stands in front of it.
    FocusHeard news(QAccessible::NameChanged);
    QTest::keyClick(before->window()->windowHandle(), Qt::Key_Tab);
    ASSERT_TRUE(xaml_test::pump_until([&] { return qt::widget_of(list)->hasFocus(); }));
    pump_pending();
    news.take();
    const auto rows_renamed = [&] {
        std::vector<FocusHeard::News> rows;
        for (const FocusHeard::News& told : news.take()) {
            if (told.role == QAccessible::ListItem) rows.push_back(told);
        }
        return rows;
    };

    vuro_xaml_label_set_text(sizes[0], "1.5 KB of 2.0 KB");
    vuro_xaml_label_set_text(sizes[1], "2.0 KB");
    pump_pending();
    EXPECT_EQ(rows_renamed(), std::vector<FocusHeard::News>{}) << "a step, and another row";

    vuro_xaml_set_visible(bar, 0);
    vuro_xaml_label_set_text(sizes[0], "2.0 KB");
    pump_pending();
    EXPECT_EQ(rows_renamed(), (std::vector<FocusHeard::News>{{QAccessible::ListItem, "tides.bin, 2.0 KB"}}));
    for (auto it = made.rbegin(); it != made.rend(); ++it) vuro_xaml_destroy(*it);
    vuro_winui_list_destroy(list);
    for (VuroXamlHandle handle : {list, before_handle, root}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace focus_news_test
