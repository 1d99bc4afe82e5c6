// Menu bars from menu text. Each top-level "S" block becomes a titled menu
// with an access key; any other top-level line becomes an untitled menu of
// its own. The bar sits on the window's root canvas above the toolbar and
// the content, and installing one lays the window out again.
//
// Shortcuts work while menus are closed: the main bar's through the
// accelerator table; those of context menus and of secondary windows' bars
// are looked up in the menus themselves at each key press, so a rebuilt
// menu never leaves a stale shortcut behind.

#include <memory>
#include <optional>
#include <string>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIconEngine>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QRect>
#include <QScreen>
#include <QShortcut>
#include <QString>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

#include "common/accelerators.hpp"
#include "common/accessible_text.hpp"
#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "common/menu_text.hpp"
#include "controls/control_support.hpp"
#include "controls/field_panel_style.hpp"
#include "controls/icons.hpp"
#include "edit_commands.hpp"
#include "host_window.hpp"
#include "key_filter.hpp"
#include "menu_bar.hpp"
#include "text.hpp"
#include "top_level.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

constexpr const char* menu_bar_name = "vuro_menubar";

// The widest label a menu shows whole, in average characters of its font.
constexpr int menu_label_characters = 60;

// Labels show ampersands as they are, never as access-key marks. An item's
// label is also its accessible name, so it holds no isolation marks. A
// label wider than a menu is sensibly made, as a closed page's title of a
// thousand words, ends in an ellipsis, where its menu grew as wide as the
// screen and lay over the menu it opened from. A label of at most half that
// many characters fits even in glyphs twice the average width, so only a
// longer one is measured: measuring every label held up the menu bar at start.
QString literal_label(const QMenu* menu, const std::string& label) {
    QString text = shell_utf8_to_qstring(accessible_text(label).c_str());
    if (text.size() > menu_label_characters / 2) {
        const QFontMetrics metrics = menu->fontMetrics();
        text = metrics.elidedText(text, Qt::ElideRight, metrics.averageCharWidth() * menu_label_characters);
    }
    return text.replace("&", "&&");
}

constexpr std::int32_t close_role = 11;

// The roles 0 to 5 are the edit commands of the same numbers.
bool is_edit_role(std::int32_t role) { return role >= 0 && role < edit_command_count; }

// Punctuation keys get no accelerator of their own: a bare one only shows.
bool is_punctuation_key(std::int32_t key) { return punctuation_character(key).has_value(); }

// The shortcut is shown in the menu; it fires through the accelerator table,
// so the action's own shortcut stays limited to the open menu. It is the
// action's key sequence, never text after a tab, so screen readers read it
// as the item's accelerator and not as part of its name. A punctuation key
// is named by its character, whatever the keyboard layout calls it.
// Answers whether a key press outside the menu finds the item by it: a
// punctuation key only shows.
bool show_shortcut(QAction* action, std::int32_t key, std::int32_t modifiers) {
    const std::optional<char> punctuation = punctuation_character(key);
    const int qt_key = punctuation ? static_cast<unsigned char>(*punctuation) : qt_key_of(key);
    if (qt_key == 0) return false;
    int combined = qt_key;
    if (modifiers & modifier_ctrl) combined |= Qt::ControlModifier;
    if (modifiers & modifier_shift) combined |= Qt::ShiftModifier;
    if (modifiers & modifier_alt) combined |= Qt::AltModifier;
    action->setShortcut(QKeySequence(combined));
    action->setShortcutContext(Qt::WidgetShortcut);
    return !punctuation;
}

// The window a menu belongs to: the one of the first widget above it that is not a menu.
QWidget* window_of_menu(QMenu* menu) {
    QWidget* owner = menu;
    while (qobject_cast<QMenu*>(owner) != nullptr && owner->parentWidget() != nullptr) owner = owner->parentWidget();
    return qobject_cast<QMenu*>(owner) != nullptr ? nullptr : owner->window();
}

void close_later(QWidget* window) {
    if (window != nullptr) QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
}

