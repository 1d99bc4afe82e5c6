// Pickers: a drop-down menu (QComboBox), a segmented row of checkable
// buttons or a column of radio buttons. The row and the column keep their
// buttons in an exclusive group of their own, so the checked one cannot be
// unchecked by clicking it and two pickers never share a selection. The
// row's checked segment takes the accent colours of its window's theme.

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "accessibility.hpp"
#include "common/accessibility_roles.hpp"
#include "common/contain.hpp"
#include "control_support.hpp"
#include "element_utilities.hpp"
#include "focus_news.hpp"
#include "theme.hpp"
#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

namespace {

struct PickerState {
    std::int32_t style = 0;
    VuroCtx ctx = 0;
    VuroXamlIntCallback callback = nullptr;
    bool enabled = true;

    void report(int index) const {
        if (callback != nullptr) run_callback("picker callback", [&] { callback(ctx, index); });
    }
};

class MenuPicker final : public QComboBox {
public:
    MenuPicker(const QStringList& options, int selected, PickerState state) : state_(state) {
        addItems(options);
        setCurrentIndex(selected >= 0 && selected < options.size() ? selected : -1);
        mark_chosen();
        // The open list, nameless, took the keyboard after Qt told of its
        // current option: a reader heard the option and then only "list".
        set_focus_news(view(), FocusNews::focused_part);
        connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
            mark_chosen();
            state_.report(index);
        });
    }

    // The list closes with the mark where the pointer left it, on an
    // option that may not be the chosen one, and with its current option,
    // which a reader hears as focused beside the control that is. Both are
    // put right once the close is done: a key that chose an option closes
    // the list first and then takes its current option as the choice.
    void hidePopup() override {
        QComboBox::hidePopup();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (QItemSelectionModel* marks = view()->selectionModel()) marks->clearCurrentIndex();
                mark_chosen();
            },
            Qt::QueuedConnection);
    }

    // Reports the clearing and then the kept option, as the platform the
    // layer stands for does; Qt also selects the first item added to an
    // empty menu, which is nobody's choice and is not reported.
    void set_options(const QStringList& options) {
        const int kept = currentIndex();
        clear();
        {
            const QSignalBlocker refilling(this);
            addItems(options);
            setCurrentIndex(-1);
        }
        if (!options.isEmpty()) setCurrentIndex(std::clamp(kept, 0, static_cast<int>(options.size()) - 1));
    }

    PickerState& state() { return state_; }

    QSize sizeHint() const override { return QComboBox::sizeHint() + QSize(label_shift(), 0); }
    QSize minimumSizeHint() const override { return QComboBox::minimumSizeHint() + QSize(label_shift(), 0); }

protected:
    // As Qt draws it, with the label moved in from the start side.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.rect = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(label_shift(), 0, 0, 0));
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    // A reader reads the options in the list, open or not, and hears the
    // one the list marks as the chosen one; Qt marks it only as the list
    // opens. Only the mark: the list's current option reads as focused.
    void mark_chosen() {
        QItemSelectionModel* marks = view()->selectionModel();
        if (marks == nullptr) return;
        if (currentIndex() < 0) return marks->clearSelection();
        marks->select(model()->index(currentIndex(), modelColumn(), rootModelIndex()),
                      QItemSelectionModel::ClearAndSelect);
    }

    // The style draws the label a pixel inside its field.
    int label_shift() const { return std::max(0, drop_down_start_inset - combo_field_start(*this) - 1); }

    PickerState state_;
};

// A segment of the row. Qt's own checked look is a shade darker than the
// others, which cannot be told apart on the dark theme; the checked segment
// is filled with the accent instead, in its window's theme at every change.
class SegmentButton final : public QPushButton {
public:
    explicit SegmentButton(const QString& text) : QPushButton(text) {
        setCheckable(true);
        connect(this, &QAbstractButton::toggled, this, [this] { paint_look(); });
    }

    QSize sizeHint() const override { return button_hint_with_side_room(*this, QPushButton::sizeHint()); }

protected:
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) paint_look();
    }
    void paintEvent(QPaintEvent* event) override {
        if (!filled_) return QPushButton::paintEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        paint_filled_button(*this, option);
    }

private:
    void paint_look() {
        const auto fill = widget_theme_color(this, "AccentFillColorDefaultBrush");
        const auto ink = widget_theme_color(this, "TextOnAccentFillColorPrimaryBrush");
        filled_ = isChecked() && fill && ink;
        QPalette colors;  // nothing of its own: every role from its window
        // A disabled picker keeps the theme's disabled colours.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (!isChecked() || !fill || !ink) break;
            colors.setColor(group, QPalette::Button, *fill);
            colors.setColor(group, QPalette::ButtonText, *ink);
        }
        setPalette(colors);
    }

    bool filled_ = false;
};

