#include "key_filter.hpp"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

#include "accessibility.hpp"
#include "canvas_widget.hpp"
#include "common/accelerators.hpp"
#include "common/contain.hpp"
#include "dispatcher.hpp"
#include "elements.hpp"
#include "first_focus.hpp"
#include "host_window.hpp"
#include "menu_bar.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* escape_hook_name = "vuro_cover_escape";
constexpr const char* keyboard_hold_name = "vuro_cover_keyboard";
constexpr const char* keyboard_taker_property = "vuro_keyboard_taker";

bool is_text_input(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool is_within(const QWidget* scope, const QWidget* widget) {
    return widget != nullptr && (widget == scope || scope->isAncestorOf(widget));
}

// A widget Tab may land on, as Qt's own chain walk decides it, except one
// placed out of sight (a tile of a tab not selected), which Qt takes as
// shown and whose keys would press what no one sees; widgets with a focus
// proxy are reached through the proxy.
bool takes_tab_focus(const QWidget* widget) {
    return !widget->isWindow() && widget->isVisible() && widget->isEnabled() && widget->focusProxy() == nullptr &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !placed_out_of_sight(widget);
}

// The widget after (or before) `from` in the window's Tab order that lies
// within `scope` and takes the focus, wrapping; null when there is none.
QWidget* step_within(const QWidget* scope, QWidget* from, bool next) {
    QWidget* widget = from;
    do {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (widget != from && is_within(scope, widget) && takes_tab_focus(widget)) return widget;
    } while (widget != nullptr && widget != from);
    return nullptr;
}

// The Escape registrations of one element, a child object of it.
class EscapeHook final : public QObject {
public:
    explicit EscapeHook(QWidget* element) : QObject(element) { setObjectName(escape_hook_name); }

    void add(VuroCtx ctx, VuroXamlCtxCallback callback) { registrations_.emplace_back(ctx, callback); }

    void invoke() const {
        // A callback may destroy the element and this hook with it: run a copy.
        auto registrations = registrations_;
        for (const auto& [ctx, callback] : registrations) run_callback("cover escape callback", [&] { callback(ctx); });
    }

private:
    std::vector<std::pair<VuroCtx, VuroXamlCtxCallback>> registrations_;
};

class KeyboardHold;

// Every hold, so that a screen reader's walk finds the shown one without
// searching the window.
std::vector<KeyboardHold*>& keyboard_holds() {
    static std::vector<KeyboardHold*> holds;
    return holds;
}

// A cover over the whole window holds the keyboard while it is shown, so
// that typed keys, Escape and Tab reach it and not the window behind: its
// first text input takes the focus, else its first control, else the
// element itself, also when the content arrives after the element was
// shown; Tab keeps to its controls (the canvas's own Tab step and the key
// filter). When it hides, the focus goes back to where it was. The window
// minimized and restored hides and shows it too, spontaneously, while it
// stays open: the keyboard then stays where the user left it in the cover.
class KeyboardHold final : public QObject {
public:
    explicit KeyboardHold(QWidget* element) : QObject(element), element_(element) {
        setObjectName(keyboard_hold_name);
        element->setFocusPolicy(Qt::ClickFocus);
        if (auto* canvas = dynamic_cast<CanvasWidget*>(element)) canvas->keep_tab_inside();
        watch(element);
        keyboard_holds().push_back(this);
    }
    ~KeyboardHold() override { std::erase(keyboard_holds(), this); }
    KeyboardHold(const KeyboardHold&) = delete;
    KeyboardHold& operator=(const KeyboardHold&) = delete;

    QWidget* element() const { return element_; }

    // A control behind the cover asked for the keyboard: it gets it as the
    // cover hides, in place of what had it before, unless the request is
    // withdrawn meanwhile.
    void give_back_to(QWidget* widget) { requested_ = widget; }
    void withdraw(const QWidget* widget) {
        if (requested_ == widget) requested_ = nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && event->spontaneous()) return false;
        switch (event->type()) {
            case QEvent::ChildAdded:
                if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
                break;
            case QEvent::Show:
                if (watched == element_) {
                    notify_covered_behind(element_, true);
                    take_focus();
                } else if (QApplication::focusWidget() == element_) {
                    focus_first_in(static_cast<QWidget*>(watched));
                }
                break;
            case QEvent::Hide:
                if (watched == element_) {
                    give_focus_back();
                    notify_covered_behind(element_, false);
                }
                break;
            default: break;
        }
        return false;
    }

private:
    // The element and every widget that comes to lie inside it.
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
    }

    bool holds_focus() const { return is_within(element_, QApplication::focusWidget()); }

    // The element itself holds the keyboard only until its content comes: a
    // screen reader told first of the nameless element would say it before
    // the control. Whether a control took it is the window's to say, which
    // keeps it for when it is active again (a question closing over it).
    void take_focus() {
        if (holds_focus()) return;
        previous_ = focus_to_give_back();
        focus_first_in(element_);
        if (!is_within(element_, element_->window()->focusWidget())) element_->setFocus(Qt::OtherFocusReason);
    }

    // The first shown, enabled text input at or under `widget`, in tree
    // order, else the first control there in Tab order.
    static void focus_first_in(QWidget* widget) {
        QList<QWidget*> candidates = widget->findChildren<QWidget*>();
        candidates.prepend(widget);
        for (QWidget* candidate : candidates) {
            if (is_text_input(candidate) && takes_tab_focus(candidate)) {
                candidate->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        if (QWidget* first = step_within(widget, widget, true)) first->setFocus(Qt::OtherFocusReason);
    }

    // The control of this window that has the keyboard; while none has it
    // (a dialog over the window has it, or has just closed), the one the
    // window gave it to last, which gets it back when the window is active.
    QWidget* focus_to_give_back() const {
        QWidget* focused = QApplication::focusWidget();
        if (focused != nullptr && focused->window() == element_->window()) return focused;
        QWidget* remembered = element_->window()->focusWidget();
        return is_within(element_, remembered) ? nullptr : remembered;
    }

    void give_focus_back() {
        const QPointer<QWidget> requested = std::exchange(requested_, nullptr);
        const QPointer<QWidget> before = std::exchange(previous_, nullptr);
        const QPointer<QWidget> previous = requested ? requested : before;
        if (!holds_focus() && QApplication::focusWidget() != nullptr) return;  // the user moved on
        if (previous && previous->isVisible() && previous->isEnabled()) {
            previous->setFocus(Qt::OtherFocusReason);
        } else if (QWidget* taker = keyboard_taker_shown(element_->window())) {
            // What had it went meanwhile (a page whose tab closed under
            // the cover), and the keys would otherwise reach nothing.
            taker->setFocus(Qt::OtherFocusReason);
        }
    }

    static QWidget* keyboard_taker_shown(QWidget* window) {
        QWidget* shown = nullptr;
        for (QWidget* candidate : window->findChildren<QWidget*>()) {
            if (!candidate->property(keyboard_taker_property).toBool() || !candidate->isVisible() ||
                !candidate->isEnabled() || candidate->size().isEmpty())
                continue;
            if (shown != nullptr) return nullptr;  // more than one: none is the obvious one
            shown = candidate;
        }
        return shown;
    }

    QWidget* element_;
    QPointer<QWidget> previous_;
    QPointer<QWidget> requested_;
};

template <class Hook>
Hook* hook_of(QWidget* element, const char* name) {
    for (QObject* child : element->children()) {
        if (child->objectName() != name) continue;
        if (auto* hook = dynamic_cast<Hook*>(child)) return hook;
    }
    return nullptr;
}

EscapeHook* escape_hook_of(QWidget* element) { return hook_of<EscapeHook>(element, escape_hook_name); }

// The shown cover that holds the keyboard in the widget's window: the last
// one in tree order, which is drawn on top.
QWidget* holding_cover(const QWidget* widget) {
    const QWidget* window = widget->window();
    QWidget* found = nullptr;
    int shown = 0;
    for (const KeyboardHold* hold : keyboard_holds()) {
        if (hold->element()->isVisible() && hold->element()->window() == window) {
            found = hold->element();
            ++shown;
        }
    }
    if (shown <= 1) return found;
    for (QObject* child : window->findChildren<QObject*>(keyboard_hold_name)) {
        auto* hold = dynamic_cast<KeyboardHold*>(child);
        if (hold != nullptr && hold->element()->isVisible()) found = hold->element();
    }
    return found;
}

}  // namespace