// An action item reports the id its trigger holds at the time it runs.
vuro::SharedFn<void()> item_action(QMenu* menu, const MenuLine& line, std::shared_ptr<const std::uint64_t> command) {
    if (line.kind == MenuKind::Action) return vuro::SharedFn<void()>([command] { report_command(*command); });
    if (line.role == quit_role) {
        return vuro::SharedFn<void()>([] {
            if (HostWindow* main = main_window(); main != nullptr) close_later(main->window);
        });
    }
    if (line.role == close_role) {
        QPointer<QMenu> owner(menu);
        return vuro::SharedFn<void()>([owner] {
            if (owner != nullptr) close_later(window_of_menu(owner));
        });
    }
    if (is_edit_role(line.role)) {
        const std::int32_t command = line.role;
        return vuro::SharedFn<void()>([command] { run_edit_command(command); });
    }
    return {};
}

constexpr const char* trigger_name = "vuro_trigger";

// The item's one handler hangs on a child of its own, so a new description
// replaces it and leaves the menu's own connections be. It keeps the look
// it was described with: the bar's text changes whenever one item's state
// does, and with it the commands' numbers, and describing every item anew
// cost far more than the change. A description of the same look moves the
// item's number into `command` and keeps the handler. It also holds the
// shortcut a key press finds the item by (key 0: none), part of the look;
// as a named property of the action, each item described cost a search of
// QAction's own properties.
struct FoundShortcut {
    std::int32_t key = 0;
    std::int32_t modifiers = 0;
};

class Trigger final : public QObject {
public:
    Trigger(QAction* action, std::string look, std::shared_ptr<std::uint64_t> command, vuro::SharedFn<void()> run,
            FoundShortcut shortcut)
        : QObject(action), look(std::move(look)), command(std::move(command)), run(std::move(run)), shortcut(shortcut) {
        setObjectName(trigger_name);
    }
    const std::string look;
    const std::shared_ptr<std::uint64_t> command;
    const vuro::SharedFn<void()> run;
    const FoundShortcut shortcut;
};

Trigger* trigger_of(const QAction* action) {
    return dynamic_cast<Trigger*>(action->findChild<QObject*>(trigger_name, Qt::FindDirectChildrenOnly));
}

// All of the line but its command, with the colour its icon is drawn in,
// so a theme change describes the item anew.
std::string look_of(const QMenu* menu, const MenuLine& line) {
    std::string look = std::to_string(static_cast<int>(line.kind));
    for (const std::int32_t number : {line.role, line.key, line.modifiers, line.enabled ? 1 : 0,
                                      line.checked ? static_cast<int>(*line.checked) : -1})
        look.append(1, '\t').append(std::to_string(number));
    look.append(1, '\t').append(line.label).append(1, '\t').append(line.glyph);
    if (!line.glyph.empty()) look.append(1, '\t').append(std::to_string(menu->palette().color(QPalette::Text).rgba()));
    return look;
}

void register_accelerator(const MenuLine& line, const vuro::SharedFn<void()>& run) {
    const bool bare_punctuation = is_punctuation_key(line.key) && line.modifiers == 0;
    if (run && line.key != 0 && line.enabled && !bare_punctuation)
        accelerators().append({line.key, line.modifiers, run});
}

