// Alerts, confirmations and prompts as window-modal dialogs, shown without
// blocking; each answers once through the present callback when it closes.
// A dialog that cannot be built answers "no answer" at once.

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include "accessibility.hpp"
#include "common/contain.hpp"
#include "common/presentation_answers.hpp"
#include "controls/control_support.hpp"
#include "focus_news.hpp"
#include "presentations.hpp"
#include "text.hpp"
#include "top_level.hpp"
#include "vuro/xaml/presentations.h"

namespace vuro::xaml::qt {

namespace {

QString text_of(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Over the window the caller names, main or secondary, where it went over
// whichever secondary window was in front: a page's alert raised while
// Settings was active held Settings, not the page's browser window.
QWidget* dialog_owner(VuroXamlWindow* window) {
    VuroXamlWindow* record = live_record(window);
    if (record == nullptr || !record->root || record->root->widget() == nullptr) return nullptr;
    return record->window.data();
}

// Whether another of the program's windows, not one of the owner's
// dialogs (through any dialog over them), has the keyboard.
bool another_window_in_front(const QWidget* owner) {
    const QWidget* active = QApplication::activeWindow();
    while (active != nullptr && active != owner && qobject_cast<const QDialog*>(active) != nullptr)
        active = active->parentWidget() != nullptr ? active->parentWidget()->window() : nullptr;
    return active != nullptr && active != owner;
}

// Whether the owner is out of the person's sight: behind another of the
// program's windows, or minimised, where a question came up alone on the
// desktop over whatever program was in front.
bool out_of_sight(const QWidget* owner) { return owner->isMinimized() || another_window_in_front(owner); }

// A question goes with the window it stands over: Settings closed by the
// window manager's button under its own confirmation left the confirmation
// unanswered, and the row's task waiting, once Settings was gone. A hide
// the program asks for is a close; the window system's, as minimising, is not.
// One over a window out of sight waits to be shown until its window comes
// to the front, restored and active, as the desktop the layer stands for
// shows a question within its window and leaves the keyboard where it is:
// Qt and the window manager give a modal dialog the keyboard as it is
// mapped, and a page's confirm raised while Settings was in front took the
// keys typed into Settings.
class FollowsOwner final : public QObject {
public:
    FollowsOwner(QDialog* dialog, QWidget* owner, bool waits)
        : QObject(dialog), dialog_(dialog), owner_(owner), waits_(waits) {
        owner->installEventFilter(this);
        // Taken back while it waited, or before its opening came: it flashed up after its answer.
        connect(dialog, &QDialog::finished, this, [this] {
            waits_ = false;
            answered_ = true;
        });
    }
    bool waits() const { return waits_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && !event->spontaneous() && (dialog_->isVisible() || waits_)) {
            waits_ = false;
            dialog_->reject();
        }
        const bool came_back = event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange;
        if (came_back && waits_ && owner_->isActiveWindow() && !owner_->isMinimized()) {
            waits_ = false;
            // Qt gives the window's control the keyboard as this returns, only for the question to take it.
            coming_up_.emplace(owner_);
            QTimer::singleShot(0, this, [this] {
                if (!answered_) dialog_->open();
            });
        }
        return false;
    }

private:
    QDialog* dialog_;
    QWidget* owner_;
    bool waits_;
    bool answered_ = false;
    std::optional<FocusNewsHeldIn> coming_up_;
};

// A new dialog over the named window; without a window, the request is answered "no answer" and null comes back.
QDialog* new_dialog_or_answer(std::uint64_t request, VuroXamlWindow* window, const char* title) {
    QWidget* owner = dialog_owner(window);
    if (owner == nullptr) {
        answer_presentation(request, {});
        return nullptr;
    }
    auto* dialog = new QDialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The window manager gives the keyboard back to the window under a
    // closed dialog, yet Qt hears of it too late and keeps no window active:
    // the keys went nowhere and a reader heard no control take them.
    // One that never had it, answered out of sight, leaves it where it is.
    QObject::connect(dialog, &QDialog::finished, owner, [owner] {
        if (owner->isVisible() && !out_of_sight(owner)) owner->activateWindow();
    });
    new FollowsOwner(dialog, owner, out_of_sight(owner));
    if (title != nullptr && title[0] != '\0') dialog->setWindowTitle(shell_utf8_to_qstring(title));
    return dialog;
}

// A run of more than forty characters without a space, as a long file name
// or address, may break between any two of its characters, where Qt's label
// broke lines only between words and cut such a run off at the dialog's
// edge, a file name's extension with it.
QString breakable_runs(const QString& text) {
    constexpr qsizetype longest_unbroken = 40;
    QString out;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString run = text.mid(at, end - at);
        if (run.size() <= longest_unbroken) {
            out += run;
        } else {
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
            qsizetype from = 0;
            for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
                if (from > 0) out += QChar(0x200B);
                out += run.mid(from, next - from);
                from = next;
            }
        }
        while (end < text.size() && text[end].isSpace()) out += text[end++];
        at = end;
    }
    return out;
}