QWidget* cover_in_front_of(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    QWidget* cover = holding_cover(widget);
    if (cover == nullptr || is_within(cover, widget) || widget->isAncestorOf(cover)) return nullptr;
    return cover;
}

namespace {

// The lowest shown cover holding the keyboard in front of the widget (the
// first drawn after the one it lies in, if any): the last of those over it
// to close, after which the widget is in sight.
KeyboardHold* lowest_hold_in_front_of(const QWidget* widget) {
    KeyboardHold* lowest = nullptr;
    for (QObject* child : widget->window()->findChildren<QObject*>(keyboard_hold_name)) {
        auto* hold = dynamic_cast<KeyboardHold*>(child);
        if (hold == nullptr || !hold->element()->isVisible() || widget->isAncestorOf(hold->element())) continue;
        if (is_within(hold->element(), widget)) {
            lowest = nullptr;
        } else if (lowest == nullptr) {
            lowest = hold;
        }
    }
    return lowest;
}

}  // namespace

bool focus_after_covers(QWidget* widget) {
    if (cover_in_front_of(widget) == nullptr) return false;
    if (KeyboardHold* hold = lowest_hold_in_front_of(widget)) hold->give_back_to(widget);
    return true;
}

void withdraw_focus_after_covers(const QWidget* widget) {
    if (cover_in_front_of(widget) == nullptr) return;
    if (KeyboardHold* hold = lowest_hold_in_front_of(widget)) hold->withdraw(widget);
}

