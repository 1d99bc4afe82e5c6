// The colour, search, combo, date and time editors. The colour picker is a
// swatch button that opens a non-native colour dialog (the platform's flyout);
// the date picker is an inline calendar or a date field with a pop-up one.

#include <cmath>
#include <memory>

#include <QAction>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "common/contain.hpp"
#include "control_support.hpp"
#include "icons.hpp"
#include "text.hpp"
#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

namespace {

// One flag for the whole process, shared by every ColorButton and returned by reference so that
// set_color can save, raise and put it back. While it is up, changed() still stores and paints the
// colour but skips the callback. It is a plain bool, meant for the one thread the widgets live on.
bool& suppress_color_events() {
    static bool suppressed = false;
    return suppressed;
}

// NaN is caught first, as std::clamp would hand it through and lround has no defined result for
// it. The rest is held to 0..1 and rounded: 0.5 gives 127.5 and so 128, 1.7 gives 255, -0.2 gives
// 0.
int channel(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

QColor color_of(double red, double green, double blue, double alpha) {
    return QColor(channel(red), channel(green), channel(blue), channel(alpha));
}

// Both ways of changing the colour, set_color from the framework and choose from the dialog, end
// in changed(); they differ in whether the callback runs and in when the alpha digits are shown.
class ColorButton final : public QPushButton {
public:
    ColorButton(QColor color, bool alpha_enabled, VuroCtx ctx, VuroXamlColorCallback callback)
        : color_(color), alpha_enabled_(alpha_enabled), ctx_(ctx), callback_(callback) {
        QFont mono(QStringLiteral("Consolas"));
        // Where Consolas is not installed, the hint has Qt look for another fixed-width font, so
        // the hex digits keep their even widths.
        mono.setStyleHint(QFont::Monospace);
        setFont(mono);
        // Painted directly and not through changed(), so that building the button reports nothing.
        update_swatch(alpha_enabled_);
        connect(this, &QPushButton::clicked, this, [this] { open_dialog(); });
    }

    QColor color() const { return color_; }

    // A colour from the framework: the swatch follows, nothing is reported.
    void set_color(QColor color) {
        if (color == color_) return;
        // The earlier value is put back, not false, so a call made while events are already
        // suppressed does not lift the outer suppression.
        const bool saved = suppress_color_events();
        suppress_color_events() = true;
        // A translucent colour from the framework shows its alpha digits even when the dialog
        // offers no alpha, whereas choose() goes by alpha_enabled_.
        changed(color, color.alpha() != 255);
        suppress_color_events() = saved;
    }

    // A colour chosen in the dialog.
    void choose(QColor color) { changed(color, alpha_enabled_); }

private:
    // color_ has to be set before update_swatch, which reads the member. The callback gets the
    // 8-bit channels divided back to 0..1, so a colour given as 0.5 is reported as 128/255, about
    // 0.502.
    void changed(QColor color, bool show_alpha) {
        color_ = color;
        update_swatch(show_alpha);
        if (suppress_color_events() || callback_ == nullptr) return;
        run_callback("colour picker callback", [&] {
            callback_(ctx_, color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, color.alpha() / 255.0);
        });
    }

    void update_swatch(bool show_alpha) {
        // The weights favour green as the eye does, and the label turns black above 0.55: pure
        // green gives 0.7152 and black text, pure red 0.2126 and white. Alpha plays no part.
        const double luminance = (0.2126 * color_.red() + 0.7152 * color_.green() + 0.0722 * color_.blue()) / 255.0;
        QPalette colors;
        colors.setColor(QPalette::Button, color_);
        colors.setColor(QPalette::ButtonText, luminance > 0.55 ? Qt::black : Qt::white);
        setPalette(colors);
        setAutoFillBackground(true);
        // Each channel is padded to two hex digits, so 10 becomes 0a. Alpha goes last, as in
        // #rrggbbaa, where Qt's own ARGB names put it first.
        QString text = QStringLiteral("#%1%2%3")
                           .arg(color_.red(), 2, 16, QChar('0'))
                           .arg(color_.green(), 2, 16, QChar('0'))
                           .arg(color_.blue(), 2, 16, QChar('0'));
        if (show_alpha && color_.alpha() != 255) text += QStringLiteral("%1").arg(color_.alpha(), 2, 16, QChar('0'));
        setText(text);
    }

    void open_dialog() {
        auto* dialog = new QColorDialog(color_, this);
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        dialog->setOption(QColorDialog::ShowAlphaChannel, alpha_enabled_);
        // open() returns at once and nothing here keeps the pointer, so the dialog deletes itself
        // on closing; as the button's child it also goes if the button is destroyed first.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Connected once the dialog has its starting colour, so that one is not reported. The
        // signal comes with each change inside the dialog, so the swatch and the callback follow
        // before it is accepted.
        connect(dialog, &QColorDialog::currentColorChanged, this, [this](const QColor& chosen) { choose(chosen); });
        dialog->open();
    }

    QColor color_;
    bool alpha_enabled_;
    VuroCtx ctx_;
    VuroXamlColorCallback callback_;
};

class SearchField final : public QLineEdit {
public:
    SearchField(const QString& placeholder, const QString& text, VuroCtx ctx, VuroXamlTextCallback callback) {
        setPlaceholderText(placeholder);
        allow_long_text(*this);
        side_empty_caret_by_direction(*this);
        if (!text.isEmpty()) setText(text);
        if (find_) find_action_ = addAction(find_icon(), QLineEdit::TrailingPosition);
        keep_text_inset(*this, text_box_inset, text_box_inset);
        // Connected after the first setText, so the initial text is not reported. textChanged
        // fires for setText as well as for typing, so a new text from vuro_search_xaml_set_text
        // does reach the callback. The UTF-8 bytes live only until the callback returns.
        connect(this, &QLineEdit::textChanged, this, [ctx, callback](const QString& now) {
            if (callback == nullptr) return;
            const std::string utf8 = shell_qstring_to_utf8(now);
            run_callback("search callback", [&] { callback(ctx, utf8.c_str()); });
        });
    }

protected:
    // The find glyph follows the field's theme, as its text does.
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        // An icon's colours are fixed when icon_for builds it, so a new palette needs a new icon.
        if (event->type() == QEvent::PaletteChange && find_action_ != nullptr) find_action_->setIcon(find_icon());
    }

private:
    QIcon find_icon() const { return icon_for(find_, 16, palette(), QPalette::Text); }

    // Initialised here so that it is ready when the constructor's body asks for the icon. The text
    // is read as hex and looked up in the glyph table of icons.cpp.
    std::shared_ptr<const IconElement> find_ = make_icon_element("E11A", nullptr, nullptr);
    QAction* find_action_ = nullptr;
};

// Reports when Enter is pressed, an item is picked or the field loses focus, not on each key. The
// same text can be reported more than once, as by Enter and then leaving the field.
class EditableCombo final : public QComboBox {
public:
    EditableCombo(const QStringList& items, const QString& text, const QString& placeholder, VuroCtx ctx,
                  VuroXamlTextCallback callback)
        : ctx_(ctx), callback_(callback) {
        setEditable(true);
        // Without this, Enter would add the typed text to the list, which is to hold only the
        // items given.
        setInsertPolicy(QComboBox::NoInsert);
        lineEdit()->setPlaceholderText(placeholder);
        keep_text_inset(*lineEdit(), drop_down_start_inset, 0, combo_field_start(*this));
        set_items(items);
        // Adding items to an empty combo selects the first one. The selection is dropped before
        // the text is set, since clearing it also empties the field.
        setCurrentIndex(-1);
        setEditText(text);
        connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { report(currentText()); });
        // activated comes only from the user's choice, so index changes made in code are not
        // reported.
        connect(this, &QComboBox::activated, this, [this](int index) { report(itemText(index)); });
        lineEdit()->installEventFilter(this);
    }

