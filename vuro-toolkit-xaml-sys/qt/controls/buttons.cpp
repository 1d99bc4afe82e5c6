// Buttons: a QPushButton with a label or an icon, in a plain, accent,
// custom-coloured or borderless look, with a highlighted (selected) look on
// top. The look lives in per-handle registries, so the last kind wins and the
// highlight survives kind changes.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "common/contain.hpp"
#include "control_support.hpp"
#include "focus_news.hpp"
#include "icons.hpp"
#include "text.hpp"
#include "theme.hpp"
#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

namespace {

constexpr int icon_pixels = 16;
constexpr int tight_padding = 3;

struct IconSource {
    std::string glyph;
    std::string image;
    std::string vector;
    bool operator==(const IconSource&) const = default;
};

// A text field in the row: one of its children, or alone in a child that
// only wraps it (a field with decorations).
bool holds_text_field(const QWidget& row) {
    return std::ranges::any_of(row.children(), [](QObject* child) {
        while (child != nullptr && qobject_cast<QLineEdit*>(child) == nullptr) {
            const auto inner = child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            child = inner.size() == 1 ? inner.front() : nullptr;
        }
        return child != nullptr;
    });
}

class ButtonWidget final : public QPushButton {
public:
    ButtonWidget(const QString& label, VuroCtx ctx, VuroXamlCtxCallback click)
        : QPushButton(label), own_focus_policy_(focusPolicy()) {
        connect(this, &QPushButton::clicked, this, [ctx, click] {
            if (click != nullptr) run_callback("button click callback", [&] { click(ctx); });
        });
    }

    void set_icon(std::shared_ptr<const IconElement> icon) {
        icon_ = std::move(icon);
        icon_source_.reset();
        drawn_in_.reset();
        refresh_icon();
    }
    // The content is set whole, also when only its tooltip changed: an icon
    // made from what the shown one was made from keeps the drawn one, which
    // spares drawing the glyph and the button again.
    void set_icon_from(IconSource source) {
        if (icon_source_ == source) return;
        set_icon(make_icon_element(source.glyph.c_str(), source.image.c_str(), source.vector.c_str()));
        icon_source_ = std::move(source);
    }
    bool has_icon() const { return icon_ != nullptr; }
    // The icon holds both looks, in the enabled and the disabled text
    // colour, so it never keeps a disabled look once enabled. A palette
    // change that leaves both colours be (most do) keeps the drawn icon.
    void refresh_icon() {
        if (!icon_) {
            setIcon(QIcon());
            return;
        }
        const IconColors colors = icon_colors(palette(), QPalette::ButtonText);
        if (drawn_in_ == colors) return;
        drawn_in_ = colors;
        setIcon(icon_for(icon_, icon_pixels, colors));
    }

    // A borderless glyph: no frame, no fill, the glyph with a 3-px margin.
    // It is drawn flat rather than by a style sheet: a widget with a sheet
    // takes the desktop's palette instead of its window's, and its glyph
    // kept the desktop's text colour (black on the dark theme).
    bool tight = false;
    QSize sizeHint() const override {
        if (tight) return {icon_pixels + 2 * tight_padding, icon_pixels + 2 * tight_padding};
        return button_hint_with_side_room(*this, QPushButton::sizeHint());
    }
    QSize minimumSizeHint() const override { return tight ? sizeHint() : QPushButton::minimumSizeHint(); }