namespace {

bool is_tab_key(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
           (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
}

bool dispatch_cover_escape(QWidget* target, const QKeyEvent& event) {
    if (event.key() != Qt::Key_Escape || modifier_mask_of(event) != 0) return false;
    for (QWidget* widget = target; widget != nullptr; widget = widget->parentWidget()) {
        if (auto* hook = escape_hook_of(widget)) {
            hook->invoke();
            return true;
        }
    }
    return false;
}

// Whether the focused widget handles the key itself, as a text field its
// editing keys (Ctrl+C, Ctrl+Z, Home ...) and the page its edit keys: asked
// the way Qt asks before its own shortcuts, with a ShortcutOverride.
bool claims_key(QWidget* widget, const QKeyEvent& key) {
    QKeyEvent probe(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), static_cast<quint16>(key.count()));
    probe.ignore();
    QCoreApplication::sendEvent(widget, &probe);
    return probe.isAccepted();
}

// Enter on a focused button presses it, in a window as in a dialog, as on
// the desktop the layer stands for; Qt's buttons take it only in dialogs.
// Boxes and switches that are checked take Space alone. It is claimed
// before the window's shortcuts see it.
QAbstractButton* button_for_enter(QObject* watched, const QKeyEvent& key) {
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || modifier_mask_of(key) != 0) return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->isEnabled()) return nullptr;
    const bool pressed_by_enter = qobject_cast<QPushButton*>(button) != nullptr ||
                                  qobject_cast<QToolButton*>(button) != nullptr || !button->isCheckable();
    return pressed_by_enter ? button : nullptr;
}

// Shift+F10 asks for the focused element's menu, as the menu key does, on
// the desktop the layer stands for; Qt gives the menu key alone that meaning.
// The request goes where Qt sends the menu key's, at the same point.
bool request_context_menu(QWidget* widget, const QKeyEvent& key) {
    if (key.key() != Qt::Key_F10 || modifier_mask_of(key) != modifier_shift) return false;
    const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at), key.modifiers());
    QCoreApplication::sendEvent(widget, &request);
    return true;
}