// A reader hears the text as given, without the breaks.
QLabel* body_label(QDialog* dialog, const char* text) {
    const QString given = shell_utf8_to_qstring(text);
    const QString shown = breakable_runs(given);
    auto* label = new WrappingLabel(shown, dialog);
    if (shown != given) label->setAccessibleName(given);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The message, which scrolls once it is taller than two thirds of the
// screen: a page's alert of a few hundred lines grew the dialog past the
// screen's edges, its first lines and its buttons out of reach. Shorter, it
// sits as a plain label would, wrapped to the dialog's width.
class MessageScroll final : public QScrollArea {
public:
    MessageScroll(QLabel* message, QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);  // the keyboard starts on the dialog's controls, as before
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // the label's own
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        viewport()->setAutoFillBackground(false);
        message->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // a line's room to spare stays below it
        setWidget(message);
        parent->installEventFilter(this);
    }
    bool hasHeightForWidth() const override { return true; }
    // Tall enough for the message beside a scroll bar: the bar, once shown
    // while the dialog settled, narrowed the message by a line's worth and
    // stayed for it, and a message that fitted scrolled by a line.
    int heightForWidth(int width) const override {
        const int tallest = screen() != nullptr ? screen()->availableGeometry().height() * 2 / 3 : 600;
        const int beside_bar = std::max(width - verticalScrollBar()->sizeHint().width(), 1);
        return std::min(widget()->heightForWidth(beside_bar), tallest);
    }
    QSize sizeHint() const override {
        const int width = widget()->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    // A few lines at least in a dialog made smaller, and never more than the
    // message: the scroll bar's own minimum left a gap under a one-line one.
    QSize minimumSizeHint() const override {
        const QSize label = widget()->minimumSizeHint();
        return {label.width(), std::min(sizeHint().height(), 3 * fontMetrics().height())};
    }

protected:
    // The keyboard stays on the buttons or the prompt's field, which pass
    // these keys up to the dialog: there they scroll the message, which
    // without them a person with no mouse could not read to its end.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::KeyPress &&
            scrolled_by(*static_cast<QKeyEvent*>(event)))
            return true;
        return QScrollArea::eventFilter(watched, event);
    }

private:
    bool scrolled_by(const QKeyEvent& key) {
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        if (modifiers == Qt::NoModifier && key.key() == Qt::Key_PageUp) action = QAbstractSlider::SliderPageStepSub;
        if (modifiers == Qt::NoModifier && key.key() == Qt::Key_PageDown) action = QAbstractSlider::SliderPageStepAdd;
        if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_Home) action = QAbstractSlider::SliderToMinimum;
        if (modifiers == Qt::ControlModifier && key.key() == Qt::Key_End) action = QAbstractSlider::SliderToMaximum;
        if (action == QAbstractSlider::SliderNoAction || verticalScrollBar()->maximum() == 0) return false;
        verticalScrollBar()->triggerAction(action);
        return true;
    }
};

