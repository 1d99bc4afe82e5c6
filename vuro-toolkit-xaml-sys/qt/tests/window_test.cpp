// The main window, containers drawn in it, covers and keys.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QQuickWidget>
#include <QTest>

#include "canvas_widget.hpp"
#include "common/accelerators.hpp"
#include "elements.hpp"
#include "host_window.hpp"
#include "support.hpp"
#include "vuro/xaml/accessibility.h"
#include "vuro/xaml/controls.h"
#include "vuro/xaml/images.h"
#include "vuro/xaml/list.h"
#include "vuro/xaml/qt_widgets.hpp"

namespace window_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_pending;
using xaml_test::pump_until;

QWidget* widget(VuroXamlHandle handle) { return qt::widget_of(handle); }

qt::BackgroundRect* background_of(VuroXamlHandle container) {
    auto children = qt::child_widgets(widget(container));
    return children.empty() ? nullptr : dynamic_cast<qt::BackgroundRect*>(children.front());
}

using Window = xaml_test::QtLayer;

// A window that only renders a widget's content out of sight (a quick
// widget's, of the kind the web view draws with) is none of the
// application's windows to a reader, who found each as a hidden frame
// named "Offscreen" beside the program's own.
TEST_F(Window, TheApplicationListsNoWindowThatOnlyRendersOutOfSight) {
    QWidget shown;
    new QQuickWidget(&shown);
    shown.show();
    pump_pending();
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    bool lists_shown = false;
    for (int i = 0; i < app->childCount(); ++i) {
        QAccessibleInterface* window = app->child(i);
        ASSERT_NE(window, nullptr) << i;
        EXPECT_EQ(app->indexOfChild(window), i);
        EXPECT_EQ(window->object()->inherits("QQuickWindow"), false) << window->text(QAccessible::Name).toStdString();
        lists_shown = lists_shown || window->object() == &shown;
    }
    EXPECT_TRUE(lists_shown);
}

// An open menu is among the application's windows, as its parent says,
// where Qt left every popup out; once closed it is not.
TEST_F(Window, TheApplicationListsAnOpenMenu) {
    QWidget shown;
    shown.show();
    QMenu menu;
    menu.addAction(QStringLiteral("New Tab"));
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    const auto holds_menu = [&] {
        for (int i = 0; i < app->childCount(); ++i) {
            QAccessibleInterface* window = app->child(i);
            if (window != nullptr && window->object() == &menu) return app->indexOfChild(window) == i;
        }
        return false;
    };
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(pump_until([&] { return menu.isVisible(); }));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parent(), app);
    EXPECT_TRUE(holds_menu());
    menu.close();
    ASSERT_TRUE(pump_until([&] { return !menu.isVisible(); }));
    EXPECT_FALSE(holds_menu());
}

TEST_F(Window, GrabbedWindowShowsAColouredContainer) {
    VuroXamlWindow* window = vuro_xaml_window_new("Smoke", 200, 150, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle box = vuro_xaml_container_new();
    vuro_xaml_add_child(root, box);
    vuro_xaml_set_frame(box, 20, 30, 60, 40);
    vuro_xaml_container_set_background(box, 0xFF3366CC);

    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    ASSERT_NE(top, nullptr);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(top->grab().save(&buffer, "PNG"));
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), QSize(200, 150));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(0x33, 0x66, 0xCC));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(0xF3, 0xF3, 0xF3));  // the light page background
    vuro_xaml_destroy(box);
    vuro_xaml_destroy(root);
}

int g_closes = 0;
void count_close() { ++g_closes; }
std::vector<std::int32_t> g_activations;
void record_activation(std::int32_t state) { g_activations.push_back(state); }
std::vector<std::pair<int, int>> g_sizes;
void record_size(std::int32_t width, std::int32_t height) { g_sizes.emplace_back(width, height); }

TEST_F(Window, CloseRequestsAndSizeReports) {
    g_closes = 0;
    g_sizes.clear();
    VuroXamlWindow* window = open_window(320, 240);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    EXPECT_FALSE(top->close());  // nothing closes the main window but the framework
    EXPECT_EQ(g_closes, 0);
    vuro_xaml_set_close_callback(&count_close);
    top->close();
    EXPECT_EQ(g_closes, 1);
    EXPECT_TRUE(top->isVisible());

    vuro_xaml_window_set_main(window, &record_size);
    EXPECT_EQ(g_sizes, (std::vector<std::pair<int, int>>{{320, 240}}));
    top->resize(400, 300);
    ASSERT_TRUE(pump_until([] { return g_sizes.size() == 2; }));
    EXPECT_EQ(g_sizes.back(), (std::pair<int, int>{400, 300}));
    double width = 0, height = 0;
    vuro_xaml_window_metrics(nullptr, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);

    g_activations.clear();
    vuro_xaml_set_activate_callback(&record_activation);
    QEvent change(QEvent::ActivationChange);
    QApplication::sendEvent(top, &change);
    ASSERT_EQ(g_activations.size(), 1u);
    EXPECT_EQ(g_activations[0], top->isActiveWindow() ? 2 : 3);
}

TEST_F(Window, BackgroundIsInsertedInFrontOfExistingChildrenAndReused) {
    VuroXamlHandle container = vuro_xaml_container_new();
    VuroXamlHandle child = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 0, 0, 80, 60);
    vuro_xaml_add_child(container, child);
    EXPECT_EQ(background_of(container), nullptr);
    vuro_xaml_container_set_background(container, 0xFF102030);
    qt::BackgroundRect* background = background_of(container);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->objectName(), "vuro_bg");
    EXPECT_EQ(background->geometry(), QRect(0, 0, 80, 60));
    vuro_xaml_container_set_background(container, 0xFF405060);
    EXPECT_EQ(background_of(container), background);
    EXPECT_EQ(qt::child_widgets(widget(container)).size(), 2u);
    EXPECT_EQ(background->fill_color(), QColor(0x40, 0x50, 0x60));
    vuro_xaml_set_frame(container, 0, 0, 100, 70);
    EXPECT_EQ(background->size(), QSize(100, 70));
    vuro_xaml_destroy(child);
    vuro_xaml_destroy(container);
}