// Gives the item what its line describes, over whatever an earlier line of
// the same kind and role gave it.
void describe_item(QMenu* menu, QAction* action, const MenuLine& line, bool register_accelerators) {
    std::string look = look_of(menu, line);
    Trigger* earlier = trigger_of(action);
    // An edit item asks the focused field again when described in an open menu.
    const bool same_look = earlier != nullptr && earlier->look == look && !is_edit_role(line.role);
    if (same_look) {
        *earlier->command = line.action;
        if (register_accelerators) register_accelerator(line, earlier->run);
        return;
    }
    const bool described_before = earlier != nullptr;
    delete earlier;
    action->setText(literal_label(menu, line.label));
    action->setEnabled(line.enabled);
    action->setCheckable(line.checked.has_value());
    if (line.checked) action->setChecked(*line.checked);
    if (!line.glyph.empty() || !action->icon().isNull()) {
        auto icon = make_icon_element(line.glyph.c_str(), nullptr, nullptr);
        action->setIcon(icon ? icon_for(std::move(icon), 16, menu->palette().color(QPalette::Text)) : QIcon());
    }
    // A new item has no shortcut to take back.
    if (described_before) action->setShortcut(QKeySequence());
    FoundShortcut found;
    if (line.key != 0 && show_shortcut(action, line.key, line.modifiers)) found = {line.key, line.modifiers};
    if (is_edit_role(line.role)) {
        bind_edit_item(menu, action, line.role, line.enabled);
        // An open menu asked the focused field when it showed, and asks no more.
        if (menu->isVisible()) action->setEnabled(line.enabled && edit_command_allowed(line.role));
    }
    auto command = std::make_shared<std::uint64_t>(line.action);
    const vuro::SharedFn<void()> run = item_action(menu, line, command);
    auto* trigger = new Trigger(action, std::move(look), std::move(command), run, found);
    if (!run) return;
    const std::optional<bool> checked = line.checked;
    QObject::connect(action, &QAction::triggered, trigger, [action, run, checked] {
        // The check mark follows the next description, not the click.
        if (checked) action->setChecked(*checked);
        run();
    });
    if (register_accelerators) register_accelerator(line, run);
}

// Makes the menu's items from the text or, with `reuse`, describes anew the
// items it has, which a text of the same shape made.
void fill_menu_items(QMenu* menu, std::string_view text, bool register_accelerators, bool reuse) {
    struct Level {
        QMenu* menu;
        qsizetype next;
    };
    std::vector<Level> open{{menu, 0}};
    for (std::string_view raw : split_lines(text)) {
        if (raw.empty()) continue;
        const MenuLine line = parse_menu_line(raw);
        if (line.kind == MenuKind::Close) {
            if (open.size() > 1) open.pop_back();
            continue;
        }
        QMenu* into = open.back().menu;
        QAction* item = reuse ? into->actions().at(open.back().next++) : nullptr;
        switch (line.kind) {
            case MenuKind::Separator:
                if (!reuse) into->addSeparator();
                break;
            case MenuKind::Open:
                if (reuse) {
                    item->setText(literal_label(into, line.label));
                    open.push_back({item->menu(), 0});
                } else {
                    open.push_back({into->addMenu(literal_label(into, line.label)), 0});
                }
                break;
            case MenuKind::Close: break;
            case MenuKind::Action:
            case MenuKind::Role:
                describe_item(into, reuse ? item : into->addAction(QString()), line, register_accelerators);
                break;
        }
    }
}

// The main bar's menus are made when first wanted, as most are never opened
// in a session and making all of them held up the first page. Their keys
// work from the start through the accelerator table, which takes them from
// the lines; until then the menu holds its text here.
constexpr const char* unfilled_property = "vuro_unfilled_items";

void register_line_accelerators(QMenu* menu, std::string_view text) {
    for (std::string_view raw : split_lines(text)) {
        if (raw.empty()) continue;
        const MenuLine line = parse_menu_line(raw);
        if (line.kind != MenuKind::Action && line.kind != MenuKind::Role) continue;
        register_accelerator(line, item_action(menu, line, std::make_shared<std::uint64_t>(line.action)));
    }
}

// Answers whether the menu was filled now.
bool fill_if_unfilled(QMenu* menu) {
    const QVariant text = menu->property(unfilled_property);
    if (!text.isValid()) return false;
    menu->setProperty(unfilled_property, QVariant());
    const QByteArray body = text.toByteArray();
    fill_menu_items(menu, std::string_view(body.constData(), static_cast<std::size_t>(body.size())), false, false);
    return true;
}

void fill_every_menu(const QMenuBar* bar) {
    for (QAction* top : bar->actions()) {
        if (QMenu* menu = top->menu()) fill_if_unfilled(menu);
    }
}

