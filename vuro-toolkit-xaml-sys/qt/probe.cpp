// The element state probe on Qt: each step reads one kind of state and is
// contained on its own, so a failing step leaves only its own fields unknown.
// Beside it, the marks behind the input on its way.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAbstractSlider>
#include <QAccessible>
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "accessibility.hpp"
#include "common/contain.hpp"
#include "element_utilities.hpp"
#include "elements.hpp"
#include "text.hpp"
#include "top_level.hpp"
#include "vuro/xaml/probe.h"
#include "x11.hpp"

namespace vuro::xaml::qt {

namespace {

char* copy_text(const QString& text) { return ::strdup(shell_qstring_to_utf8(text).c_str()); }
char* copy_non_empty(const QString& text) { return text.isEmpty() ? nullptr : copy_text(text); }

void replace_text(VuroXamlProbe& probe, const QString& text) {
    std::free(probe.text);
    probe.text = copy_text(text);
}

QString normalize_newlines(QString text) {
    text.replace(QChar(0x0D), QChar(0x0A));
    text.replace(QChar(0x0B), QChar(0x0A));
    return text;
}

// Read as a screen reader reads it: through the element's accessible interface.
void probe_accessibility(QWidget* widget, VuroXamlProbe& probe) {
    QString name = widget->accessibleName();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget))
        name = accessible->text(QAccessible::Name);
    probe.name = copy_non_empty(name);
    probe.automation_id = copy_non_empty(widget->property(automation_id_property).toString());
    if (const auto semantics = accessible_semantics(widget)) {
        probe.item_status = copy_non_empty(semantics->item_status);
        probe.role = semantics->role;
        probe.heading_level = semantics->heading_level;
    }
    probe.has_accessibility = 1;
}

// Rich label text reads as its plain text, line breaks as line feeds.
QString label_text(const QLabel* label) {
    const QString text = label->text();
    const bool rich =
        label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QString plain = QTextDocumentFragment::fromHtml(text).toPlainText();
    plain.replace(QChar(0x2028), QChar(0x0A));
    plain.replace(QChar(0x2029), QChar(0x0A));
    return plain;
}

// Characters (not UTF-16 units) before `offset`.
std::int32_t characters_before(const QString& text, qsizetype offset) {
    return static_cast<std::int32_t>(QStringView(text).left(offset).toUcs4().size());
}

void probe_field_selection(const QLineEdit* field, VuroXamlProbe& probe) {
    const QString text = field->text();
    const qsizetype start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const qsizetype end = field->hasSelectedText() ? field->selectionEnd() : start;
    probe.selection_start = characters_before(text, start);
    probe.selection_end = characters_before(text, end);
    probe.has_selection = 1;
}

void probe_text(QWidget* widget, VuroXamlProbe& probe) {
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
        replace_text(probe, label_text(label));
    } else if (const auto* field = qobject_cast<QLineEdit*>(widget)) {
        // A secure field's characters never leave it, nor where they are selected.
        if (field->echoMode() != QLineEdit::Normal) return;
        replace_text(probe, normalize_newlines(field->text()));
        probe_field_selection(field, probe);
    } else if (const auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
        replace_text(probe, normalize_newlines(area->toPlainText()));
    } else if (const auto* rich_area = qobject_cast<QTextEdit*>(widget)) {
        replace_text(probe, normalize_newlines(rich_area->toPlainText()));
    } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!button->text().isEmpty()) {
            replace_text(probe, button->text());
            return;
        }
        const auto labels = button->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        if (labels.size() == 1) replace_text(probe, labels.front()->text());
    }
}

void probe_value(QWidget* widget, VuroXamlProbe& probe) {
    if (const auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        const QVariant stepped = slider->property(slider_value_property);
        probe.value = stepped.isValid() ? stepped.toDouble() : slider->value();
        probe.has_value = 1;
    } else if (const auto* bar = qobject_cast<QProgressBar*>(widget)) {
        if (bar->minimum() != 0 || bar->maximum() != 1000) return;
        probe.value = bar->value() / 1000.0;
        probe.has_value = 1;
    }
}

void probe_toggle(QWidget* widget, VuroXamlProbe& probe) {
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button == nullptr || !button->isCheckable()) return;
    if (const auto* box = qobject_cast<QCheckBox*>(widget); box != nullptr && box->checkState() == Qt::PartiallyChecked)
        return;
    probe.toggled = button->isChecked() ? 1 : 0;
}

void probe_enabled(QWidget* widget, VuroXamlProbe& probe) {
    if (element_kind(widget) == ElementKind::Control) probe.enabled = widget->isEnabled() ? 1 : 0;
}

void probe_choice(QWidget* widget, VuroXamlProbe& probe) {
    if (const auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->currentIndex() >= 0) replace_text(probe, combo->currentText());
        return;
    }
    if (!widget->property(picker_property).toBool()) return;
    const auto options = widget->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    if (options.isEmpty()) return;
    bool all_enabled = true;
    for (const QAbstractButton* option : options) all_enabled = all_enabled && option->isEnabled();
    probe.enabled = all_enabled ? 1 : 0;
    if (probe.text != nullptr) return;
    for (const QAbstractButton* option : options) {
        if (option->isCheckable() && option->isChecked() && !option->text().isEmpty()) {
            replace_text(probe, option->text());
            return;
        }
    }
}

bool is_content_canvas(const QWidget* widget) {
    for (VuroXamlWindow* record : window_records()) {
        if (record->content && record->content->widget() == widget) return true;
    }
    return false;
}