TEST_F(Window, CardLookAndAnimatedBackground) {
    VuroXamlHandle card = vuro_xaml_container_new();
    vuro_xaml_container_set_card(card, 8);
    qt::BackgroundRect* background = background_of(card);
    EXPECT_EQ(background->theme_fill(), "CardBackgroundFillColorDefaultBrush");
    EXPECT_EQ(background->radius(), 8);
    vuro_xaml_container_animate_background(card, 0xFF0000FF, 300, 2);  // not a solid brush: replaced at once
    EXPECT_EQ(background->fill_color(), QColor(0, 0, 255));

    vuro_xaml_container_animate_background(card, 0xFF00FF00, 80, 0);
    EXPECT_EQ(background->fill_color(), QColor(0, 0, 255));
    ASSERT_TRUE(pump_until([&] { return background->fill_color() == QColor(0, 255, 0); }));

    vuro_xaml_set_theme(2);
    VuroXamlHandle dark_card = vuro_xaml_container_new();
    vuro_xaml_container_set_card(dark_card, 4);
    EXPECT_EQ(background_of(dark_card)->fill_color(), QColor::fromRgba(0x14808080));
    EXPECT_EQ(vuro_xaml_is_dark(), 1);
    vuro_xaml_destroy(card);
    vuro_xaml_destroy(dark_card);
}

TEST_F(Window, RoundedCornersClipToTheCurrentSize) {
    VuroXamlHandle container = vuro_xaml_container_new();
    vuro_xaml_set_frame(container, 0, 0, 100, 50);
    vuro_xaml_container_set_corner(container, 10);
    EXPECT_EQ(widget(container)->mask().boundingRect(), QRect(0, 0, 100, 50));
    EXPECT_FALSE(widget(container)->mask().contains(QPoint(0, 0)));  // the corner is cut away
    vuro_xaml_set_frame(container, 0, 0, 160, 90);
    EXPECT_EQ(widget(container)->mask().boundingRect(), QRect(0, 0, 160, 90));
    EXPECT_EQ(background_of(container)->radius(), 10);
    vuro_xaml_destroy(container);
}

// A rounded container's clip keeps the smooth edge of its background, or of
// the background of a container or a list reaching into its corners (a
// coloured circle of two decorations, a sheet's list), and a picture filling it follows its
// curve at the screen's pixels: drawn at 100%, 150% and 200%, the pixels are those of the same
// rounded rectangle painted with antialiasing (the picture's, without, one
// screen pixel off), where the clip, whole pixels of the unscaled size, cut
// the curve into steps one unscaled pixel deep.
TEST_F(Window, RoundedCornersKeepASmoothEdgeAtEveryScale) {
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(QColor(0x20, 0x60, 0xA0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    enum class Fill { own_background, child_background, list, picture };
    for (const Fill fill : {Fill::own_background, Fill::child_background, Fill::list, Fill::picture}) {
        SCOPED_TRACE(static_cast<int>(fill));
        VuroXamlHandle container = vuro_xaml_container_new();
        vuro_xaml_set_frame(container, 0, 0, 60, 40);
        vuro_xaml_container_set_corner(container, 12);
        VuroXamlHandle child = nullptr;
        if (fill == Fill::own_background) vuro_xaml_container_set_background(container, 0xFF2060A0);
        if (fill == Fill::child_background) {
            child = vuro_xaml_container_new();
            vuro_xaml_container_set_background(child, 0xFF2060A0);
        }
        if (fill == Fill::list)
            child = vuro_winui_list_new(
                20, 0, 0, 0, [](VuroXamlHandle) {}, [](VuroXamlHandle, int32_t, int32_t) {}, nullptr, nullptr, nullptr,
                nullptr);
        if (fill == Fill::picture) child = vuro_xaml_image_new_from_bytes(png.constData(), int32_t(png.size()), 2);
        // The child's background reaches into the lower corners only, as a sheet's list does.
        const QRect covered =
            fill == Fill::child_background || fill == Fill::list ? QRect(0, 16, 60, 24) : QRect(0, 0, 60, 40);
        if (child != nullptr) {
            vuro_xaml_add_child(container, child);
            vuro_xaml_set_frame(child, covered.x(), covered.y(), covered.width(), covered.height());
        }
        const auto draw = [&](double scale) {
            QImage drawn(qRound(60 * scale), qRound(40 * scale), QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(scale);
            drawn.fill(Qt::transparent);
            widget(container)->render(&drawn, {}, {}, QWidget::DrawChildren);
            return drawn;
        };
        ASSERT_TRUE(pump_until([&] { return qAlpha(draw(1).pixel(30, 30)) == 255; }));
        for (const double scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(scale);
            const QImage drawn = draw(scale);
            QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
            expected.setDevicePixelRatio(scale);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0x20, 0x60, 0xA0));
                painter.setClipRect(covered);
                painter.drawRoundedRect(QRectF(0, 0, 60, 40), 12, 12);
            }
            int worst = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const int wanted = qAlpha(expected.pixel(x, y));
                    // A clip without antialiasing takes or leaves each pixel on the curve whole.
                    if (wanted != 0 && wanted != 255 && fill == Fill::picture) continue;
                    worst = std::max(worst, std::abs(qAlpha(drawn.pixel(x, y)) - wanted));
                }
            }
            EXPECT_LE(worst, fill == Fill::picture ? 0 : 8);
        }
        if (fill == Fill::list) vuro_winui_list_destroy(child);
        if (child != nullptr) vuro_xaml_destroy(child);
        vuro_xaml_destroy(container);
    }
}