// The key with which Qt's menu bar enters its keyboard mode.
bool is_alt_alone(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Alt || key.key() == Qt::Key_Meta) && key.modifiers() == Qt::AltModifier;
}

bool (*&accelerator_hold())(QWidget*) {
    static bool (*holds)(QWidget*) = nullptr;
    return holds;
}

bool moves_focus(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        default: return false;
    }
}

// The character a US keyboard has, unshifted and in capitals, at a place
// given by the X server's number for it (the kernel's key code plus 8); 0
// for a place without one.
char us_character_at(quint32 x_keycode) {
    struct Row {
        quint32 first;
        std::string_view keys;
    };
    static constexpr Row rows[] = {
        {10, "1234567890-="}, {24, "QWERTYUIOP[]"}, {38, "ASDFGHJKL;'`"}, {51, "\\ZXCVBNM,./"}};
    for (const Row& row : rows) {
        if (x_keycode >= row.first && x_keycode - row.first < row.keys.size()) return row.keys[x_keycode - row.first];
    }
    return 0;
}

bool is_letter_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The X modifier the keyboard's AltGr sets: with it, the key's character is
// the one meant, never its place.
constexpr quint32 x_level3_shift = 0x80;

// The key at the same place on a US keyboard, for a key pressed with Ctrl
// or Alt whose own character no shortcut can name: a letter of another
// script (Cyrillic, Greek), with the punctuation keys where such a layout
// puts letters (Russian Х is where "[" is), or a letter on the digit row
// (AZERTY's é, è, à). Qt looks for a Latin letter of such a key in the
// keyboard's other layouts; with no Latin one among them the press named no
// shortcut and no editing key of a field. Latin letters elsewhere (German
// ü, ß) keep their own meaning. 0 when the press is to be taken as it is.
int stand_in_key(const QKeyEvent& key) {
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) return 0;
    if ((key.nativeModifiers() & x_level3_shift) != 0) return 0;
    if (key.key() < 0x80 || key.key() >= Qt::Key_Escape) return 0;  // ASCII, or a key of its own
    const char placed = us_character_at(key.nativeScanCode());
    if (is_letter_or_digit(placed) || (placed != 0 && key.key() > 0xFF)) return static_cast<unsigned char>(placed);
    return 0;
}

// The letter at the same place on a US keyboard, for a letter typed to the
// menu bar while it holds the keyboard (after Alt or F10) that is none of
// its titles' access keys: Qt's bar finds a title by the character the key
// types, and a layout without Latin letters types none of the Latin ones
// the titles are marked with. 0 when the press is to be taken as it is.
int bar_stand_in_key(QWidget* widget, const QKeyEvent& key) {
    const auto* bar = qobject_cast<const QMenuBar*>(widget);
    if (bar == nullptr || (key.modifiers() & Qt::ControlModifier) != 0) return 0;
    if ((key.nativeModifiers() & x_level3_shift) != 0 || key.text().size() != 1) return 0;
    const QChar typed = key.text().at(0);
    if (typed.unicode() < 0x80 || !typed.isLetter() || bar_has_access_key(bar, typed)) return 0;
    const char placed = us_character_at(key.nativeScanCode());
    return placed >= 'A' && placed <= 'Z' ? placed : 0;
}

// The digit of a key on the digit row that gives another character without
// Shift, as AZERTY's "&", "(" and "_" do: a shortcut that its character
// does not name may still be the digit's.
std::int32_t digit_in_place_of(const QKeyEvent& key) {
    if ((key.nativeModifiers() & x_level3_shift) != 0) return 0;
    const char placed = us_character_at(key.nativeScanCode());
    return placed >= '0' && placed <= '9' ? placed : 0;
}

// Where the keyboard is now: an open menu, else the focus, else the focus of
// the window a closed menu belongs to.
QWidget* keyboard_now(const QMenu* closed) {
    if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && popup != closed)
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && focus != closed) return focus;
    const QWidget* owner = closed->parentWidget();
    return owner != nullptr ? owner->window()->focusWidget() : nullptr;
}