    // clear() empties the field and addItems then puts the first item in it, so the text is saved
    // and put back: with "abc" typed and new items x and y, the field passes through "x" and
    // returns to "abc". None of this calls report().
    void set_items(const QStringList& items) {
        const QString kept = currentText();
        clear();
        addItems(items);
        if (currentText() != kept) setEditText(kept);
    }

protected:
    // Focus sits in the inner line edit, not in the combo, so its loss is watched there. The event
    // is passed on, as the line edit still has to handle it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == lineEdit() && event->type() == QEvent::FocusOut) report(currentText());
        return QComboBox::eventFilter(watched, event);
    }

private:
    void report(const QString& text) {
        if (callback_ == nullptr) return;
        const std::string utf8 = shell_qstring_to_utf8(text);
        run_callback("combo callback", [&] { callback_(ctx_, utf8.c_str()); });
    }

    VuroCtx ctx_;
    VuroXamlTextCallback callback_;
};

// A day that does not exist, such as 30 February, gives an invalid QDate and is not moved to a
// near one; report_date drops such dates.
QDate date_of(VuroCivilDate date) { return QDate(date.year, date.month, date.day); }

void report_date(VuroCtx ctx, VuroXamlDateCallback callback, QDate date) {
    if (callback == nullptr || !date.isValid()) return;
    run_callback("date callback", [&] { callback(ctx, date.year(), date.month(), date.day()); });
}