class KeyCounter final : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        ++presses;
        event->accept();
    }
};

std::vector<VuroCtx> g_escapes;
void record_escape(VuroCtx ctx) { g_escapes.push_back(ctx); }

bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST_F(Window, EscapeWithinACoverGoesToItsCallbackOnly) {
    g_escapes.clear();
    VuroXamlHandle cover = vuro_xaml_container_new();
    auto* focus = new KeyCounter();
    VuroXamlHandle inner = qt::new_handle(focus);
    vuro_xaml_add_child(cover, inner);
    vuro_xaml_cover_escape(cover, 9, &record_escape);
    press(focus, Qt::Key_Escape);
    press(focus, Qt::Key_Escape);
    EXPECT_EQ(g_escapes, (std::vector<VuroCtx>{9, 9}));
    EXPECT_EQ(focus->presses, 0);
    press(focus, Qt::Key_Escape, Qt::ShiftModifier);  // the accelerator has no modifiers
    press(focus, Qt::Key_A);
    EXPECT_EQ(g_escapes.size(), 2u);
    EXPECT_EQ(focus->presses, 2);
    vuro_xaml_destroy(inner);
    vuro_xaml_destroy(cover);
}

void focus_widget(void* data) { static_cast<QWidget*>(data)->setFocus(Qt::OtherFocusReason); }

// Two fields on a window's root, the window shown and active.
struct TwoFields {
    VuroXamlHandle root;
    QLineEdit* first;
    QLineEdit* second;
    VuroXamlHandle first_handle;
    VuroXamlHandle second_handle;
};

TwoFields two_fields_in_active_window(VuroXamlWindow* window) {
    TwoFields made{vuro_xaml_window_root(window), new QLineEdit(), new QLineEdit(), nullptr, nullptr};
    made.first_handle = qt::new_handle(made.first);
    made.second_handle = qt::new_handle(made.second);
    vuro_xaml_add_child(made.root, made.first_handle);
    vuro_xaml_add_child(made.root, made.second_handle);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);
    return made;
}

// Ctrl+L, then typing at once: the focus move the shortcut posted must be
// in place before the next key from the window system is routed, or that
// key goes to the page.
TEST_F(Window, ACallPostedBeforeAKeyFromTheWindowSystemRunsBeforeTheKeyIsRouted) {
    const auto [root, page, field, page_handle, field_handle] = two_fields_in_active_window(open_window());
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    page->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == page; }));

    vuro_xaml_post(&focus_widget, field);
    QTest::keyClick(top->windowHandle(), Qt::Key_W, Qt::NoModifier);
    EXPECT_EQ(field->text(), "w");
    EXPECT_EQ(page->text(), "");

    // A key the program sends itself is no window-system input: it is
    // routed at once, and the posted call runs in its turn.
    vuro_xaml_post(&focus_widget, page);
    QKeyEvent sent(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, "e");
    QApplication::sendEvent(top->windowHandle(), &sent);
    EXPECT_EQ(field->text(), "we");
    pump_pending();
    EXPECT_EQ(QApplication::focusWidget(), page);
    vuro_xaml_destroy(field_handle);
    vuro_xaml_destroy(page_handle);
    vuro_xaml_destroy(root);
}

// A hidden cover on `root` that holds the keyboard while it is shown.
VuroXamlHandle keyboard_cover(VuroXamlHandle root) {
    VuroXamlHandle cover = vuro_xaml_container_new();
    vuro_xaml_set_visible(cover, 0);
    vuro_xaml_add_child(root, cover);
    vuro_xaml_cover_hold_keyboard(cover);
    return cover;
}

// A shown cover that holds the keyboard: typed text and Escape must not
// reach the window's field behind it.
TEST_F(Window, AShownCoverTakesTheKeyboardAndGivesItBackWhenHidden) {
    g_escapes.clear();
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    auto* behind = new QLineEdit();
    VuroXamlHandle behind_handle = qt::new_handle(behind);
    vuro_xaml_add_child(root, behind_handle);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);

    for (const bool with_input : {true, false}) {
        SCOPED_TRACE(with_input ? "a cover with an input field" : "a cover without one");
        VuroXamlHandle cover = keyboard_cover(root);
        vuro_xaml_cover_escape(cover, 7, &record_escape);
        auto* field = new QLineEdit();
        VuroXamlHandle field_handle = qt::new_handle(field);
        if (with_input) vuro_xaml_add_child(cover, field_handle);
        QWidget* expected = with_input ? static_cast<QWidget*>(field) : widget(cover);

        behind->setFocus();
        ASSERT_TRUE(pump_until([&] { return behind->hasFocus(); }));
        vuro_xaml_set_visible(cover, 1);
        ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == expected; }));
        press(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(g_escapes.size(), with_input ? 1u : 2u);
        vuro_xaml_set_visible(cover, 0);
        EXPECT_TRUE(pump_until([&] { return behind->hasFocus(); }));
        vuro_xaml_destroy(field_handle);
        vuro_xaml_destroy(cover);
    }
    vuro_xaml_destroy(behind_handle);
    vuro_xaml_destroy(root);
}