// A screen reader walks closed menus too: with one listening, every menu
// is made at once.
class FillForReaders final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        const HostWindow* main = main_window();
        if (active && main != nullptr && main->menu_bar != nullptr) fill_every_menu(main->menu_bar);
    }
};

void defer_menu_items(QMenu* menu, std::string_view text) {
    static FillForReaders readers;
    [[maybe_unused]] static const bool observing = [] {
        QAccessible::installActivationObserver(&readers);
        return true;
    }();
    menu->setProperty(unfilled_property, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    register_line_accelerators(menu, text);
    // Its title, or its line in the bar's overflow menu, is hovered by the
    // pointer or the keys before the menu is measured to be placed.
    QObject::connect(menu->menuAction(), &QAction::hovered, menu, [menu] { fill_if_unfilled(menu); });
    // Opened otherwise: the edit items made now missed this showing's ask.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        if (fill_if_unfilled(menu)) refresh_edit_items(menu);
    });
}

// Describes a menu of the bar anew from a text of its shape.
void describe_menu_anew(QMenu* menu, std::string_view text, bool register_accelerators) {
    if (!menu->property(unfilled_property).isValid()) return fill_menu_items(menu, text, register_accelerators, true);
    menu->setProperty(unfilled_property, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    register_line_accelerators(menu, text);
}

// What a new text must share with the bar's for its menus to be kept: the
// menus' titles, which give the access keys, and each line's kind and role.
QByteArray menu_bar_shape(const std::vector<TopLevelMenu>& menus) {
    QByteArray shape;
    for (const TopLevelMenu& top : menus) {
        shape.append(top.title).append('\n');
        for (std::string_view raw : split_lines(top.body)) {
            if (raw.empty()) continue;
            const MenuLine line = parse_menu_line(raw);
            shape.append(QByteArray::number(static_cast<int>(line.kind))).append(':');
            shape.append(QByteArray::number(line.role)).append(' ');
        }
        shape.append('\n');
    }
    return shape;
}

constexpr const char* shape_property = "vuro_menu_shape";

// The enabled item, submenus included, whose shortcut is exactly this key.
QAction* shortcut_item(const QMenu* menu, std::int32_t key, std::int32_t modifiers) {
    for (QAction* action : menu->actions()) {
        if (!action->isEnabled()) continue;
        if (const QMenu* submenu = action->menu()) {
            if (QAction* found = shortcut_item(submenu, key, modifiers)) return found;
            continue;
        }
        const Trigger* trigger = trigger_of(action);
        if (trigger != nullptr && trigger->shortcut.key == key && trigger->shortcut.modifiers == modifiers)
            return action;
    }
    return nullptr;
}

QAction* bar_shortcut_item(const QMenuBar* bar, std::int32_t key, std::int32_t modifiers) {
    for (QAction* top : bar->actions()) {
        if (const QMenu* menu = top->menu(); menu != nullptr && top->isEnabled()) {
            if (QAction* found = shortcut_item(menu, key, modifiers)) return found;
        }
    }
    return nullptr;
}

QMenuBar* secondary_menu_bar_of(const QWidget* window) {
    for (SecondaryWindow* record : secondary_windows()) {
        if (record->window == window) return record->menu_bar.data();
    }
    return nullptr;
}

// Whether the character at `i` is drawn on its own: the underline of a
// marked key is a format range of one character, and one that splits a
// cluster (a consonant with its vowel sign, nukta or virama) or a joined
// letter (Arabic script) breaks the title's shaping.
bool stands_alone(const QString& text, qsizetype i) {
    if (i + 1 < text.size() && text[i + 1].isMark()) return false;
    if (text[i].joiningType() != QChar::Joining_None && text[i].joiningType() != QChar::Joining_Transparent)
        return false;
    constexpr int virama_class = 9;
    return i == 0 || text[i - 1].combiningClass() != virama_class;
}

// The menu title with its access key marked for Qt, and the key when it
// could not be marked without splitting a cluster (the caller then gives
// the menu the key by a shortcut of its own).
struct AccessKeyTitle {
    QString text;
    QChar unmarked_key;
};

AccessKeyTitle access_key_title(const std::string& title, QString& used_keys) {
    const QString text = shell_utf8_to_qstring(title.c_str());
    QString escaped = text;
    escaped.replace("&", "&&");
    const QChar key = menu_access_key(text, used_keys);
    if (key.isNull()) return {escaped, {}};
    // Mark the first occurrence of the key, ignoring letter case.
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i].toUpper() != key) continue;
        if (!stands_alone(escaped, i)) return {escaped, key};
        return {escaped.insert(i, QChar('&')), {}};
    }
    return {escaped, {}};
}