class CalendarPicker final : public QCalendarWidget {
public:
    using QCalendarWidget::QCalendarWidget;
};

class DateField final : public QDateEdit {
public:
    using QDateEdit::QDateEdit;
};

class TimeField final : public QTimeEdit {
public:
    using QTimeEdit::QTimeEdit;
};

constexpr std::int64_t seconds_per_day = 86'400;

// Clamped in 64 bits before the multiplication, so the product, at most 86,399,000, fits an int.
// 86,400 becomes 23:59:59 and -5 becomes 00:00:00.
QTime time_of(std::int64_t seconds) {
    return QTime::fromMSecsSinceStartOfDay(
        static_cast<int>(std::clamp<std::int64_t>(seconds, 0, seconds_per_day - 1) * 1000));
}

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_colorpicker_xaml_new(double red, double green, double blue, double alpha, int32_t alpha_enabled,
                                         const char* title, VuroCtx ctx, VuroXamlColorCallback callback) {
    return entry<VuroXamlHandle>("vuro_colorpicker_xaml_new", nullptr, [&] {
        auto* button = new ColorButton(color_of(red, green, blue, alpha), alpha_enabled != 0, ctx, callback);
        if (title != nullptr && *title != '\0') button->setToolTip(shell_utf8_to_qstring(title));
        return new_handle(button);
    });
}

void vuro_colorpicker_xaml_set_color(VuroXamlHandle handle, double red, double green, double blue, double alpha) {
    entry_void("vuro_colorpicker_xaml_set_color", [&] {
        if (auto* button = control_of<ColorButton>(handle)) button->set_color(color_of(red, green, blue, alpha));
    });
}

VuroXamlHandle vuro_search_xaml_new(const char* placeholder, const char* text, VuroCtx ctx,
                                    VuroXamlTextCallback callback) {
    return entry<VuroXamlHandle>("vuro_search_xaml_new", nullptr, [&] {
        return new_handle(
            new SearchField(shell_utf8_to_qstring(placeholder), shell_utf8_to_qstring(text), ctx, callback));
    });
}

void vuro_search_xaml_set_text(VuroXamlHandle handle, const char* text) {
    entry_void("vuro_search_xaml_set_text", [&] {
        auto* field = control_of<SearchField>(handle);
        const QString wanted = shell_utf8_to_qstring(text);
        // setText moves the caret to the end and clears the undo history, so a field that already
        // holds the text is left alone.
        if (field != nullptr && field->text() != wanted) field->setText(wanted);
    });
}

VuroXamlHandle vuro_combo_xaml_new(const char* items, const char* text, const char* placeholder, VuroCtx ctx,
                                   VuroXamlTextCallback callback) {
    return entry<VuroXamlHandle>("vuro_combo_xaml_new", nullptr, [&] {
        return new_handle(new EditableCombo(option_list(items), shell_utf8_to_qstring(text),
                                            shell_utf8_to_qstring(placeholder), ctx, callback));
    });
}

void vuro_combo_xaml_set_items(VuroXamlHandle handle, const char* items) {
    entry_void("vuro_combo_xaml_set_items", [&] {
        if (auto* combo = control_of<EditableCombo>(handle)) combo->set_items(option_list(items));
    });
}