// A field behind two covers holding the keyboard, asked to take it (the
// fresh tab's address field under the library and the overview over it),
// takes it once the lower cover hides, not now nor as the upper one hides;
// asked to give it up meanwhile, the keyboard goes back where it was.
TEST_F(Window, AFieldAskedForTheKeyboardBehindCoversTakesItAsTheyHide) {
    const auto [root, before, field, before_handle, field_handle] = two_fields_in_active_window(open_window());

    for (const bool withdrawn : {false, true}) {
        SCOPED_TRACE(withdrawn ? "the request withdrawn" : "the request kept");
        before->setFocus();
        ASSERT_TRUE(pump_until([&] { return before->hasFocus(); }));
        VuroXamlHandle lower = keyboard_cover(root);
        auto* search = new QLineEdit();
        VuroXamlHandle search_handle = qt::new_handle(search);
        vuro_xaml_add_child(lower, search_handle);
        VuroXamlHandle upper = keyboard_cover(root);
        vuro_xaml_set_visible(lower, 1);
        ASSERT_TRUE(pump_until([&] { return search->hasFocus(); }));
        vuro_xaml_set_visible(upper, 1);
        ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == widget(upper); }));

        vuro_xaml_set_focused(field_handle, 1);
        pump_pending();
        EXPECT_EQ(QApplication::focusWidget(), widget(upper));
        if (withdrawn) vuro_xaml_set_focused(field_handle, 0);
        vuro_xaml_set_visible(upper, 0);
        EXPECT_TRUE(pump_until([&] { return search->hasFocus(); }));
        vuro_xaml_set_visible(lower, 0);
        QLineEdit* expected = withdrawn ? before : field;
        EXPECT_TRUE(pump_until([&] { return expected->hasFocus(); }));
        vuro_xaml_destroy(upper);
        vuro_xaml_destroy(search_handle);
        vuro_xaml_destroy(lower);
    }
    vuro_xaml_destroy(field_handle);
    vuro_xaml_destroy(before_handle);
    vuro_xaml_destroy(root);
}

// A cover that hides after what had the keyboard before it went (a page
// whose tab closed under the library) gives it to the one shown widget
// marked to take it back, not to nothing; with two shown, to neither.
TEST_F(Window, ACoverGivesTheKeyboardToTheShownTakerWhenWhatHadItWent) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle button_handle = qt::new_handle(new QPushButton("Home"));
    auto* taker = new QLineEdit();
    auto* second = new QLineEdit();
    VuroXamlHandle taker_handle = qt::new_handle(taker);
    VuroXamlHandle second_handle = qt::new_handle(second);
    for (auto handle : {button_handle, taker_handle, second_handle}) vuro_xaml_add_child(root, handle);
    vuro_xaml_take_keyboard_back_from_covers(taker);
    vuro_xaml_take_keyboard_back_from_covers(second);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);

    for (const bool two_shown : {false, true}) {
        SCOPED_TRACE(two_shown ? "two takers shown" : "one taker shown");
        vuro_xaml_set_visible(second_handle, two_shown ? 1 : 0);
        auto* gone = new QLineEdit();
        VuroXamlHandle gone_handle = qt::new_handle(gone);
        vuro_xaml_add_child(root, gone_handle);
        gone->setFocus();
        ASSERT_TRUE(pump_until([&] { return gone->hasFocus(); }));
        VuroXamlHandle cover = keyboard_cover(root);
        vuro_xaml_set_visible(cover, 1);
        ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == widget(cover); }));
        vuro_xaml_destroy(gone_handle);
        delete gone;
        vuro_xaml_set_visible(cover, 0);
        pump_pending();
        if (two_shown) {
            EXPECT_FALSE(taker->hasFocus() || second->hasFocus());
        } else {
            EXPECT_TRUE(pump_until([&] { return taker->hasFocus(); }));
        }
        vuro_xaml_destroy(cover);
    }
    for (auto handle : {button_handle, taker_handle, second_handle, root}) vuro_xaml_destroy(handle);
}

// A cover shown while another window is active, as the library a download's
// question opens as it closes, has its field take the keyboard once its own
// window is active again; the cover itself took it, as the window had no
// keyboard to ask about.
TEST_F(Window, ACoverShownBehindAnotherWindowGivesItsFieldTheKeyboardOnceActive) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QWidget question;
    question.show();
    QApplication::setActiveWindow(&question);
    VuroXamlHandle cover = vuro_xaml_container_new();
    vuro_xaml_set_visible(cover, 0);
    vuro_xaml_add_child(root, cover);
    vuro_xaml_cover_hold_keyboard(cover);
    auto* field = new QLineEdit();
    VuroXamlHandle field_handle = qt::new_handle(field);
    vuro_xaml_add_child(cover, field_handle);

    vuro_xaml_set_visible(cover, 1);
    ASSERT_TRUE(pump_until([&] { return widget(cover)->isVisible(); }));
    question.hide();
    QApplication::setActiveWindow(top);
    EXPECT_TRUE(pump_until([&] { return QApplication::focusWidget() == field; }))
        << "the keyboard is on " << (QApplication::focusWidget() != nullptr ? "another widget" : "nothing");
    for (auto handle : {field_handle, cover, root}) vuro_xaml_destroy(handle);
}

// A cover shown as a dialog over the window closes (a download's question
// and then the downloads list) gives the keyboard back, once hidden, to the
// control the window had given it to before the dialog, not to the next
// control in Tab order (the Back button, which a Space then pressed).
TEST_F(Window, ACoverShownAsADialogClosesGivesTheKeyboardBackToWhereTheWindowHadIt) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    VuroXamlHandle back_handle = qt::new_handle(new QPushButton("Back"));
    auto* behind = new QLineEdit();
    VuroXamlHandle behind_handle = qt::new_handle(behind);
    vuro_xaml_add_child(root, back_handle);
    vuro_xaml_add_child(root, behind_handle);
    VuroXamlHandle cover = keyboard_cover(root);
    auto* field = new QLineEdit();
    VuroXamlHandle field_handle = qt::new_handle(field);
    vuro_xaml_add_child(cover, field_handle);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);
    behind->setFocus();
    ASSERT_TRUE(pump_until([&] { return behind->hasFocus(); }));

    for (const bool dialog_still_open : {true, false}) {
        SCOPED_TRACE(dialog_still_open ? "shown while the dialog has the keyboard" : "shown as it has closed");
        auto* dialog = new QWidget(top, Qt::Dialog);
        auto* answer = new QPushButton("Download", dialog);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        answer->setFocus();
        ASSERT_TRUE(pump_until([&] { return answer->hasFocus(); }));
        if (dialog_still_open) vuro_xaml_set_visible(cover, 1);
        delete dialog;
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        if (!dialog_still_open) vuro_xaml_set_visible(cover, 1);
        QApplication::setActiveWindow(top);
        ASSERT_TRUE(pump_until([&] { return field->hasFocus(); }));
        vuro_xaml_set_visible(cover, 0);
        EXPECT_TRUE(pump_until([&] { return behind->hasFocus(); })) << QApplication::focusWidget();
        behind->setFocus();
        ASSERT_TRUE(pump_until([&] { return behind->hasFocus(); }));
    }
    for (auto handle : {field_handle, cover, behind_handle, back_handle, root}) vuro_xaml_destroy(handle);
}

