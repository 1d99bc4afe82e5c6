#include "text_fields.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>

#include "common/contain.hpp"
#include "control_support.hpp"
#include "dispatcher.hpp"
#include "text.hpp"

namespace vuro::xaml::qt {

namespace {

std::map<VuroXamlHandle, std::shared_ptr<bool>>& field_active() {
    static std::map<VuroXamlHandle, std::shared_ptr<bool>> registry;
    return registry;
}

std::map<VuroXamlHandle, std::shared_ptr<bool>>& area_selectable() {
    static std::map<VuroXamlHandle, std::shared_ptr<bool>> registry;
    return registry;
}

// Line breaks of any kind reach the framework as line feeds.
std::string normalised_area_text(const QString& text) {
    std::string utf8 = shell_qstring_to_utf8(text);
    for (char& byte : utf8) {
        if (byte == '\r' || byte == '\v') byte = '\n';
    }
    return utf8;
}

// The UTF-16 offset of character number `index`, stopping at the end.
qsizetype utf16_offset(const QString& text, std::int32_t index) {
    qsizetype offset = 0;
    for (std::int32_t i = 0; i < index && offset < text.size(); ++i) {
        const bool pair =
            text.at(offset).isHighSurrogate() && offset + 1 < text.size() && text.at(offset + 1).isLowSurrogate();
        offset += pair ? 2 : 1;
    }
    return offset;
}

int scope_for(bool secure, std::int32_t kind) {
    if (secure) return kind == 5 ? 64 : 31;
    switch (kind) {
        case 1: return 7;
        case 2: return 5;
        case 3: return 1;
        case 4: return 32;
        case 5: return 29;
        default: return 0;
    }
}

Qt::InputMethodHints hints_for(int scope) {
    switch (scope) {
        case 5: return Qt::ImhEmailCharactersOnly;
        case 1: return Qt::ImhUrlCharactersOnly;
        case 32: return Qt::ImhDialableCharactersOnly;
        case 29: return Qt::ImhFormattedNumbersOnly;
        case 64: return Qt::ImhDigitsOnly | Qt::ImhSensitiveData;
        case 31: return Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        default: return Qt::ImhNone;
    }
}

void offer_primary_selection(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

FieldBinding new_binding(VuroCtx ctx, VuroXamlTextCallback callback) {
    return FieldBinding{ctx, callback, std::make_shared<bool>(true)};
}

}  // namespace

FieldWidget::FieldWidget(bool secure, const QString& text, const QString& placeholder, FieldBinding binding)
    : binding_(std::move(binding)) {
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    allow_long_text(*this);
    side_empty_caret_by_direction(*this);
    setText(text);
    set_placeholder(placeholder);
    keep_text_inset(*this, text_box_inset, text_box_inset);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        const FieldBinding binding = binding_;
        if (binding.callback == nullptr || !*binding.active) return;
        const std::string utf8 = shell_qstring_to_utf8(now);
        run_callback("text field callback", [&] { binding.callback(binding.ctx, utf8.c_str()); });
    });
}

void FieldWidget::set_placeholder(const QString& placeholder) {
    placeholder_ = placeholder;
    show_placeholder();
}

// The placeholder is measured and drawn at each paint of the field, so it
// goes without the isolation marks where they change nothing.
void FieldWidget::show_placeholder() {
    const QString shown = drawn_without_isolation_marks(placeholder_, layoutDirection());
    if (shown != placeholderText()) setPlaceholderText(shown);
}

void FieldWidget::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) show_placeholder();
}

// In a process that runs the web engine, the text another program drags
// reads empty once it is dropped, though it read whole as the drag came
// over: the field keeps what it read then and drops that.
void FieldWidget::dragEnterEvent(QDragEnterEvent* event) {
    dragged_text_ = event->mimeData()->text();
    QLineEdit::dragEnterEvent(event);
}