bool& press_was_a_key() {
    static bool key = false;
    return key;
}

// Whether the menu about to show was asked for by a key, within the request's handling.
bool& menu_asked_by_key() {
    static bool asked = false;
    return asked;
}

// Qt hands the widgets a key as an event of its own, not as the window
// system's, so a press counts however it came.
void note_press(const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress: press_was_a_key() = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: press_was_a_key() = false; break;
        default: break;
    }
}

// Sends the key press or release in its place as the key `code` typing
// `text`, the rest of it as it came; true, as the press is then handled.
bool send_in_place(QWidget* widget, QEvent& event, int code, const QString& text) {
    const auto& key = static_cast<const QKeyEvent&>(event);
    QKeyEvent copy(key.type(), code, key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                   key.nativeModifiers(), text, key.isAutoRepeat(), static_cast<quint16>(key.count()));
    QCoreApplication::sendEvent(widget, &copy);
    event.setAccepted(copy.isAccepted());
    return true;
}

class KeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        note_press(*event);
        // A right click soon after another at the same place is a double
        // click to Qt, and the menu the click's press just opened took it
        // for a press beside it and closed: every second quick right click
        // into a field opened no menu. A menu's items answer the press and
        // the release, never a double click.
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<const QMouseEvent&>(*event).button() == Qt::RightButton &&
            qobject_cast<QMenu*>(watched) != nullptr) {
            return true;
        }
        // A menu Qt opens itself for a key's request (a text field's) starts
        // on nothing, where a reader heard nothing until the first arrow key:
        // it starts on its first line, as the layer's own menus do.
        if (event->type() == QEvent::ContextMenu &&
            static_cast<const QContextMenuEvent&>(*event).reason() == QContextMenuEvent::Keyboard) {
            menu_asked_by_key() = true;
            QTimer::singleShot(0, qApp, [] { menu_asked_by_key() = false; });
        }
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(watched)) {
                take_shortcuts_out_of_labels(menu);
                if (std::exchange(menu_asked_by_key(), false))
                    QTimer::singleShot(0, menu, [menu] {
                        if (menu->isVisible() && menu->activeAction() == nullptr) start_on_first_line(menu);
                    });
            }
        }
        if (event->type() == QEvent::FocusIn) mark_if_moved_by_keys(watched, static_cast<const QFocusEvent&>(*event));
        if (event->type() == QEvent::MouseButtonPress) unmark_for_the_pointer(watched);
        // A menu bar behind a cover that holds the keyboard opens by no key:
        // its access keys come as shortcuts, and Alt alone reaches the bar
        // as a ShortcutOverride on its way up to the window.
        if (event->type() == QEvent::Shortcut) {
            QMenuBar* bar = menu_bar_of(watched);
            return bar != nullptr && cover_in_front_of(bar) != nullptr;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            if (is_alt_alone(static_cast<const QKeyEvent&>(*event)) &&
                menu_bar_covered(qobject_cast<QWidget*>(watched)))
                return true;
            if (button_for_enter(watched, static_cast<const QKeyEvent&>(*event)) == nullptr) return false;
            event->accept();
            return true;
        }
        // Keys the X server sent while a menu held the keyboard still name the
        // menu's window when a busy program reads them after the menu closed:
        // they go where the keyboard went, as keys a moment later would. The
        // closed menu would take Escape as its own and put the menu bar back
        // in its keyboard mode.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && event->spontaneous()) {
            if (auto* menu = qobject_cast<QMenu*>(watched); menu != nullptr && !menu->isVisible()) {
                if (QWidget* now = keyboard_now(menu)) {
                    const std::unique_ptr<QEvent> copy(event->clone());
                    QCoreApplication::sendEvent(now, copy.get());
                }
                return true;
            }
        }
        if (event->type() != QEvent::KeyPress) return false;
        // Windows and widgets are told apart by Qt's casts alone: keys also
        // reach the web engine's own items, whose types it builds without
        // run-time type information.
        // A window is handed a key before it picks the widget with focus.
        if (qobject_cast<QWindow*>(watched) != nullptr) {
            if (event->spontaneous())
                if (auto* dispatcher = Dispatcher::instance()) dispatcher->run_calls_before_input();
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (const int letter = bar_stand_in_key(widget, key); letter != 0)
            return send_in_place(widget, *event, letter, QString(QChar(letter)));
        if (const int stand_in = stand_in_key(key); stand_in != 0)
            return send_in_place(widget, *event, stand_in, key.text());
        // Qt marks a window whose focus moves by Tab or an arrow so that the
        // style draws focus frames; the probe below is a key event of its
        // own that clears that mark, so the window is marked here.
        if (moves_focus(key)) widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        // The focus was put behind a shown cover: Tab goes back into it.
        if (is_tab_key(key)) {
            if (QWidget* cover = holding_cover(widget); cover != nullptr && !is_within(cover, widget)) {
                focus_next_within(cover, key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier) == 0);
                return true;
            }
        }
        if (auto holds = accelerator_hold(); holds != nullptr && holds(widget)) return false;
        if (QAbstractButton* button = button_for_enter(widget, key)) {
            button->click();
            return true;
        }
        // As on the desktop the layer stands for, a focused text box takes its keys before any accelerator.
        if (claims_key(widget, key)) return false;
        const std::int32_t virtual_key = virtual_key_of(key);
        const std::int32_t mask = modifier_mask_of(key);
        if (dispatch_accelerator(widget, virtual_key, mask)) return true;
        // A shortcut named by "+" shares its key with "=", and on most
        // keyboards "+" takes Shift: typed so, it still names that shortcut.
        if (key.key() == Qt::Key_Plus && (mask & modifier_shift) != 0 &&
            dispatch_accelerator(widget, virtual_key, mask & ~modifier_shift))
            return true;
        if (const std::int32_t digit = digit_in_place_of(key);
            digit != 0 && digit != virtual_key && dispatch_accelerator(widget, digit, mask))
            return true;
        if (request_context_menu(widget, key)) return true;
        // F10 alone goes to the menu bar, as Alt does; Qt's bar answers Alt only.
        if (key.key() == Qt::Key_F10 && mask == 0 && open_menu_bar(widget)) return true;
        return dispatch_cover_escape(widget, key);
    }