// Tab and Shift+Tab go round the controls of a shown cover that holds the
// keyboard, also from a control in a panel inside it, and never to the
// window's controls behind it; a focus put behind it comes back in at the
// next Tab, and hiding the cover gives the focus back.
TEST_F(Window, TabGoesRoundTheControlsOfACoverThatHoldsTheKeyboard) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    auto* behind = new QLineEdit();
    VuroXamlHandle behind_handle = qt::new_handle(behind);
    VuroXamlHandle behind_button = qt::new_handle(new QPushButton("Behind"));
    vuro_xaml_add_child(root, behind_handle);
    vuro_xaml_add_child(root, behind_button);
    VuroXamlHandle cover = keyboard_cover(root);
    VuroXamlHandle panel = vuro_xaml_container_new();
    auto* first = new QPushButton("First");
    auto* last = new QPushButton("Last");
    VuroXamlHandle first_handle = qt::new_handle(first);
    VuroXamlHandle last_handle = qt::new_handle(last);
    vuro_xaml_add_child(cover, panel);
    vuro_xaml_add_child(panel, first_handle);
    vuro_xaml_add_child(cover, last_handle);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);
    behind->setFocus();
    ASSERT_TRUE(pump_until([&] { return behind->hasFocus(); }));

    vuro_xaml_set_visible(cover, 1);
    ASSERT_TRUE(pump_until([&] { return QApplication::focusWidget() == first; }));
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* from;  // null: where the step before left it
        QWidget* lands;
    };
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, nullptr, last},
        {Qt::Key_Tab, Qt::NoModifier, nullptr, first},  // round from the last
        {Qt::Key_Backtab, Qt::ShiftModifier, nullptr, last},
        {Qt::Key_Tab, Qt::ShiftModifier, nullptr, first},
        {Qt::Key_Tab, Qt::NoModifier, behind, first},  // the focus was put behind the cover
        {Qt::Key_Backtab, Qt::ShiftModifier, behind, last},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " modifiers " << step.modifiers.toInt()
                                        << (step.from != nullptr ? " from behind" : ""));
        if (step.from != nullptr) step.from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(top->windowHandle(), step.key, step.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), step.lands);
    }
    vuro_xaml_set_visible(cover, 0);
    EXPECT_TRUE(pump_until([&] { return behind->hasFocus(); }));
    for (auto handle : {first_handle, last_handle, panel, cover, behind_button, behind_handle, root})
        vuro_xaml_destroy(handle);
}

// A text field in a container on the window's root.
struct FieldInContainer {
    VuroXamlHandle root;
    VuroXamlHandle container;
    QLineEdit* field;
    VuroXamlHandle field_handle;
};

FieldInContainer field_in_container(VuroXamlWindow* window) {
    FieldInContainer made{vuro_xaml_window_root(window), vuro_xaml_container_new(), new QLineEdit(), nullptr};
    made.field_handle = qt::new_handle(made.field);
    vuro_xaml_add_child(made.root, made.container);
    vuro_xaml_add_child(made.container, made.field_handle);
    return made;
}

// While a cover that holds the keyboard is shown, a screen reader finds
// nothing behind it that no one can see or reach: the window's bars and
// their controls read as not showing and hold nothing, the cover, what is in
// it and the canvases around it as showing, and all of it comes back when it
// hides.
TEST_F(Window, WhatACoverHidesReadsAsNotShowingWhileItIsShown) {
    const auto [root, bar, field, field_handle] = field_in_container(open_window());
    VuroXamlHandle cover = keyboard_cover(root);
    auto* done = new QPushButton("Done");
    VuroXamlHandle done_handle = qt::new_handle(done);
    vuro_xaml_add_child(cover, done_handle);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    ASSERT_TRUE(pump_until([&] { return field->isVisible(); }));

    struct Read {
        QWidget* widget;
        const char* what;
        bool behind;    // not showing while the cover is
        bool in_cover;  // not showing while the cover is hidden
    };
    const Read reads[] = {
        {widget(bar), "the bar", true, false},
        {field, "the bar's field", true, false},
        {widget(cover), "the cover", false, true},
        {done, "the cover's button", false, true},
        {widget(root), "the root around it", false, false},
        {top, "the window", false, false},
    };
    for (const bool shown : {false, true, false}) {
        vuro_xaml_set_visible(cover, shown ? 1 : 0);
        ASSERT_TRUE(pump_until([&] { return widget(cover)->isVisible() == shown; }));
        for (const Read& read : reads) {
            SCOPED_TRACE(testing::Message() << read.what << (shown ? " with the cover shown" : " with it hidden"));
            const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(read.widget);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->state().invisible != 0, shown ? read.behind : read.in_cover);
        }
        // Nor is the bar's content there to walk into, widgets or not.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(widget(bar))->childCount(), shown ? 0 : 1);
    }
    for (auto handle : {done_handle, cover, field_handle, bar, root}) vuro_xaml_destroy(handle);
}