// A standard icon that asks its style for the images the first time any of
// them is needed.
class DeferredStandardIcon final : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        loaded().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return loaded().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return loaded().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return loaded().availableSizes(mode, state);
    }
    bool isNull() override { return loaded().isNull(); }
    QString key() const override { return QStringLiteral("vuro-deferred-standard"); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(style_, which_, widget_); }

private:
    QIcon& loaded() {
        if (!icon_) {
            QStyle* style = style_ != nullptr ? style_.data() : QApplication::style();
            icon_ = style->standardIcon(which_, nullptr, widget_);
        }
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<QWidget> widget_;
    std::optional<QIcon> icon_;
};

class MenuBarStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton && option == nullptr)
            return QIcon(new DeferredStandardIcon(baseStyle(), which, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }

    // The arrow keys stop on a disabled line too (a submenu's information
    // line, an entry that needs a page), as in Windows menus: passed over, a
    // screen reader never says it. Chosen, such a line still does nothing.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    // A shortcut is read left to right in every language: in a right-to-left
    // menu its trailing punctuation would otherwise move to the front
    // ("Ctrl+," drawn ",+Ctrl") and brackets would turn round.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The bar holding the keys with no menu open (after Escape in one,
        // or Alt) shows the title they are on: the style marks a title only
        // while its menu is open, and the keys then went to a bar that
        // looked idle. A title is also chosen while the pointer rests on it,
        // which marks nothing; the bar takes the keyboard only once its
        // window is active again.
        const auto* title =
            element == CE_MenuBarItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(option) : nullptr;
        if (title != nullptr && (title->state & State_Selected) != 0 && (title->state & State_Sunken) == 0 &&
            qobject_cast<const QMenuBar*>(widget) != nullptr && (widget->hasFocus() || !widget->underMouse())) {
            QStyleOptionMenuItem chosen(*title);
            chosen.state |= State_Sunken;
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
        const auto* item = element == CE_MenuItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(option) : nullptr;
        const qsizetype tab = item != nullptr && item->direction == Qt::RightToLeft ? item->text.indexOf('\t') : -1;
        if (tab < 0) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem isolated(*item);
        isolated.text = item->text.left(tab + 1) + QChar(0x2066) + item->text.mid(tab + 1) + QChar(0x2069);
        QProxyStyle::drawControl(element, &isolated, painter, widget);
    }
};

}  // namespace

void install_menu_bar_style() {
    if (dynamic_cast<MenuBarStyle*>(QApplication::style()) != nullptr) return;
    // The same style the application would have used, behind the proxies.
    QApplication::setStyle(
        new MenuBarStyle(with_kept_field_panels(QStyleFactory::create(QApplication::style()->name()))));
}

void build_menu_items(QMenu* menu, std::string_view text, bool register_accelerators) {
    fill_menu_items(menu, text, register_accelerators, false);
}

void start_on_first_line(QMenu* menu) {
    // A disabled line cannot show as chosen: the keys would start on nothing.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isVisible() && action->isEnabled()) return menu->setActiveAction(action);
    }
}