    // The accent and highlighted looks take their window's theme colours.
    bool accent = false;
    bool highlighted = false;
    void paint_theme_look() {
        if (!accent && !highlighted) return;
        const auto background =
            widget_theme_color(this, highlighted ? "SystemControlHighlightAccentBrush" : "AccentFillColorDefaultBrush");
        const auto foreground = widget_theme_color(
            this, highlighted ? "SystemControlHighlightAltChromeWhiteBrush" : "TextOnAccentFillColorPrimaryBrush");
        if (!background || !foreground) return;
        QPalette colors;
        colors.setColor(QPalette::Button, *background);
        colors.setColor(QPalette::ButtonText, *foreground);
        setPalette(colors);
        setAutoFillBackground(true);
    }

protected:
    // A button in a text field's own row, such as its clear button, works on
    // the field: a click leaves the keyboard, and so the editing tied to it,
    // in the field, as with the buttons a field has built in. So does one in
    // a row of a list whose rows take no keyboard (a suggestion's fill-in
    // button, which works on the address field). Tab still reaches both.
    // Anywhere else a click takes the keyboard.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ParentChange) {
            if (row_) row_->removeEventFilter(this);
            row_ = parentWidget();
            if (row_) row_->installEventFilter(this);
            follow_row();
        }
        return QPushButton::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == row_ && (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildRemoved))
            follow_row();
        return QPushButton::eventFilter(watched, event);
    }
    void showEvent(QShowEvent* event) override {
        follow_row();
        QPushButton::showEvent(event);
    }

    // A flat button has no frame for the style to mark the focus on, so it
    // draws a ring of its own where the keyboard is.
    void paintEvent(QPaintEvent* event) override {
        if (!isFlat() && autoFillBackground()) {
            QStyleOptionButton option;
            initStyleOption(&option);
            paint_filled_button(*this, option);
            return;
        }
        QStyleOptionButton option;
        initStyleOption(&option);
        // A borderless button shows the pointer over it with a faint wash of
        // its text colour, as the desktop's toolbar buttons do: the style
        // drew it the same under the pointer as beside it, in both themes.
        if (isFlat() && isEnabled() && underMouse()) {
            QColor wash = palette().color(QPalette::ButtonText);
            wash.setAlphaF(wash.lightness() < 128 ? 0.06 : 0.09);
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(wash);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
        if (button_label_mirrored(option)) {
            // As the style composes a button, with a label laid out aright.
            QStylePainter painter(this);
            painter.drawControl(QStyle::CE_PushButtonBevel, option);
            QStyleOptionButton contents = option;
            contents.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
            draw_button_label(painter, contents, *this);
            if ((option.state & QStyle::State_HasFocus) != 0) {
                QStyleOptionFocusRect ring;
                ring.QStyleOption::operator=(option);
                ring.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
                painter.drawPrimitive(QStyle::PE_FrameFocusRect, ring);
            }
        } else {
            QPushButton::paintEvent(event);
        }
        if (!isFlat() || !shows_keyboard_focus(*this)) return;
        QPainter painter(this);
        draw_focus_ring(painter, QRectF(rect()).adjusted(1, 1, -1, -1), palette().color(QPalette::ButtonText));
    }

    // A window's theme change reaches its buttons as a palette change. A
    // language read the other way turns the glyphs that point along the
    // line, which the drawn icon holds as they were drawn.
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) {
            drawn_in_.reset();
            refresh_icon();
        }
        if (event->type() != QEvent::PaletteChange) return;
        paint_theme_look();
        refresh_icon();
    }

private:
    void follow_row() {
        const bool leaves_keyboard = (row_ && holds_text_field(*row_)) || inside_keyless_rows(*this);
        setFocusPolicy(leaves_keyboard ? Qt::TabFocus : own_focus_policy_);
    }

    std::shared_ptr<const IconElement> icon_;
    std::optional<IconSource> icon_source_;
    std::optional<IconColors> drawn_in_;
    Qt::FocusPolicy own_focus_policy_;
    QPointer<QWidget> row_;
};

struct ButtonColors {
    std::uint32_t background = 0;
    std::uint32_t foreground = 0;
};

struct ButtonRegistries {
    std::map<VuroXamlHandle, bool> highlight;
    std::set<VuroXamlHandle> icon_only;
    std::set<VuroXamlHandle> borderless;
    std::map<VuroXamlHandle, ButtonColors> colors;
};

ButtonRegistries& buttons() {
    static ButtonRegistries registries;
    return registries;
}

void set_colors(ButtonWidget* button, std::optional<QColor> background, std::optional<QColor> foreground) {
    QPalette colors = QPalette();
    if (background) colors.setColor(QPalette::Button, *background);
    if (foreground) colors.setColor(QPalette::ButtonText, *foreground);
    button->setPalette(colors);
    button->setAutoFillBackground(background.has_value());
    button->refresh_icon();
}

void apply_padding(VuroXamlHandle handle, ButtonWidget* button) {
    const bool tight = buttons().borderless.contains(handle) && buttons().icon_only.contains(handle);
    button->setProperty("vuro_padding", tight ? tight_padding : -1);
    button->tight = tight;
    button->updateGeometry();
}

