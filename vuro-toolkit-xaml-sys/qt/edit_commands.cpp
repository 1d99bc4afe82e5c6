/*
 * Applies cut, copy, paste, select all, undo and redo to the widget that has keyboard focus, and
 * decides whether their menu items are enabled. A command goes first to the nearest EditHandler on
 * the widget or its ancestors, otherwise to the Qt text field behind the focus. While a menu has
 * the focus, the last focused widget that was not a menu stands in, which needs
 * install_edit_focus_tracking to have run. Items bound to a command are re-evaluated each time
 * their menu is about to show.
 */
#include "edit_commands.hpp"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include "common/contain.hpp"
#include "vuro/xaml/menus.h"
#include "vuro/xaml/qt_widgets.hpp"

namespace vuro::xaml::qt {

namespace {

// The values 0 to 5 are also what the C entry point takes and what handlers receive, so reordering
// them changes the meaning for callers.
enum EditCommand : std::int32_t { edit_cut, edit_copy, edit_paste, edit_select_all, edit_undo, edit_redo };

constexpr const char* edit_handler_name = "vuro_edit_handler";
constexpr const char* edit_command_property = "vuro_edit_command";
constexpr const char* described_property = "vuro_edit_described";
constexpr const char* watched_property = "vuro_edit_watched";

// A host's answer to the edit commands, a child object of its widget.
class EditHandler final : public QObject {
public:
    // The widget is the parent and deletes the handler, so widget_ stays valid for as long as the
    // handler can be found.
    EditHandler(QWidget* widget, VuroXamlEditAllowed allowed, VuroXamlEditRun run)
        : QObject(widget), widget_(widget), allowed_(allowed), run_(run) {
        setObjectName(edit_handler_name);
    }

    void replace(VuroXamlEditAllowed allowed, VuroXamlEditRun run) {
        allowed_ = allowed;
        run_ = run;
    }
    // Without an allowed callback every command is reported as unavailable; without a run
    // callback, running does nothing.
    bool allows(std::int32_t command) const { return allowed_ != nullptr && allowed_(widget_, command); }
    void run(std::int32_t command) const {
        if (run_ != nullptr) run_(widget_, command);
    }

private:
    QWidget* widget_;
    VuroXamlEditAllowed allowed_;
    VuroXamlEditRun run_;
};

EditHandler* handler_of(const QWidget* widget) {
    for (QObject* child : widget->children()) {
        // The class declares no Q_OBJECT, so the object name stands in for a type test. The cast
        // holds only while no other child uses that name.
        if (child->objectName() == edit_handler_name) return static_cast<EditHandler*>(child);
    }
    return nullptr;
}

EditHandler* handler_around(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (EditHandler* handler = handler_of(widget)) return handler;
        // The window itself is still searched, but not its parent, so a dialog does not pick up a
        // handler of the window that owns it.
        if (widget->isWindow()) break;
    }
    return nullptr;
}

bool is_menu_widget(const QWidget* widget) {
    return qobject_cast<const QMenu*>(widget) != nullptr || qobject_cast<const QMenuBar*>(widget) != nullptr;
}

QPointer<QWidget>& last_focus() {
    // A QPointer turns null when the widget is deleted, so a stale focus ends as no target.
    static QPointer<QWidget> widget;
    return widget;
}

QWidget* focus_target() {
    QWidget* focused = QApplication::focusWidget();
    // Opening a menu can move the focus to it, though the command is meant for the field focused
    // before.
    if (focused != nullptr && !is_menu_widget(focused)) return focused;
    return last_focus();
}

// The text field that takes the commands for a focused widget.
QWidget* text_field_of(QWidget* widget) {
    // A combo box that is not editable has no line edit; the null result matches no field type,
    // and the command is refused.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
    // The spin box's own accessor for its line edit is protected, so the child is searched for.
    if (qobject_cast<QAbstractSpinBox*>(widget) != nullptr) return widget->findChild<QLineEdit*>();
    return widget;
}

bool clipboard_has_text() { return !QApplication::clipboard()->text().isEmpty(); }

bool line_allows(const QLineEdit& line, std::int32_t command) {
    // Any echo mode but the normal one, such as a password field's, rules out cut and copy; paste
    // and select all stay possible.
    const bool hidden = line.echoMode() != QLineEdit::Normal;
    const bool selected = line.hasSelectedText() && !hidden;
    switch (command) {
        case edit_cut: return selected && !line.isReadOnly();
        case edit_copy: return selected;
        case edit_paste: return !line.isReadOnly() && clipboard_has_text();
        case edit_select_all: return !line.text().isEmpty();
        case edit_undo: return line.isUndoAvailable();
        case edit_redo: return line.isRedoAvailable();
        default: return false;
    }
}

void line_run(QLineEdit& line, std::int32_t command) {
    if (!line_allows(line, command)) return;  // a read-only field's cut would still delete
    switch (command) {
        case edit_cut: line.cut(); break;
        case edit_copy: line.copy(); break;
        case edit_paste: line.paste(); break;
        case edit_select_all: line.selectAll(); break;
        case edit_undo: line.undo(); break;
        case edit_redo: line.redo(); break;
        default: break;
    }
}

// QTextEdit and QPlainTextEdit share these members without a common base.
template <class Edit>
bool document_allows(const Edit& edit, std::int32_t command) {
    const bool selected = edit.textCursor().hasSelection();
    switch (command) {
        case edit_cut: return selected && !edit.isReadOnly();
        case edit_copy: return selected;
        case edit_paste: return !edit.isReadOnly() && edit.canPaste();
        case edit_select_all: return !edit.document()->isEmpty();
        // The undo history belongs to the document, which knows nothing of the widget's read-only
        // state, so both are tested.
        case edit_undo: return !edit.isReadOnly() && edit.document()->isUndoAvailable();
        case edit_redo: return !edit.isReadOnly() && edit.document()->isRedoAvailable();
        default: return false;
    }
}

template <class Edit>
void document_run(Edit& edit, std::int32_t command) {
    if (!document_allows(edit, command)) return;
    switch (command) {
        case edit_cut: edit.cut(); break;
        case edit_copy: edit.copy(); break;
        case edit_paste: edit.paste(); break;
        case edit_select_all: edit.selectAll(); break;
        case edit_undo: edit.undo(); break;
        case edit_redo: edit.redo(); break;
        default: break;
    }
}

bool target_allows(QWidget* target, std::int32_t command) {
    if (target == nullptr) return false;
    // A handler's answer is final: when it refuses, a text field inside its widget is not asked.
    if (EditHandler* handler = handler_around(target)) return handler->allows(command);
    QWidget* field = text_field_of(target);
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line_allows(*line, command);
    if (auto* text = qobject_cast<QTextEdit*>(field)) return document_allows(*text, command);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return document_allows(*plain, command);
    return false;
}

void target_run(QWidget* target, std::int32_t command) {
    if (EditHandler* handler = handler_around(target)) return handler->run(command);
    QWidget* field = text_field_of(target);
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line_run(*line, command);
    if (auto* text = qobject_cast<QTextEdit*>(field)) return document_run(*text, command);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return document_run(*plain, command);
}

}  // namespace