private:
    // The keyboard that lands somewhere after a key, as Enter in the address
    // field lands it on a failed load's Try Again, went there by that key:
    // its control shows where it is, as after Tab. A window that comes to
    // the front restores its focus by no key of the program's, unless it is
    // the first focus of a window the key opened; a click gives its focus
    // before this filter hears of the press.
    static void mark_if_moved_by_keys(QObject* watched, const QFocusEvent& focus) {
        const Qt::FocusReason reason = focus.reason();
        if (!press_was_a_key() || reason == Qt::MouseFocusReason) return;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() == nullptr) return;
        if (reason == Qt::ActiveWindowFocusReason && !awaits_first_focus(widget->window())) return;
        widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    }

    // The pointer is in use now: a control it gives the keyboard shows no
    // ring, as after a click, until a key moves the keyboard again.
    static void unmark_for_the_pointer(QObject* watched) {
        if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() != nullptr)
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    }

    // The menus around the focus first, as the platform's accelerators search the focus path first.
    static bool dispatch_accelerator(QWidget* widget, std::int32_t virtual_key, std::int32_t mask) {
        return dispatch_menu_shortcut(widget, virtual_key, mask) || accelerators().dispatch(virtual_key, mask);
    }
};

struct KeyCode {
    int qt_key;
    std::int32_t virtual_key;
};

// Keys whose platform code is not their letter, digit or function number.
// "+" names its key on every layout, whether it takes Shift or not.
constexpr KeyCode named_keys[] = {
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},       {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},      {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},       {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},          {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},       {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},       {Qt::Key_Menu, 0x5D},
    {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Equal, 0xBB},     {Qt::Key_Plus, 0xBB},         {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD},       {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},        {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
};