namespace {

// Qt flows a right-to-left menu leftward only from the pointer, when the
// menu opens within 3 px of it; from any other point it grows rightward.
bool flows_left_by_itself(const QPoint& at) { return QRect(at - QPoint(3, 3), QSize(6, 6)).contains(QCursor::pos()); }

// Whether a menu `width` wide fits on the screen left of `at`, as Qt asks
// before it flows a menu leftward from the pointer.
bool fits_left_of(const QPoint& at, int width) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    return screen == nullptr || at.x() - width >= screen->availableGeometry().left();
}

}  // namespace

void popup_menu(QMenu* menu, const QPoint& at, bool by_key) {
    QPoint start = at;
    if (menu->isRightToLeft() && !flows_left_by_itself(at) && fits_left_of(at, menu->sizeHint().width()))
        start.rx() -= menu->sizeHint().width();
    menu->popup(start);
    if (by_key) start_on_first_line(menu);
}

void popup_menu_under(QMenu* menu, QWidget* element, bool by_key) {
    const QPoint under_start = element->mapToGlobal(QPoint(0, element->height()));
    const QPoint under_end = element->mapToGlobal(QPoint(element->width(), element->height()));
    const int width = menu->sizeHint().width();
    const QPoint start =
        menu->isRightToLeft() && fits_left_of(under_end, width) ? under_end - QPoint(width, 0) : under_start;
    menu->popup(start);
    if (by_key) start_on_first_line(menu);
}

void take_shortcuts_out_of_labels(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        const QString text = action->text();
        const qsizetype tab = text.indexOf('\t');
        if (tab < 0 || !action->shortcut().isEmpty()) continue;
        // The label gives the shortcut in the language's own key names.
        const QKeySequence shortcut = QKeySequence::fromString(text.mid(tab + 1), QKeySequence::NativeText);
        if (shortcut.isEmpty()) continue;
        action->setText(text.left(tab));
        action->setShortcut(shortcut);
        // Only the open menu's, as the bar's items' are: the field keeps its own keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
}

QChar menu_access_key(const QString& title, QString& used_keys) {
    for (QChar c : title) {
        const QChar upper = c.toUpper();
        if (!upper.isLetter() || used_keys.contains(upper)) continue;
        used_keys.append(upper);
        return upper;
    }
    return {};
}

bool dispatch_menu_shortcut(QWidget* focused, std::int32_t key, std::int32_t modifiers) {
    if (key == 0) return false;
    QAction* found = nullptr;
    for (QWidget* widget = focused; widget != nullptr && found == nullptr; widget = widget->parentWidget()) {
        if (const QMenu* menu = attached_context_menu(widget)) found = shortcut_item(menu, key, modifiers);
        if (widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr) break;
    }
    if (found == nullptr && focused != nullptr) {
        if (const QMenuBar* bar = secondary_menu_bar_of(focused->window()))
            found = bar_shortcut_item(bar, key, modifiers);
    }
    if (found == nullptr) return false;
    found->trigger();
    return true;
}

bool open_menu_bar(QWidget* focused) {
    if (focused == nullptr) return false;
    auto* bar = focused->window()->findChild<QMenuBar*>(menu_bar_name);
    if (bar == nullptr || !bar->isVisible() || cover_in_front_of(bar) != nullptr) return false;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible() || !action->isEnabled() || action->menu() == nullptr) continue;
        bar->setActiveAction(action);
        return true;
    }
    return false;
}

bool menu_bar_covered(const QWidget* widget) {
    if (widget == nullptr) return false;
    const auto* bar = widget->window()->findChild<QMenuBar*>(menu_bar_name);
    return bar != nullptr && cover_in_front_of(bar) != nullptr;
}

bool bar_has_access_key(const QMenuBar* bar, QChar key) {
    const QKeySequence wanted(QKeyCombination(Qt::AltModifier, Qt::Key(key.toUpper().unicode())));
    for (const QAction* action : bar->actions()) {
        if (QKeySequence::mnemonic(action->text()) == wanted) return true;
    }
    return false;
}