void probe_visibility(QWidget* widget, VuroXamlProbe& probe) {
    bool hidden = false;
    QWidget* reference = nullptr;
    for (QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        // A widget without a parent is hidden only because it is in no window yet.
        if (!element_visible(at) || (at->parentWidget() != nullptr && at->isHidden())) hidden = true;
        if (is_content_canvas(at)) {
            reference = at;
            break;
        }
    }
    if (hidden) {
        probe.visible = 0;
        return;
    }
    if (widget->isVisible()) {
        // In the screen's own pixels, where a driver's pointer events land:
        // Qt's screen coordinates are scaled on a high-density screen, from
        // the screen's corner, which keeps its place.
        const QPoint global = widget->mapToGlobal(QPoint(0, 0));
        const QPoint corner = widget->screen() != nullptr ? widget->screen()->geometry().topLeft() : QPoint();
        const double ratio = widget->devicePixelRatioF();
        probe.screen_x = corner.x() + (global.x() - corner.x()) * ratio;
        probe.screen_y = corner.y() + (global.y() - corner.y()) * ratio;
        probe.screen_width = widget->width() * ratio;
        probe.screen_height = widget->height() * ratio;
        probe.has_screen = 1;
    }
    if (reference == nullptr) return;
    probe.visible = 1;
    const QPoint origin = widget->mapTo(reference, QPoint(0, 0));
    probe.frame_x = origin.x();
    probe.frame_y = origin.y();
    probe.frame_width = widget->width();
    probe.frame_height = widget->height();
    probe.has_frame = 1;
}

VuroXamlProbe unknown_probe() {
    VuroXamlProbe probe{};
    probe.toggled = -1;
    probe.enabled = -1;
    probe.visible = -1;
    return probe;
}

// The X server queues what it sends one client in order, so a message the
// program sends itself comes back behind every key and click it had already
// sent; Qt has read those by then and hands them to the widgets in the same
// turn of the event loop in which the mark is seen.
class InputMarks final : public QAbstractNativeEventFilter {
public:
    // Zero when there is no X connection.
    std::uint64_t send() {
        xcb_connection_t* connection = x11_connection();
        if (connection == nullptr) return 0;
        if (connection != connection_ || application_ != QCoreApplication::instance()) attach(connection);
        if (window_ == 0) return 0;
        const std::uint64_t mark = ++sent_;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window_;
        message.type = atom_;
        message.data.data32[0] = static_cast<std::uint32_t>(mark);
        message.data.data32[1] = static_cast<std::uint32_t>(mark >> 32);
        xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(connection_);
        return mark;
    }

    bool passed(std::uint64_t mark) const { return mark <= passed_ || mark > sent_; }

    bool nativeEventFilter(const QByteArray& type, void* event, qintptr*) override {
        if (window_ == 0 || type != "xcb_generic_event_t") return false;
        const auto* generic = static_cast<const xcb_generic_event_t*>(event);
        if ((generic->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
        const auto* message = static_cast<const xcb_client_message_event_t*>(event);
        if (message->window != window_ || message->type != atom_) return false;
        const std::uint64_t mark =
            message->data.data32[0] | (static_cast<std::uint64_t>(message->data.data32[1]) << 32);
        if (mark > passed_) passed_ = mark;
        return true;
    }

private:
    // A window of its own, never mapped: with no event mask a message sent
    // to it goes to its creator, and Qt has no record of it to complain about.
    void attach(xcb_connection_t* connection) {
        connection_ = connection;
        application_ = QCoreApplication::instance();
        window_ = 0;
        passed_ = sent_;  // marks sent on a connection gone never come back
        atom_ = x11_atom(connection, "_VURO_INPUT_MARK");
        if (atom_ == XCB_ATOM_NONE) return;
        window_ = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window_,
                          xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        application_->installNativeEventFilter(this);
    }

    xcb_connection_t* connection_ = nullptr;
    QPointer<QCoreApplication> application_;
    xcb_window_t window_ = 0;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
    std::uint64_t sent_ = 0;
    std::uint64_t passed_ = 0;
};

InputMarks& input_marks() {
    static InputMarks marks;
    return marks;
}

}  // namespace

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_read_props(VuroXamlHandle handle, VuroXamlProbe* probe) {
    using namespace vuro::xaml;
    using namespace vuro::xaml::qt;
    if (probe == nullptr) return;
    *probe = unknown_probe();
    if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return;
    QWidget* widget = handle->element->widget();
    entry_void("probe accessibility", [&] { probe_accessibility(widget, *probe); });
    entry_void("probe text", [&] { probe_text(widget, *probe); });
    entry_void("probe value", [&] { probe_value(widget, *probe); });
    entry_void("probe toggle", [&] { probe_toggle(widget, *probe); });
    entry_void("probe enabled", [&] { probe_enabled(widget, *probe); });
    entry_void("probe choice", [&] { probe_choice(widget, *probe); });
    entry_void("probe visibility", [&] { probe_visibility(widget, *probe); });
}

uint64_t vuro_xaml_input_mark(void) {
    return vuro::xaml::entry<std::uint64_t>("vuro_xaml_input_mark", 0,
                                            [] { return vuro::xaml::qt::input_marks().send(); });
}

int32_t vuro_xaml_input_mark_passed(uint64_t mark) {
    return vuro::xaml::entry<std::int32_t>("vuro_xaml_input_mark_passed", 1,
                                           [&] { return vuro::xaml::qt::input_marks().passed(mark) ? 1 : 0; });
}

}  // extern "C"