// What the framework places at zero size, as it does the pages of the tabs
// not selected, reads to a screen reader as not showing, and so does all
// that is in it; placed back in sight, it reads as showing again.
TEST_F(Window, WhatIsPlacedAtZeroSizeReadsAsNotShowing) {
    const auto [root, page, field, field_handle] = field_in_container(open_window());
    vuro_xaml_set_frame(root, 0, 0, 400, 300);
    vuro_xaml_set_frame(field_handle, 8, 8, 200, 24);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    ASSERT_TRUE(pump_until([&] { return field->isVisible(); }));
    const auto invisible = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state().invisible != 0; };
    for (const bool in_sight : {true, false, true}) {
        SCOPED_TRACE(in_sight ? "in sight" : "at zero size");
        vuro_xaml_set_frame(page, 0, 0, in_sight ? 400 : 0, in_sight ? 300 : 0);
        EXPECT_EQ(invisible(widget(page)), !in_sight);
        EXPECT_EQ(invisible(field), !in_sight);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(widget(page))->childCount(), in_sight ? 1 : 0);
        EXPECT_FALSE(invisible(widget(root)));
    }
    for (auto handle : {field_handle, page, root}) vuro_xaml_destroy(handle);
}

// Tab and Shift+Tab pass over a control that the framework places at zero
// size, as it does a start page's tiles in a tab not selected, and reach it
// again once it is placed back in sight. Qt took it as shown: Tab gave it
// the keyboard, and Space pressed what no one sees.
TEST_F(Window, TabPassesOverWhatIsPlacedAtZeroSize) {
    VuroXamlHandle root = vuro_xaml_window_root(open_window());
    QPushButton* first = nullptr;
    QPushButton* tile = nullptr;
    QPushButton* last = nullptr;
    VuroXamlHandle first_handle = xaml_test::add_button(root, "First", 0, first);
    VuroXamlHandle page = vuro_xaml_container_new();
    vuro_xaml_add_child(root, page);
    VuroXamlHandle tile_handle = xaml_test::add_button(page, "Tile", 0, tile);
    VuroXamlHandle last_handle = xaml_test::add_button(root, "Last", 80, last);
    ASSERT_TRUE(xaml_test::show_with_keyboard_on(first));
    QWindow* window = first->window()->windowHandle();
    for (const bool in_sight : {false, true}) {
        SCOPED_TRACE(in_sight ? "in sight" : "at zero size");
        vuro_xaml_set_frame(page, 0, 40, in_sight ? 200 : 0, in_sight ? 30 : 0);
        first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), in_sight ? static_cast<QWidget*>(tile) : last);
        last->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), in_sight ? static_cast<QWidget*>(tile) : first);
    }
    for (auto handle : {last_handle, tile_handle, page, first_handle, root}) vuro_xaml_destroy(handle);
}

// A control placed at zero size while it holds the keyboard, as a start
// page's tile whose tab is left for another, gives it up once the layout has
// settled, so that no key presses what no one sees; a control in sight given
// the keyboard meanwhile keeps it. The tile kept the keyboard.
TEST_F(Window, WhatIsPlacedAtZeroSizeGivesUpTheKeyboard) {
    const auto [root, page, field, field_handle] = field_in_container(open_window());
    vuro_xaml_set_frame(field_handle, 0, 0, 200, 24);
    QPushButton* other = nullptr;
    VuroXamlHandle other_handle = xaml_test::add_button(root, "Other", 40, other);
    for (const bool other_takes_it : {false, true}) {
        SCOPED_TRACE(other_takes_it ? "another control takes it" : "none takes it");
        vuro_xaml_set_frame(page, 0, 0, 200, 30);
        ASSERT_TRUE(xaml_test::show_with_keyboard_on(field));
        vuro_xaml_set_frame(page, 0, 0, 0, 0);
        if (other_takes_it) other->setFocus(Qt::OtherFocusReason);
        pump_pending();
        QWidget* sink = qt::main_window()->focus_sink;
        EXPECT_EQ(QApplication::focusWidget(), other_takes_it ? static_cast<QWidget*>(other) : sink);
    }
    for (auto handle : {other_handle, field_handle, page, root}) vuro_xaml_destroy(handle);
}