QMenuBar* menu_bar_of(QObject* object) {
    if (object != nullptr && qobject_cast<QShortcut*>(object) != nullptr) object = object->parent();
    auto* bar = qobject_cast<QMenuBar*>(object);
    return bar != nullptr && bar->objectName() == menu_bar_name ? bar : nullptr;
}

QMenuBar* build_menu_bar(QWidget* root, std::string_view text, bool register_accelerators) {
    const std::vector<TopLevelMenu> menus = split_menu_bar(text);
    const QByteArray shape = menu_bar_shape(menus);
    QMenuBar* old_bar = nullptr;
    for (QObject* child : root->children()) {
        if (child->objectName() != menu_bar_name) continue;
        old_bar = static_cast<QMenuBar*>(child);
        // The text changes whenever an item's state does (a page starting to
        // load enables Stop): the bar keeps its menus then, so one the user
        // has open stays open on the item they are at.
        if (!text.empty() && old_bar->property(shape_property).toByteArray() == shape) {
            const QList<QAction*> tops = old_bar->actions();
            for (std::size_t i = 0; i < menus.size(); ++i)
                describe_menu_anew(tops.at(static_cast<qsizetype>(i))->menu(), menus[i].body, register_accelerators);
            return old_bar;
        }
        break;
    }
    const auto remove_old_bar = [old_bar] {
        if (old_bar == nullptr) return;
        old_bar->hide();
        old_bar->setParent(nullptr);
        old_bar->deleteLater();
    };
    if (text.empty()) {
        remove_old_bar();
        return nullptr;
    }
    auto* bar = new QMenuBar(root);
    // A new child is drawn over all the others: the bar made again with new
    // titles (the language switched) takes the old one's place, under a
    // cover shown over the window, such as the tab overview.
    if (old_bar != nullptr) bar->stackUnder(old_bar);
    remove_old_bar();
    bar->setObjectName(menu_bar_name);
    bar->setProperty(shape_property, shape);
    QString used_keys;
    for (const TopLevelMenu& top : menus) {
        const AccessKeyTitle title = access_key_title(top.title, used_keys);
        QMenu* menu = bar->addMenu(title.text);
        if (!title.unmarked_key.isNull()) {
            auto* shortcut =
                new QShortcut(QKeyCombination(Qt::AltModifier, Qt::Key(title.unmarked_key.unicode())), bar);
            QObject::connect(shortcut, &QShortcut::activated, bar,
                             [bar, action = menu->menuAction()] { bar->setActiveAction(action); });
        }
        // Secondary windows' bars answer their keys from their items.
        if (register_accelerators)
            defer_menu_items(menu, top.body);
        else
            build_menu_items(menu, top.body, false);
    }
    if (register_accelerators && QAccessible::isActive()) fill_every_menu(bar);
    // Titles written right to left are read from the right, as the
    // window's other bars are placed for them.
    QString titles;
    for (const QAction* action : bar->actions()) titles += action->text();
    bar->setLayoutDirection(titles.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    bar->move(0, 0);
    bar->show();
    return bar;
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_set_menu_bar(VuroXamlWindow* window, const char* menu) {
    entry_void("vuro_xaml_set_menu_bar", [&] {
        auto* host = dynamic_cast<HostWindow*>(live_record(window));
        QWidget* root = host != nullptr && host->root ? host->root->widget() : nullptr;
        if (root == nullptr) return;
        accelerators().clear();
        host->menu_bar = build_menu_bar(root, list_text(menu), true);
        report_main_size();
    });
}

void vuro_xaml_window_set_menu(VuroXamlWindow* window, const char* menu) {
    entry_void("vuro_xaml_window_set_menu", [&] {
        auto* record = dynamic_cast<SecondaryWindow*>(live_record(window));
        QWidget* root = record != nullptr && record->root ? record->root->widget() : nullptr;
        if (root == nullptr) return;
        record->menu_bar = build_menu_bar(root, list_text(menu), false);
        relayout_secondary_window(*record);
    });
}

}  // extern "C"