// Symbols that a US keyboard gives with Shift, mapped to their key there.
// Typed without Shift they come from another layout, where that key holds
// something else ("&" is AZERTY's 1, "#" a German key of its own), so they
// name no key then.
constexpr KeyCode shifted_us_keys[] = {
    {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},          {Qt::Key_NumberSign, 0x33}, {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},    {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37},  {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},  {Qt::Key_ParenRight, 0x30},  {Qt::Key_Colon, 0xBA},      {Qt::Key_Less, 0xBC},
    {Qt::Key_Underscore, 0xBD}, {Qt::Key_Greater, 0xBE},     {Qt::Key_Question, 0xBF},   {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BraceLeft, 0xDB},  {Qt::Key_Bar, 0xDC},         {Qt::Key_BraceRight, 0xDD}, {Qt::Key_QuoteDbl, 0xDE},
};

}  // namespace

bool last_press_was_a_key() { return press_was_a_key(); }

void install_key_filter() {
    static bool installed = false;
    if (installed || qApp == nullptr) return;
    installed = true;
    qApp->installEventFilter(new KeyFilter(qApp));
}

void set_accelerator_hold(bool (*holds)(QWidget* focused)) { accelerator_hold() = holds; }

std::int32_t virtual_key_of(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    for (const auto& code : named_keys) {
        if (code.qt_key == key) return code.virtual_key;
    }
    if ((event.modifiers() & Qt::ShiftModifier) == 0) return 0;
    for (const auto& code : shifted_us_keys) {
        if (code.qt_key == key) return code.virtual_key;
    }
    return 0;
}

int qt_key_of(std::int32_t virtual_key) {
    if (virtual_key >= 0x41 && virtual_key <= 0x5A) return Qt::Key_A + (virtual_key - 0x41);
    if (virtual_key >= 0x30 && virtual_key <= 0x39) return Qt::Key_0 + (virtual_key - 0x30);
    if (virtual_key >= 0x70 && virtual_key <= 0x87) return Qt::Key_F1 + (virtual_key - 0x70);
    for (const auto& code : named_keys) {
        if (code.virtual_key == virtual_key) return code.qt_key;
    }
    return 0;
}

std::int32_t modifier_mask_of(const QKeyEvent& event) {
    const auto modifiers = event.modifiers();
    std::int32_t mask = 0;
    if (modifiers & Qt::ControlModifier) mask |= modifier_ctrl;
    if (modifiers & Qt::ShiftModifier) mask |= modifier_shift;
    if (modifiers & Qt::AltModifier) mask |= modifier_alt;
    return mask;
}

void add_cover_escape(QWidget* element, VuroCtx ctx, VuroXamlCtxCallback callback) {
    if (callback == nullptr) return;
    EscapeHook* hook = escape_hook_of(element);
    if (hook == nullptr) hook = new EscapeHook(element);
    hook->add(ctx, callback);
}

void hold_cover_keyboard(QWidget* element) {
    if (element == nullptr || hook_of<KeyboardHold>(element, keyboard_hold_name) != nullptr) return;
    new KeyboardHold(element);
}

void take_keyboard_back_from_covers(QWidget* widget) { widget->setProperty(keyboard_taker_property, true); }

namespace {

bool focus_step(QWidget* scope, QWidget* from, bool next) {
    QWidget* target = step_within(scope, from, next);
    if (target == nullptr) return false;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace

bool focus_next_within(QWidget* scope, bool next) {
    QWidget* from = tab_origin(QApplication::focusWidget());
    return focus_step(scope, is_within(scope, from) ? from : scope, next);
}

bool focus_next_in_window(QWidget* window, bool next) {
    QWidget* from = tab_origin(window->focusWidget());
    return focus_step(window, from != nullptr ? from : window, next);
}

QWidget* first_tab_stop(QWidget* window) { return step_within(window, window, true); }

bool focus_previous_control(QWidget* widget) {
    QWidget* cover = holding_cover(widget);
    return focus_next_within(cover != nullptr && is_within(cover, widget) ? cover : widget->window(), false);
}

}  // namespace vuro::xaml::qt