// A shown sheet reads as a dialog that a screen reader names: by its first
// heading, else its first label (the framework gives a sheet no title), a
// hidden one passed over, and by a name given to it before both; it is
// described by its message, and its fields are read inside it.
TEST_F(Window, AShownSheetReadsAsADialogNamedByItsTitle) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    VuroXamlHandle sheet = vuro_xaml_container_new();
    vuro_xaml_set_visible(sheet, 0);
    vuro_xaml_add_child(root, sheet);
    vuro_xaml_cover_read_as_dialog(sheet);
    VuroXamlHandle column = vuro_xaml_container_new();
    VuroXamlHandle title = vuro_xaml_label_new("Sign In", 0);
    VuroXamlHandle message = vuro_xaml_label_new("example.org asks you to sign in.", 1);
    auto* field = new QLineEdit();
    field->setPlaceholderText("User Name");
    VuroXamlHandle field_handle = qt::new_handle(field);
    vuro_xaml_add_child(sheet, column);
    for (VuroXamlHandle row : {title, message, field_handle}) vuro_xaml_add_child(column, row);
    vuro_xaml_set_visible(sheet, 1);
    ASSERT_TRUE(pump_until([&] { return widget(sheet)->isVisible(); }));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget(sheet));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Sign In");
    // It is described by the texts between its title and its first control,
    // which a reader entering it at the field would not hear otherwise.
    EXPECT_EQ(accessible->text(QAccessible::Description), "example.org asks you to sign in.");
    VuroXamlHandle failure = vuro_xaml_label_new("The password was not accepted.", 1);
    vuro_xaml_insert_child(column, failure, 2);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              "example.org asks you to sign in. The password was not accepted.");
    QAccessibleInterface* inside = QAccessible::queryAccessibleInterface(field);
    while (inside != nullptr && inside->object() != widget(sheet)) inside = inside->parent();
    EXPECT_NE(inside, nullptr) << "the field is not read inside the sheet";

    VuroXamlHandle heading = vuro_xaml_label_new("Members", 0);
    vuro_xaml_add_child(column, heading);
    vuro_xaml_set_accessibility(heading, "", "", "", 5, 1, 0);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Members") << "a heading goes before a label";
    vuro_xaml_set_visible(heading, 0);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Sign In") << "a hidden heading is passed over";
    vuro_xaml_set_accessibility(sheet, "Account", "Signing in to example.org", "", 0, 0, 0);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Account");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Signing in to example.org");
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);

    // A plain container stays what Qt makes of it.
    EXPECT_NE(QAccessible::queryAccessibleInterface(widget(column))->role(), QAccessible::Dialog);

    // A text after the sheet's first control is its content, not its title
    // (a pane of lists under a picker, its empty list's message below).
    VuroXamlHandle pane = vuro_xaml_container_new();
    vuro_xaml_add_child(root, pane);
    vuro_xaml_cover_read_as_dialog(pane);
    VuroXamlHandle picker = qt::new_handle(new QPushButton("History"));
    VuroXamlHandle empty = vuro_xaml_label_new("Pages you visit appear here.", 0);
    for (VuroXamlHandle part : {picker, empty}) vuro_xaml_add_child(pane, part);
    ASSERT_TRUE(pump_until([&] { return widget(empty)->isVisible(); }));
    QAccessibleInterface* pane_read = QAccessible::queryAccessibleInterface(widget(pane));
    EXPECT_EQ(pane_read->role(), QAccessible::Dialog);
    EXPECT_EQ(pane_read->text(QAccessible::Name), "");
    EXPECT_EQ(pane_read->text(QAccessible::Description), "");

    // Such a pane is named by the name given to its content.
    VuroXamlHandle named = vuro_xaml_container_new();
    vuro_xaml_add_child(root, named);
    vuro_xaml_cover_read_as_dialog(named);
    VuroXamlHandle content = vuro_xaml_container_new();
    vuro_xaml_add_child(named, content);
    vuro_xaml_set_accessibility(content, "Library", "", "", 0, 0, 0);
    VuroXamlHandle named_picker = qt::new_handle(new QPushButton("History"));
    VuroXamlHandle named_empty = vuro_xaml_label_new("Pages you visit appear here.", 0);
    for (VuroXamlHandle part : {named_picker, named_empty}) vuro_xaml_add_child(content, part);
    ASSERT_TRUE(pump_until([&] { return widget(named_empty)->isVisible(); }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(widget(named))->text(QAccessible::Name), "Library");
    for (auto handle : {named_empty, named_picker, content, named, empty, picker, pane, heading, field_handle, failure,
                        message, title, column, sheet, root})
        vuro_xaml_destroy(handle);
}

// The elements of one arrangement, destroyed with it.
struct Arrangement {
    std::vector<VuroXamlHandle> handles;
    VuroXamlHandle keep(VuroXamlHandle handle) {
        handles.push_back(handle);
        return handle;
    }
    VuroXamlHandle button(const char* text) { return keep(qt::new_handle(new QPushButton(text))); }
    // With a background, which comes before every child element and is no index of theirs.
    VuroXamlHandle panel() {
        VuroXamlHandle panel = keep(vuro_xaml_container_new());
        vuro_xaml_container_set_background(panel, 0xFF808080);
        return panel;
    }
    ~Arrangement() {
        for (auto it = handles.rbegin(); it != handles.rend(); ++it) vuro_xaml_destroy(*it);
    }
};

// The panel's children as its accessible interface reports them, its background left out.
std::vector<QWidget*> accessible_children(QWidget* panel) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    std::vector<QWidget*> children;
    for (int i = 0; i < accessible->childCount(); ++i) {
        auto* child = qobject_cast<QWidget*>(accessible->child(i)->object());
        if (child != nullptr && child->objectName() != qt::BackgroundRect::name) children.push_back(child);
    }
    return children;
}

TEST_F(Window, WindowsReadAsWindowsNamedByTheirTitles) {
    // A reader announces a window it enters by its frame; a plain widget
    // read as a filler left the browser's windows without one.
    VuroXamlWindow* window = vuro_xaml_window_new("Pellix", 320, 240, 0, 0, nullptr);
    ASSERT_NE(window, nullptr);
    VuroXamlWindow* settings = vuro_xaml_window_new2("Settings", 300, 200, 7, 0, nullptr);
    ASSERT_NE(settings, nullptr);
    VuroXamlHandle content = vuro_xaml_window_lookup(settings);
    const std::vector<std::pair<QWidget*, QString>> windows = {{static_cast<QWidget*>(vuro_xaml_host_hwnd()), "Pellix"},
                                                               {widget(content)->window(), "Settings"}};
    for (const auto& [top, title] : windows) {
        ASSERT_NE(top, nullptr) << title.toStdString();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(top);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->role(), QAccessible::Window) << title.toStdString();
        EXPECT_EQ(read->text(QAccessible::Name), title);
    }
    // A window's own content stays what it was.
    VuroXamlHandle root = vuro_xaml_window_root(window);
    EXPECT_NE(QAccessible::queryAccessibleInterface(widget(root))->role(), QAccessible::Window);
    vuro_xaml_destroy(root);
    vuro_xaml_destroy(content);
    vuro_xaml_window_destroy(settings);
}