// The segmented row (style 1) and the radio column (any other style).
class ButtonPicker final : public QWidget {
public:
    ButtonPicker(const QStringList& options, int selected, PickerState state) : state_(state) {
        setProperty(control_property, true);
        setProperty(picker_property, true);
        auto* layout = state_.style == 1 ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                         : static_cast<QBoxLayout*>(new QVBoxLayout(this));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(state_.style == 1 ? 0 : 4);
        set_accessible_role(this, group_role);
        fill(options, selected);
    }

    void fill(const QStringList& options, int selected) {
        if (group_ != nullptr) {
            for (QAbstractButton* button : group_->buttons()) {
                button->hide();
                button->deleteLater();
            }
            group_->deleteLater();
        }
        group_ = new QButtonGroup(this);
        group_->setExclusive(true);
        for (int i = 0; i < options.size(); ++i) {
            QAbstractButton* button = state_.style == 1 ? static_cast<QAbstractButton*>(new SegmentButton(options[i]))
                                                        : static_cast<QAbstractButton*>(new QRadioButton(options[i]));
            button->setCheckable(true);
            button->setChecked(i == selected);
            // Exactly one segment is chosen: a radio group, not check boxes.
            if (state_.style == 1) set_accessible_role(button, radio_role);
            button->setEnabled(state_.enabled);
            group_->addButton(button, i);
            layout()->addWidget(button);
            // Shown now, not at the loop's next turn: a measure in between
            // found no segment and kept the row narrow.
            button->show();
        }
        connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
            if (!checked) return;
            keep_tab_stop_on_choice();
            state_.report(id);
        });
        keep_tab_stop_on_choice();
    }

    int checked_index() const {
        int last = -1;
        for (QAbstractButton* button : group_->buttons()) {
            if (button->isChecked()) last = group_->id(button);
        }
        return last;
    }

    int count() const { return static_cast<int>(group_->buttons().size()); }
    QAbstractButton* button_at(int index) const { return group_->button(index); }
    PickerState& state() { return state_; }

private:
    // The chosen button is the row's one Tab stop: Tab lands on the choice,
    // as a screen reader tells a radio group by, where Qt left the stop on
    // the first button. While the keyboard is in the row, Qt moves the stop
    // along with the arrow keys itself.
    void keep_tab_stop_on_choice() {
        const QWidget* focused = QApplication::focusWidget();
        if (focused != nullptr && isAncestorOf(focused)) return;
        const int chosen = std::max(checked_index(), 0);
        for (QAbstractButton* button : group_->buttons()) {
            const Qt::FocusPolicy policy = button->focusPolicy();
            button->setFocusPolicy(group_->id(button) == chosen ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                                                : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }

    PickerState state_;
    QButtonGroup* group_ = nullptr;
};

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_picker_xaml_new(int32_t style, const char* options, int32_t selected, VuroCtx ctx,
                                    VuroXamlIntCallback callback) {
    return entry<VuroXamlHandle>("vuro_picker_xaml_new", nullptr, [&] {
        const PickerState state{style, ctx, callback, true};
        const QStringList list = option_list(options);
        QWidget* picker = style == 0 ? static_cast<QWidget*>(new MenuPicker(list, selected, state))
                                     : static_cast<QWidget*>(new ButtonPicker(list, selected, state));
        return new_handle(picker);
    });
}

void vuro_picker_xaml_set_options(VuroXamlHandle handle, const char* options) {
    entry_void("vuro_picker_xaml_set_options", [&] {
        const QStringList list = option_list(options);
        if (auto* menu = control_of<MenuPicker>(handle)) return menu->set_options(list);
        auto* buttons = control_of<ButtonPicker>(handle);
        if (buttons == nullptr) return;
        const int checked = std::max(buttons->checked_index(), 0);
        const int kept = std::max(std::min(checked, static_cast<int>(list.size()) - 1), 0);
        buttons->fill(list, kept);
    });
}

void vuro_picker_xaml_set_selected(VuroXamlHandle handle, int32_t index) {
    entry_void("vuro_picker_xaml_set_selected", [&] {
        if (auto* menu = control_of<MenuPicker>(handle)) {
            if (index >= 0 && index < menu->count() && index != menu->currentIndex()) menu->setCurrentIndex(index);
            return;
        }
        auto* buttons = control_of<ButtonPicker>(handle);
        if (buttons == nullptr || index < 0 || index >= buttons->count()) return;
        buttons->button_at(index)->setChecked(true);
    });
}

void vuro_picker_xaml_set_enabled(VuroXamlHandle handle, int32_t enabled) {
    entry_void("vuro_picker_xaml_set_enabled", [&] {
        if (auto* menu = control_of<MenuPicker>(handle)) {
            menu->state().enabled = enabled != 0;
            menu->setEnabled(enabled != 0);
            return;
        }
        auto* buttons = control_of<ButtonPicker>(handle);
        if (buttons == nullptr) return;
        buttons->state().enabled = enabled != 0;
        for (int i = 0; i < buttons->count(); ++i) buttons->button_at(i)->setEnabled(enabled != 0);
    });
}

}  // extern "C"