// The dialog's column: the title as its heading, then the message, when
// there are. The heading is in the content because a window title is not
// shown everywhere (not at all without a window manager).
QVBoxLayout* dialog_body(QDialog* dialog, const char* title, const char* message) {
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    if (title != nullptr && title[0] != '\0') {
        QLabel* heading = body_label(dialog, title);
        QFont font = heading->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.25);
        heading->setFont(font);
        layout->addWidget(heading);
    }
    if (message != nullptr && message[0] != '\0')
        layout->addWidget(new MessageScroll(body_label(dialog, message), dialog));
    dialog->setMinimumWidth(320);
    // A reader enters at the first control and hears the dialog's name and
    // description alone: the message describes it, so a page's question is
    // heard beside its host, and a dialog without a title goes by it.
    set_accessible_dialog(dialog);
    return layout;
}

// As large as its content and kept so: a window manager gives a resizable
// dialog a resize handle, a strip along its bottom edge.
void fit_to_content(QDialog* dialog) {
    dialog->adjustSize();
    resize_top_level(dialog, dialog->size(), true);
}

void show_registered(std::uint64_t request, QDialog* dialog) {
    fit_to_content(dialog);
    pending_requests().add(request);
    presentations().add(request, dialog);
    const FollowsOwner* owner = dialog->findChild<FollowsOwner*>(QString(), Qt::FindDirectChildrenOnly);
    if (owner == nullptr || !owner->waits()) dialog->open();
}

void finish(std::uint64_t request, const PresentAnswer& answer) {
    presentations().remove(request);
    finish_presentation(request, answer);
}

// The index of the button that cancels, by its role (1), or -1 when the roles name none.
std::int32_t cancelling_button(const char* roles) {
    const QStringList kinds = QString::fromUtf8(roles == nullptr ? "" : roles).split(',');
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (kinds[i].trimmed() == QStringLiteral("1")) return static_cast<std::int32_t>(i);
    }
    return -1;
}

void present_dialog(std::uint64_t request, const char* title, const char* message, const char* buttons,
                    const char* roles, VuroXamlWindow* window) {
    QDialog* dialog = new_dialog_or_answer(request, window, title);
    if (dialog == nullptr) return;
    QVBoxLayout* layout = dialog_body(dialog, title, message);
    const auto labels = split_units(buttons);
    const std::size_t count = labels.size();
    // The first button is primary, the second secondary, the third closes;
    // further ones are left out. But when the cancelling button would be
    // left out (the clear-history prompt's fifth), every button is shown and
    // answers its own index, and closing answers the cancelling one: cut at
    // three, Escape chose the third, a period of history to delete.
    const std::int32_t cancelling = cancelling_button(roles);
    const bool all_shown = count > 3 && cancelling >= 3;
    // Shown in full, the choices stack in their given order as one column
    // across the dialog: a vertical button box stood them narrow at one side
    // and left a gap under them.
    QDialogButtonBox* box = all_shown ? nullptr : new QDialogButtonBox(dialog);
    auto* column = all_shown ? new QVBoxLayout : nullptr;
    const QDialogButtonBox::ButtonRole roles_of_three[] = {QDialogButtonBox::AcceptRole, QDialogButtonBox::ActionRole,
                                                           QDialogButtonBox::RejectRole};
    // No button is the dialog's own default: Enter presses the button that
    // has the keyboard, the one drawn as the default.
    for (std::size_t i = 0; i < count && (all_shown || i < 3); ++i) {
        QPushButton* button = box != nullptr ? box->addButton(text_of(labels[i]), roles_of_three[i])
                                             : new QPushButton(text_of(labels[i]), dialog);
        if (column != nullptr) column->addWidget(button);
        button->setAutoDefault(true);
        // Shown in full, the keyboard starts on the cancelling one, so an Enter at once chooses nothing.
        if (all_shown && cancelling == static_cast<std::int32_t>(i)) button->setFocus(Qt::OtherFocusReason);
        const PresentAnswer answer = all_shown ? PresentAnswer{1, static_cast<std::int32_t>(i), {}}
                                               : dialog_answer(i == 0   ? DialogResult::Primary
                                                               : i == 1 ? DialogResult::Secondary
                                                                        : DialogResult::None,
                                                               count);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, request, answer] {
            finish(request, answer);
            dialog->done(QDialog::Accepted);
        });
    }
    if (box != nullptr) layout->addWidget(box);
    if (column != nullptr) layout->addLayout(column);
    // Escape, the close button and a dismissal close without a choice.
    const PresentAnswer closed = !all_shown        ? dialog_answer(DialogResult::None, count)
                                 : cancelling >= 0 ? PresentAnswer{1, cancelling, {}}
                                                   : PresentAnswer{};
    QObject::connect(dialog, &QDialog::rejected, dialog, [request, closed] { finish(request, closed); });
    show_registered(request, dialog);
}