// Elements that join a shown window take their place in the tree: in the
// Tab order (Shift+Tab back), in what accessibility reads and in the
// drawing order, behind the panel's background.
TEST_F(Window, AJoiningChildTakesItsPlaceInTheTabOrderAndTheAccessibleOrder) {
    VuroXamlWindow* window = open_window();
    VuroXamlHandle root = vuro_xaml_window_root(window);
    auto* top = static_cast<QWidget*>(vuro_xaml_host_hwnd());
    top->show();
    QApplication::setActiveWindow(top);

    struct Expected {
        std::vector<VuroXamlHandle> tab_order;
        VuroXamlHandle panel;
        std::vector<VuroXamlHandle> children;
    };
    struct Case {
        const char* name;
        std::function<Expected(Arrangement&, VuroXamlHandle outer)> arrange;
    };
    const Case cases[] = {
        {"inserted between two",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle first = a.button("A"), middle = a.button("B"), last = a.button("C");
             vuro_xaml_add_child(outer, first);
             vuro_xaml_add_child(outer, last);
             vuro_xaml_insert_child(outer, middle, 1);
             return Expected{{first, middle, last}, outer, {first, middle, last}};
         }},
        {"a panel of two inserted between two",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle first = a.button("A"), last = a.button("C");
             VuroXamlHandle inner = a.panel(), b1 = a.button("B1"), b2 = a.button("B2");
             vuro_xaml_add_child(outer, first);
             vuro_xaml_add_child(outer, last);
             vuro_xaml_add_child(inner, b1);
             vuro_xaml_add_child(inner, b2);
             vuro_xaml_insert_child(outer, inner, 1);
             return Expected{{first, b1, b2, last}, outer, {first, inner, last}};
         }},
        {"appended to a panel before another",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle upper = a.panel(), lower = a.panel();
             VuroXamlHandle first = a.button("A"), middle = a.button("B"), last = a.button("C");
             vuro_xaml_add_child(outer, upper);
             vuro_xaml_add_child(outer, lower);
             vuro_xaml_add_child(upper, first);
             vuro_xaml_add_child(lower, last);
             vuro_xaml_add_child(upper, middle);
             return Expected{{first, middle, last}, upper, {first, middle}};
         }},
        // A panel made a Tab stop (a card) comes before the stops inside it,
        // whether it was made one before or after they joined it.
        {"a Tab stop panel holding a button, made one once filled",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle first = a.button("A"), last = a.button("C");
             VuroXamlHandle card = a.panel(), inside = a.button("B");
             vuro_xaml_add_child(outer, first);
             vuro_xaml_add_child(outer, last);
             vuro_xaml_add_child(card, inside);
             vuro_xaml_insert_child(outer, card, 1);
             vuro_xaml_set_tab_stop(card, 1, 0, nullptr);
             return Expected{{first, card, inside, last}, outer, {first, card, last}};
         }},
        {"a Tab stop panel filled once made one",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle first = a.button("A"), last = a.button("C");
             VuroXamlHandle card = a.panel(), inside = a.button("B");
             vuro_xaml_set_tab_stop(card, 1, 0, nullptr);
             vuro_xaml_add_child(outer, first);
             vuro_xaml_add_child(outer, last);
             vuro_xaml_insert_child(outer, card, 1);
             vuro_xaml_add_child(card, inside);
             return Expected{{first, card, inside, last}, outer, {first, card, last}};
         }},
        // A drop-down is a control of several parts; the field its choice
        // shows joins after it.
        {"a field inserted after a drop-down",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle menu = a.keep(vuro_picker_xaml_new(0, "DuckDuckGo\nCustom", 0, 0, nullptr));
             VuroXamlHandle last = a.button("C");
             vuro_xaml_add_child(outer, menu);
             vuro_xaml_add_child(outer, last);
             VuroXamlHandle field = a.keep(vuro_xaml_text_field_new("", "", 0, nullptr));
             vuro_xaml_insert_child(outer, field, 1);
             return Expected{{menu, field, last}, outer, {menu, field, last}};
         }},
        {"moved to the front",
         [](Arrangement& a, VuroXamlHandle outer) {
             VuroXamlHandle first = a.button("A"), middle = a.button("B"), last = a.button("C");
             for (VuroXamlHandle child : {first, middle, last}) vuro_xaml_add_child(outer, child);
             vuro_xaml_insert_child(outer, last, 0);
             return Expected{{last, first, middle}, outer, {last, first, middle}};
         }},
    };
    for (const Case& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        Arrangement arrangement;
        VuroXamlHandle outer = arrangement.panel();
        vuro_xaml_add_child(root, outer);
        const Expected expected = test_case.arrange(arrangement, outer);

        std::vector<QWidget*> tab_order;
        for (VuroXamlHandle handle : expected.tab_order) tab_order.push_back(widget(handle));
        tab_order.front()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(pump_until([&] { return tab_order.front()->hasFocus(); }));
        for (std::size_t i = 1; i < tab_order.size(); ++i) {
            QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), tab_order[i]) << "Tab " << i;
        }
        for (std::size_t i = tab_order.size() - 1; i-- > 0;) {
            QTest::keyClick(top->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), tab_order[i]) << "Shift+Tab to " << i;
        }

        std::vector<QWidget*> children;
        for (VuroXamlHandle handle : expected.children) children.push_back(widget(handle));
        EXPECT_EQ(accessible_children(widget(expected.panel)), children);
        std::vector<QWidget*> drawn = qt::child_widgets(widget(expected.panel));
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.front()->objectName(), qt::BackgroundRect::name);
        EXPECT_EQ(std::vector<QWidget*>(drawn.begin() + 1, drawn.end()), children);
        vuro_xaml_remove_child(root, outer);
    }
    vuro_xaml_destroy(root);
}

TEST_F(Window, AcceleratorsNeedTheExactModifiers) {
    int runs = 0;
    accelerators().append({'K', modifier_ctrl, [&] { ++runs; }});
    auto* target = new KeyCounter();
    VuroXamlHandle handle = qt::new_handle(target);
    press(target, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(target->presses, 1);
    press(target, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(target->presses, 1);  // consumed before the element saw it
    vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace window_test