void FieldWidget::dropEvent(QDropEvent* event) {
    const QString text = std::exchange(dragged_text_, QString());
    if (!event->mimeData()->text().isEmpty() || text.isEmpty()) return QLineEdit::dropEvent(event);
    QMimeData read;
    read.setText(text);
    QDropEvent again(event->position(), event->possibleActions(), &read, event->buttons(), event->modifiers());
    again.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&again);
    event->setDropAction(again.dropAction());
    event->setAccepted(again.isAccepted());
}

bool FieldWidget::clicked_in() const {
    // The framework hears of the focus before the field does.
    return clicked_in_ || QGuiApplication::mouseButtons() != Qt::NoButton;
}

void FieldWidget::focusInEvent(QFocusEvent* event) {
    clicked_in_ = event->reason() == Qt::MouseFocusReason;
    middle_focused_ = clicked_in_ && (QGuiApplication::mouseButtons() & Qt::MiddleButton) != 0;
    QLineEdit::focusInEvent(event);
}

void FieldWidget::focusOutEvent(QFocusEvent* event) {
    // A menu or popup taking the keyboard for a moment is not leaving.
    if (event->reason() != Qt::PopupFocusReason) clicked_in_ = false;
    QLineEdit::focusOutEvent(event);
    // A field left for another control shows its text from the start, as a
    // long address shows its site, where Qt kept it scrolled to a caret at
    // its end; a menu or another window taking the keyboard for a while
    // leaves the caret for the user's return.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::OtherFocusReason) {
        setCursorPosition(0);
    }
}

// A middle click that brings the keyboard into a field which then selects
// its whole text, as the address field puts the page's address in to be
// typed over, pastes over that text: Qt pasted at the place pressed in the
// text shown before, and glued the other program's selection to the end of
// the address.
void FieldWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool focused_by_press = std::exchange(middle_focused_, false);
    if (!focused_by_press || event->button() != Qt::MiddleButton || isReadOnly() ||
        !rect().contains(event->position().toPoint()) || !QGuiApplication::clipboard()->supportsSelection()) {
        return QLineEdit::mouseReleaseEvent(event);
    }
    if (!paste_selection_over_text()) return QLineEdit::mouseReleaseEvent(event);
    event->accept();
}

bool FieldWidget::paste_selection_over_text() {
    if (isReadOnly() || !QGuiApplication::clipboard()->supportsSelection()) return false;
    // The press and the release may be read together, before the calls the
    // focus posted (the text put in and its selection) have run.
    if (auto* dispatcher = Dispatcher::instance()) dispatcher->run_calls_before_input();
    const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (pasted.isEmpty() || text().isEmpty() || selectionStart() != 0 || selectionLength() != text().size()) {
        return false;
    }
    insert(pasted);
    return true;
}

AreaWidget::AreaWidget(const QString& placeholder, const QString& text, VuroCtx ctx, VuroXamlTextCallback callback,
                       std::shared_ptr<bool> selectable)
    : selectable_(std::move(selectable)) {
    setPlaceholderText(placeholder);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    if (!text.isEmpty()) setPlainText(text);
    connect(this, &QPlainTextEdit::textChanged, this, [this, ctx, callback] {
        if (callback == nullptr) return;
        const std::string utf8 = normalised_area_text(toPlainText());
        run_callback("text area callback", [&] { callback(ctx, utf8.c_str()); });
    });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] {
        if (*selectable_ || !textCursor().hasSelection()) return;
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    });
}

void AreaWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (!*selectable_) {
        event->accept();
        return;
    }
    QPlainTextEdit::contextMenuEvent(event);
}

std::shared_ptr<bool> field_active_flag(VuroXamlHandle handle) {
    auto it = field_active().find(handle);
    return it == field_active().end() ? nullptr : it->second;
}