void vuro_combo_xaml_set_text(VuroXamlHandle handle, const char* text) {
    entry_void("vuro_combo_xaml_set_text", [&] {
        auto* combo = control_of<EditableCombo>(handle);
        const QString wanted = shell_utf8_to_qstring(text);
        // Unlike the search field's, this change is not reported by itself; the text goes out with
        // the next Enter or loss of focus.
        if (combo != nullptr && combo->currentText() != wanted) combo->setEditText(wanted);
    });
}

VuroXamlHandle vuro_datetime_xaml_date_new(int32_t inline_calendar, VuroCivilDate value, int32_t has_minimum,
                                           VuroCivilDate minimum, int32_t has_maximum, VuroCivilDate maximum,
                                           VuroCtx ctx, VuroXamlDateCallback callback) {
    return entry<VuroXamlHandle>("vuro_datetime_xaml_date_new", nullptr, [&]() -> VuroXamlHandle {
        if (inline_calendar != 0) {
            auto* calendar = new CalendarPicker;
            if (has_minimum != 0) calendar->setMinimumDate(date_of(minimum));
            if (has_maximum != 0) calendar->setMaximumDate(date_of(maximum));
            calendar->setSelectedDate(date_of(value));
            // Connected last, so that setting the limits and the first date reports nothing.
            QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                             [calendar, ctx, callback] { report_date(ctx, callback, calendar->selectedDate()); });
            return new_handle(calendar);
        }
        auto* field = new DateField(date_of(value));
        field->setCalendarPopup(true);
        // The field already holds its value, and a limit can move it into range; the signal is
        // connected afterwards, so that move is not reported.
        if (has_minimum != 0) field->setMinimumDate(date_of(minimum));
        if (has_maximum != 0) field->setMaximumDate(date_of(maximum));
        QObject::connect(field, &QDateEdit::dateChanged, field,
                         [ctx, callback](QDate date) { report_date(ctx, callback, date); });
        return new_handle(field);
    });
}

void vuro_datetime_xaml_date_set(VuroXamlHandle handle, VuroCivilDate date) {
    entry_void("vuro_datetime_xaml_date_set", [&] {
        const QDate wanted = date_of(date);
        // The handle may hold either kind that vuro_datetime_xaml_date_new makes, so both are
        // tried. A date that differs fires the control's change signal and is reported like a
        // user's choice; an equal one is skipped.
        if (auto* field = control_of<DateField>(handle)) {
            if (field->date() != wanted) field->setDate(wanted);
        } else if (auto* calendar = control_of<CalendarPicker>(handle)) {
            if (calendar->selectedDate() != wanted) calendar->setSelectedDate(wanted);
        }
    });
}

VuroXamlHandle vuro_datetime_xaml_time_new(int64_t seconds, VuroCtx ctx, VuroXamlTimeCallback callback) {
    return entry<VuroXamlHandle>("vuro_datetime_xaml_time_new", nullptr, [&] {
        auto* field = new TimeField(time_of(seconds));
        field->setDisplayFormat(QStringLiteral("HH:mm"));
        QObject::connect(field, &QTimeEdit::timeChanged, field, [ctx, callback](QTime time) {
            if (callback == nullptr) return;
            const std::int64_t now = time.msecsSinceStartOfDay() / 1000;
            run_callback("time callback", [&] { callback(ctx, now); });
        });
        return new_handle(field);
    });
}

void vuro_datetime_xaml_time_set(VuroXamlHandle handle, int64_t seconds) {
    entry_void("vuro_datetime_xaml_time_set", [&] {
        auto* field = control_of<TimeField>(handle);
        if (field == nullptr) return;
        // Compared by the minute, as the field shows no seconds: at 45,296 s (12:34:56) it is in
        // minute 754, so 45,299 changes nothing, while 45,300 is minute 755 and is set.
        const std::int64_t shown_minute = field->time().msecsSinceStartOfDay() / 60'000;
        if (shown_minute != seconds / 60) field->setTime(time_of(seconds));
    });
}

}  // extern "C"