void apply_highlight(VuroXamlHandle handle, ButtonWidget* button, bool on) {
    button->highlighted = on;
    if (on || button->accent) {
        button->paint_theme_look();
        button->refresh_icon();
        return;
    }
    if (auto it = buttons().colors.find(handle); it != buttons().colors.end()) {
        set_colors(button, packed_color(it->second.background), packed_color(it->second.foreground));
    } else if (buttons().borderless.contains(handle)) {
        set_colors(button, QColor(Qt::transparent), std::nullopt);
    } else {
        set_colors(button, std::nullopt, std::nullopt);
    }
}

}  // namespace

void install_button_registries(ElementRegistries& registries) {
    registries.install(ElementRegistry::ButtonsFirst, [](VuroXamlHandle h) { buttons().highlight.erase(h); });
    registries.install(ElementRegistry::ButtonsSecond, [](VuroXamlHandle h) { buttons().icon_only.erase(h); });
    registries.install(ElementRegistry::ButtonsThird, [](VuroXamlHandle h) { buttons().borderless.erase(h); });
    registries.install(ElementRegistry::ButtonsFourth, [](VuroXamlHandle h) { buttons().colors.erase(h); });
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_button_new(const char* label, VuroCtx ctx, VuroXamlCtxCallback click) {
    return entry<VuroXamlHandle>("vuro_xaml_button_new", nullptr, [&] {
        return new_handle(new ButtonWidget(shell_utf8_to_qstring(label), ctx, click));
    });
}

void vuro_xaml_button_set_label(VuroXamlHandle handle, const char* label) {
    entry_void("vuro_xaml_button_set_label", [&] {
        auto* button = control_of<ButtonWidget>(handle);
        if (button == nullptr) return;
        button->set_icon(nullptr);
        button->setText(shell_utf8_to_qstring(label));
        buttons().icon_only.erase(handle);
        apply_padding(handle, button);
    });
}

void vuro_xaml_button_set_content(VuroXamlHandle handle, const char* label, const char* glyph, const char* image_name,
                                  const char* vector_text, int32_t icon_only) {
    entry_void("vuro_xaml_button_set_content", [&] {
        auto* button = control_of<ButtonWidget>(handle);
        if (button == nullptr) return;
        const auto text_of = [](const char* given) { return std::string(given != nullptr ? given : ""); };
        button->set_icon_from({text_of(glyph), text_of(image_name), text_of(vector_text)});
        const QString text = shell_utf8_to_qstring(label);
        const bool only_icon = icon_only != 0 && button->has_icon();
        {
            // A reader knows the button by the name given below, which
            // tells of its own change; its shown text is no news.
            const NameNewsHushed shown_text(button);
            button->setText(only_icon ? QString() : text);
        }
        if (only_icon) {
            buttons().icon_only.insert(handle);
        } else {
            buttons().icon_only.erase(handle);
        }
        apply_padding(handle, button);
        if (!has_explicit_accessible_name(handle) && button->accessibleName() != text) button->setAccessibleName(text);
        button->setToolTip(only_icon ? text : QString());
    });
}

void vuro_xaml_button_set_kind(VuroXamlHandle handle, int32_t kind, uint32_t background, uint32_t foreground) {
    entry_void("vuro_xaml_button_set_kind", [&] {
        auto* button = control_of<ButtonWidget>(handle);
        if (button == nullptr) return;
        buttons().colors.erase(handle);
        buttons().borderless.erase(handle);
        set_colors(button, std::nullopt, std::nullopt);
        button->setFlat(kind == 4);
        if (kind == 4) {
            buttons().borderless.insert(handle);
            set_colors(button, QColor(Qt::transparent), std::nullopt);
        }
        apply_padding(handle, button);
        button->accent = kind == 2;
        button->paint_theme_look();
        button->refresh_icon();
        if (kind == 3) {
            buttons().colors[handle] = ButtonColors{background, foreground};
            set_colors(button, packed_color(background), packed_color(foreground));
        }
        if (auto it = buttons().highlight.find(handle); it != buttons().highlight.end() && it->second)
            apply_highlight(handle, button, true);
    });
}

void vuro_xaml_button_set_highlight(VuroXamlHandle handle, int32_t on) {
    entry_void("vuro_xaml_button_set_highlight", [&] {
        if (handle == nullptr) return;
        buttons().highlight[handle] = on != 0;
        if (auto* button = control_of<ButtonWidget>(handle)) apply_highlight(handle, button, on != 0);
    });
}

}  // extern "C"