void install_field_registries(ElementRegistries& registries) {
    registries.install(ElementRegistry::FieldActive, [](VuroXamlHandle h) { field_active().erase(h); });
    registries.install(ElementRegistry::AreaSelectable, [](VuroXamlHandle h) { area_selectable().erase(h); });
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_text_field_new(const char* text, const char* placeholder, VuroCtx ctx,
                                        VuroXamlTextCallback callback) {
    return entry<VuroXamlHandle>("vuro_xaml_text_field_new", nullptr, [&] {
        FieldBinding binding = new_binding(ctx, callback);
        auto active = binding.active;
        VuroXamlHandle handle = new_handle(new FieldWidget(false, shell_utf8_to_qstring(text),
                                                           shell_utf8_to_qstring(placeholder), std::move(binding)));
        field_active()[handle] = std::move(active);
        return handle;
    });
}

void vuro_xaml_text_field_set_text(VuroXamlHandle handle, const char* text) {
    entry_void("vuro_xaml_text_field_set_text", [&] {
        auto* field = control_of<FieldWidget>(handle);
        if (field == nullptr) return;
        const QString wanted = shell_utf8_to_qstring(text);
        const QString now = field->text();
        if (now == wanted) return;
        // A text that only adds to what the user edited (an inline completion
        // of a typed or pasted text) goes in as an edit: setText forgets every
        // step, and Undo would no longer take back the typing or the paste.
        // Moving the caret closes the user's step, so Undo takes back the
        // completion by itself first, as Delete would.
        if (field->isUndoAvailable() && wanted.size() > now.size() && wanted.startsWith(now)) {
            field->home(false);
            field->end(false);
            field->insert(wanted.mid(now.size()));
            return;
        }
        field->setText(wanted);
        // Qt puts the caret after the new text, which then shows its end:
        // a field the user is not in shows the start.
        if (field->window()->focusWidget() != field) field->setCursorPosition(0);
    });
}

void vuro_xaml_text_field_set_placeholder(VuroXamlHandle handle, const char* placeholder) {
    entry_void("vuro_xaml_text_field_set_placeholder", [&] {
        if (auto* field = control_of<FieldWidget>(handle)) field->set_placeholder(shell_utf8_to_qstring(placeholder));
    });
}

void vuro_xaml_text_field_select(VuroXamlHandle handle, int32_t start, int32_t end) {
    entry_void("vuro_xaml_text_field_select", [&] {
        auto* field = control_of<FieldWidget>(handle);
        if (field == nullptr) return;
        const QString text = field->text();
        const qsizetype from = utf16_offset(text, start);
        const qsizetype to = utf16_offset(text, end);
        if (field->secure()) {
            // Only the whole password can be selected.
            if (start == 0 && to == text.size()) field->selectAll();
            return;
        }
        if (start < 0 || to < from) return;
        field->setSelection(static_cast<int>(from), static_cast<int>(to - from));
        // A field selected whole offers its text to the middle button, as
        // selecting it all by keys does. A partial selection (the rest an
        // inline completion adds) leaves the primary selection alone, and so
        // does one that follows a click into the field: that click may be
        // the middle button's, pasting what another program offered.
        if (from == 0 && to == text.size() && !text.isEmpty() && !field->clicked_in()) {
            offer_primary_selection(text);
        }
    });
}

int32_t vuro_xaml_field_is_secure(VuroXamlHandle handle) {
    return entry("vuro_xaml_field_is_secure", 0, [&] {
        auto* field = control_of<FieldWidget>(handle);
        return field != nullptr && field->secure() ? 1 : 0;
    });
}

VuroXamlHandle vuro_xaml_field_set_secure(VuroXamlHandle handle, int32_t secure, VuroCtx ctx,
                                          VuroXamlTextCallback callback, VuroXamlFocusCallback focus) {
    return entry<VuroXamlHandle>("vuro_xaml_field_set_secure", nullptr, [&]() -> VuroXamlHandle {
        auto old_active = field_active_flag(handle);
        auto* field = control_of<FieldWidget>(handle);
        // A handle that a switch already replaced no longer stands for the field.
        if (!old_active || !*old_active || field == nullptr || field->secure() == (secure != 0)) return nullptr;
        // Hide first: whatever fails after this, the characters stay hidden.
        field->setEchoMode(secure != 0 ? QLineEdit::Password : QLineEdit::Normal);
        FieldBinding binding = new_binding(ctx, callback);
        VuroXamlHandle fresh = new_handle(field);
        fresh->flags = handle->flags;
        field_active()[fresh] = binding.active;
        *old_active = false;
        field->rebind(std::move(binding));
        vuro_xaml_enable_focus(fresh, ctx, focus);
        if (field->hasFocus()) {
            if (secure != 0) {
                field->selectAll();
            } else {
                field->setCursorPosition(static_cast<int>(field->text().size()));
            }
        }
        return fresh;
    });
}

void vuro_xaml_field_set_input_kind(VuroXamlHandle handle, int32_t read_only, int32_t kind, int32_t no_autocorrect) {
    entry_void("vuro_xaml_field_set_input_kind", [&] {
        auto* field = control_of<FieldWidget>(handle);
        if (field == nullptr) return;
        const int scope = scope_for(field->secure(), kind);
        if (field->input_scope() != scope) {
            field->set_input_scope(scope);
            Qt::InputMethodHints hints = hints_for(scope);
            if (no_autocorrect != 0) hints |= Qt::ImhNoPredictiveText;
            field->setInputMethodHints(hints);
        }
        if (!field->secure()) {
            field->setReadOnly(read_only != 0);
            return;
        }
        // A password field has no read-only state: it is taken out of reach instead.
        if (read_only != 0 && field->hasFocus()) vuro_xaml_set_focused(handle, 0);
        field->setAttribute(Qt::WA_TransparentForMouseEvents, read_only != 0);
        field->setFocusPolicy(read_only != 0 ? Qt::NoFocus : Qt::StrongFocus);
    });
}

VuroXamlHandle vuro_textarea_xaml_new(const char* placeholder, const char* text, VuroCtx ctx,
                                      VuroXamlTextCallback callback) {
    return entry<VuroXamlHandle>("vuro_textarea_xaml_new", nullptr, [&] {
        auto selectable = std::make_shared<bool>(true);
        VuroXamlHandle handle = new_handle(
            new AreaWidget(shell_utf8_to_qstring(placeholder), shell_utf8_to_qstring(text), ctx, callback, selectable));
        area_selectable()[handle] = std::move(selectable);
        return handle;
    });
}

void vuro_textarea_xaml_set_editable(VuroXamlHandle handle, int32_t editable) {
    entry_void("vuro_textarea_xaml_set_editable", [&] {
        if (auto* area = control_of<AreaWidget>(handle)) area->setReadOnly(editable == 0);
    });
}

void vuro_textarea_xaml_set_selectable(VuroXamlHandle handle, int32_t selectable) {
    entry_void("vuro_textarea_xaml_set_selectable", [&] {
        auto it = area_selectable().find(handle);
        if (it == area_selectable().end()) return;
        *it->second = selectable != 0;
        auto* area = control_of<AreaWidget>(handle);
        if (area == nullptr || selectable != 0 || !area->textCursor().hasSelection()) return;
        QTextCursor cursor = area->textCursor();
        cursor.clearSelection();
        area->setTextCursor(cursor);
    });
}

void vuro_textarea_xaml_set_spellcheck(VuroXamlHandle handle, int32_t on) {
    entry_void("vuro_textarea_xaml_set_spellcheck", [&] {
        // Qt has no spell checker; the wish is kept for probes.
        if (auto* area = control_of<AreaWidget>(handle)) area->setProperty("vuro_spellcheck", on != 0);
    });
}

void vuro_textarea_xaml_set_text(VuroXamlHandle handle, const char* text) {
    entry_void("vuro_textarea_xaml_set_text", [&] {
        auto* area = control_of<AreaWidget>(handle);
        if (area == nullptr) return;
        const std::string wanted = text == nullptr ? std::string() : std::string(text);
        if (normalised_area_text(area->toPlainText()) != wanted) area->setPlainText(shell_utf8_to_qstring(text));
    });
}

}  // extern "C"