void present_prompt(std::uint64_t request, const char* title, const char* message, const char* placeholder,
                    const char* initial, const char* accept, const char* cancel, VuroXamlWindow* window) {
    QDialog* dialog = new_dialog_or_answer(request, window, title);
    if (dialog == nullptr) return;
    QVBoxLayout* layout = dialog_body(dialog, title, message);
    auto* field = new QLineEdit(shell_utf8_to_qstring(initial), dialog);
    field->setPlaceholderText(shell_utf8_to_qstring(placeholder));
    side_empty_caret_by_direction(*field);
    keep_text_inset(*field, text_box_inset, text_box_inset);
    field->selectAll();  // as the desktop's own prompts: typing replaces the offered text
    // The question names the field for a screen reader, which meets the field first.
    const char* question = message != nullptr && message[0] != '\0' ? message : title;
    if (question != nullptr && question[0] != '\0') field->setAccessibleName(shell_utf8_to_qstring(question));
    layout->addWidget(field);
    auto* box = new QDialogButtonBox(dialog);
    const bool has_accept = accept != nullptr && accept[0] != '\0';
    const bool has_cancel = cancel != nullptr && cancel[0] != '\0';
    box->addButton(has_accept ? shell_utf8_to_qstring(accept) : QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(has_cancel ? shell_utf8_to_qstring(cancel) : QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    QObject::connect(dialog, &QDialog::finished, dialog, [request, field](int result) {
        if (result == QDialog::Accepted) {
            finish(request, {2, 0, shell_qstring_to_utf8(field->text())});
            return;
        }
        finish(request, {});
    });
    show_registered(request, dialog);
}

// Building failed: the caller still gets its answer.
template <class F>
void present_or_answer(std::string_view name, std::uint64_t request, F&& build) {
    const bool built = vuro::contain(log_target, name, false, [&] {
        build();
        return true;
    });
    if (built) return;
    presentations().remove(request);
    pending_requests().take(request);
    answer_presentation(request, {});
}

}  // namespace

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_present_dialog(uint64_t request, const char* title, const char* message, const char* buttons,
                              const char* roles, VuroXamlWindow* window) {
    using namespace vuro::xaml::qt;
    present_or_answer("vuro_xaml_present_dialog", request,
                      [&] { present_dialog(request, title, message, buttons, roles, window); });
}

void vuro_xaml_present_prompt(uint64_t request, const char* title, const char* message, const char* placeholder,
                              const char* initial, const char* accept, const char* cancel, VuroXamlWindow* window) {
    using namespace vuro::xaml::qt;
    present_or_answer("vuro_xaml_present_prompt", request,
                      [&] { present_prompt(request, title, message, placeholder, initial, accept, cancel, window); });
}

}  // extern "C"