void install_edit_focus_tracking() {
    static bool installed = false;
    // Without an application the flag stays unset, so a later call can still connect.
    if (installed || qApp == nullptr) return;
    installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // Losing focus altogether, or to a menu, leaves the remembered widget in place.
        if (now != nullptr && !is_menu_widget(now)) last_focus() = now;
    });
}

bool edit_command_allowed(std::int32_t command) {
    // Codes outside the range are refused here, so a host's handler never receives them through
    // this path.
    if (command < 0 || command >= edit_command_count) return false;
    return target_allows(focus_target(), command);
}

void run_edit_command(std::int32_t command) {
    if (command < 0 || command >= edit_command_count) return;
    // Not gated on edit_command_allowed: a page learns of its selection late,
    // and every target ignores a command it cannot do.
    if (QWidget* target = focus_target()) target_run(target, command);
}

void refresh_edit_items(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        const QVariant command = action->property(edit_command_property);
        if (!command.isValid()) continue;
        // Both must hold: an item described as disabled stays disabled even when there is a
        // selection to copy.
        action->setEnabled(action->property(described_property).toBool() && edit_command_allowed(command.toInt()));
    }
}

void bind_edit_item(QMenu* menu, QAction* item, std::int32_t command, bool described_enabled) {
    item->setProperty(edit_command_property, command);
    item->setProperty(described_property, described_enabled);
    // The item's properties are updated on each call, but the menu is connected once; binding six
    // items to one menu gives a single refresh per opening.
    if (menu->property(watched_property).toBool()) return;
    menu->setProperty(watched_property, true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { refresh_edit_items(menu); });
}

}  // namespace vuro::xaml::qt

void vuro_xaml_set_edit_handler(QWidget* widget, VuroXamlEditAllowed allowed, VuroXamlEditRun run) {
    if (widget == nullptr) return;
    // A second call swaps the callbacks in place, which keeps one handler per widget; handler_of
    // would find only the first of two.
    if (auto* handler = vuro::xaml::qt::handler_of(widget)) return handler->replace(allowed, run);
    new vuro::xaml::qt::EditHandler(widget, allowed, run);
}

extern "C" {

void vuro_xaml_edit_command(int32_t command) {
    vuro::xaml::entry_void("vuro_xaml_edit_command", [&] { vuro::xaml::qt::run_edit_command(command); });
}

}  // extern "C"
