// The native settings cards on Qt. A clickable card is a button whose
// content is the card's text block; a plain card is a panel that paints the
// card's chrome and holds the text block, with the row's control placed
// inside it by the toolkit. Colours come from the native layer's theme
// resources and are read at each paint, so cards follow light and dark;
// where the layer lacks a resource, the card's own fixed colours stand in.
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>

#include "accessibility.hpp"
#include "controls/control_support.hpp"
#include "controls/icons.hpp"
#include "svg_module.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/qt_widgets.hpp"
#include "vuro/xaml/settings_cards.h"
#include "vuro/xaml/shell.h"

namespace {

constexpr std::string_view kTarget = "vuro_piece_settings";
constexpr unsigned kPageGlyph = 0xE974;
// Read right to left, the page's chevron points the other way, toward the
// start of the line, as the bar's back and forward arrows do.
constexpr unsigned kPageGlyphRightToLeft = 0xE76B;
constexpr char kSymbolSeparator = '\x1F';

struct Fallback {
    QRgb light;
    QRgb dark;
};
constexpr Fallback kCardBackground{0xB3FFFFFF, 0x0FFFFFFF};
constexpr Fallback kCardBorder{0x0F000000, 0x19000000};
constexpr Fallback kCritical{0xFFC42B1C, 0xFFFF99A4};
constexpr Fallback kSecondary{0x9E000000, 0xC5FFFFFF};

bool dark_now() { return vuro_xaml_is_dark() != 0; }

// A card style applies only when the layer has every resource it names.
QColor style_color(const char* resource, const char* companion, Fallback fallback) {
    const bool dark = dark_now();
    QColor color;
    QColor other;
    const bool styled = vuro_xaml_theme_resource(resource, dark, &color) &&
                        (companion == nullptr || vuro_xaml_theme_resource(companion, dark, &other));
    return styled ? color : QColor::fromRgba(dark ? fallback.dark : fallback.light);
}

QColor card_background() {
    return style_color("CardBackgroundFillColorDefaultBrush", "CardStrokeColorDefaultBrush", kCardBackground);
}
QColor card_border() {
    return style_color("CardStrokeColorDefaultBrush", "CardBackgroundFillColorDefaultBrush", kCardBorder);
}

constexpr int kBorder = 1;

void paint_chrome(QWidget& widget) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(shape, card_background());
    painter.setPen(QPen(card_border(), kBorder));
    painter.drawPath(shape);
}

// Only the text colour is the label's own; the rest follows its window.
void set_foreground(QLabel& label, const QColor& color) {
    QPalette palette;
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QString text_of(const char* text) { return QString::fromUtf8(text == nullptr ? "" : text); }

// The navigation view's menu marks its section headers with index -1 here.
constexpr int kMenuIndexRole = Qt::UserRole + 1;

// A 24-unit symbol path, drawn in the colour it is painted with.
class SymbolPath final : public vuro::xaml::qt::IconElement {
public:
    SymbolPath(const vuro::xaml::qt::SvgApi& svg, QString path) : svg_(svg), path_(std::move(path)) {}

    bool valid() const { return svg_.path_valid(path_); }

    void paint(QPainter& painter, const QRectF& box, const QColor& color) const override {
        svg_.draw_path(painter, box, color, path_);
    }

private:
    const vuro::xaml::qt::SvgApi& svg_;
    QString path_;
};

// A named symbol's entry is its icon-font glyph, four hex digits; path data
// always opens with a move command.
bool is_glyph_entry(const QString& entry) {
    static const QRegularExpression glyph(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    return glyph.match(entry).hasMatch();
}

std::shared_ptr<const vuro::xaml::qt::IconElement> entry_symbol(const QString& entry) {
    if (is_glyph_entry(entry)) {
        const QByteArray code = entry.toLatin1();
        return vuro::xaml::qt::make_icon_element(code.constData(), "", "");
    }
    const vuro::xaml::qt::SvgApi* svg = vuro::xaml::qt::svg_api();
    if (svg == nullptr) return nullptr;
    auto path = std::make_shared<SymbolPath>(*svg, entry);
    return path->valid() ? path : nullptr;
}

// Items that already show an icon keep it; headers get none. A symbol that
// cannot be drawn leaves its item without one, as a picture that does not
// load does elsewhere, and the others still get theirs. The icons take the
// menu's text colour at each paint, so they follow its theme.
void apply_symbols(QListWidget& menu, const QStringList& symbols) {
    for (int i = 0; i < menu.count() && i < symbols.size(); ++i) {
        if (symbols[i].isEmpty()) continue;
        QListWidgetItem* item = menu.item(i);
        if (item->data(kMenuIndexRole).toInt() < 0 || !item->icon().isNull()) continue;
        if (const auto symbol = entry_symbol(symbols[i]))
            item->setIcon(vuro::xaml::qt::ink_icon(symbol, menu.palette().color(QPalette::Text)));
    }
}

// The title, the subtitle under it and the trailing glyph; it never takes clicks.
class CardTextBlock final : public QWidget {
public:
    CardTextBlock(const QString& title, const QString& subtitle, unsigned glyph, bool critical, QWidget* parent)
        : QWidget(parent),
          title_(new vuro::xaml::qt::WrappingLabel(this)),
          subtitle_(new vuro::xaml::qt::WrappingLabel(this)),
          glyph_code_(glyph & 0xFFFFu),
          critical_(critical) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* column = new QVBoxLayout();
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        title_->setWordWrap(true);
        subtitle_->setWordWrap(true);
        QFont small = subtitle_->font();
        small.setPixelSize(12);
        subtitle_->setFont(small);
        // Centred by stretches: a column given an alignment gets only its
        // size hint, which takes a wrapped caption at fewer lines than its
        // width allows, and the title was drawn over the caption's first.
        column->addStretch(1);
        column->addWidget(title_);
        column->addWidget(subtitle_);
        column->addStretch(1);
        row->addLayout(column, 1);
        QString family;
        QString symbol;
        if (glyph != 0 && vuro_xaml_icon_glyph(glyph & 0xFFFFu, &family, &symbol)) {
            glyph_ = new QLabel(symbol, this);
            // A character of the icon font's own, which a reader would spell out.
            vuro::xaml::qt::set_accessible_hidden(glyph_);
            QFont font(family);
            font.setPixelSize((glyph & 0xFFFFu) == kPageGlyph ? 12 : 16);
            glyph_->setFont(font);
            row->addWidget(glyph_, 0, Qt::AlignVCenter);
            follow_direction();
        }
        recolor();
        set_texts(title, subtitle);
    }

    void set_texts(const QString& title, const QString& subtitle) {
        if (title_->text() != title) title_->setText(title);
        if (subtitle_->text() != subtitle) subtitle_->setText(subtitle);
        title_->setVisible(!title.isEmpty());
        subtitle_->setVisible(!subtitle.isEmpty());
    }
    QString title() const { return title_->text(); }
    QString subtitle() const { return subtitle_->text(); }

    // The block's desired size for a width; a negative width keeps each text on one line.
    QSizeF desired(double width) const {
        const double glyph_width = glyph_ != nullptr ? glyph_->sizeHint().width() : 0.0;
        double text_width = 0;
        double height = 0;
        // The labels answer for themselves, as the block's layout asks them.
        for (const QLabel* label : {title_, subtitle_}) {
            if (label->isHidden()) continue;
            if (width < 0) {
                const QFontMetricsF metrics(label->font());
                text_width = std::max(text_width, metrics.horizontalAdvance(label->text()));
                height += label->heightForWidth(QWIDGETSIZE_MAX);
            } else {
                const int room = static_cast<int>(std::max(std::floor(width - glyph_width), 1.0));
                text_width = std::max(text_width, std::min<double>(label->sizeHint().width(), room));
                height += label->heightForWidth(room);
            }
        }
        if (glyph_ != nullptr) height = std::max(height, static_cast<double>(glyph_->sizeHint().height()));
        return {width < 0 ? text_width + glyph_width : width, height};
    }

protected:
    // A theme change reaches the block as a palette change of its window.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) recolor();
        if (event->type() == QEvent::LayoutDirectionChange && glyph_ != nullptr) follow_direction();
    }

private:
    // The gap between the texts and the glyph, on whichever side the texts
    // are, and the glyph that points the way the line reads.
    void follow_direction() {
        const bool mirrored = isRightToLeft();
        glyph_->setContentsMargins(mirrored ? 0 : 16, 0, mirrored ? 16 : 0, 0);
        if (glyph_code_ != kPageGlyph) return;
        QString family;
        QString symbol;
        if (vuro_xaml_icon_glyph(mirrored ? kPageGlyphRightToLeft : kPageGlyph, &family, &symbol) &&
            glyph_->text() != symbol) {
            glyph_->setText(symbol);
        }
    }

    void recolor() {
        if (critical_) set_foreground(*title_, style_color("SystemFillColorCriticalBrush", nullptr, kCritical));
        const QColor secondary = style_color("TextFillColorSecondaryBrush", nullptr, kSecondary);
        set_foreground(*subtitle_, secondary);
        if (glyph_ != nullptr) set_foreground(*glyph_, secondary);
    }

    QLabel* title_;
    QLabel* subtitle_;
    QLabel* glyph_ = nullptr;
    unsigned glyph_code_;
    bool critical_;
};

// A card that opens a page or runs an action is a button of its own (the key
// filter presses it with Enter as Space does), and a ring marks it when the
// keyboard is on it, as on the desktop the layer stands for.
class CardButton final : public QAbstractButton {
public:
    explicit CardButton(QWidget* parent = nullptr) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
    CardTextBlock* block = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        paint_chrome(*this);
        if (!vuro::xaml::qt::shows_keyboard_focus(*this)) return;
        QPainter painter(this);
        vuro::xaml::qt::draw_focus_ring(painter, QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5),
                                        palette().color(QPalette::WindowText));
    }
    // The text block's margin of 15 is taken inside the button's border of
    // 1, so its title starts 16 in, where a plain card's does.
    void resizeEvent(QResizeEvent*) override {
        constexpr int kInset = kBorder + 15;
        if (block != nullptr) block->setGeometry(rect().adjusted(kInset, kBorder, -kInset, -kBorder));
    }
};

// The plain card's chrome: it always covers the whole card.
class CardChrome final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { paint_chrome(*this); }
};

class CardPanel final : public QWidget {
public:
    explicit CardPanel(QWidget* parent = nullptr) : QWidget(parent), chrome(new CardChrome(this)) {
        chrome->setAttribute(Qt::WA_TransparentForMouseEvents);
        chrome->lower();
    }
    CardChrome* chrome;
    CardTextBlock* block = nullptr;

protected:
    void resizeEvent(QResizeEvent*) override {
        chrome->setGeometry(rect());
        chrome->lower();
    }
};

void set_automation(QWidget& button, const QString& title, const QString& subtitle) {
    button.setAccessibleName(title.isEmpty() ? subtitle : title);
    button.setAccessibleDescription(title.isEmpty() ? QString() : subtitle);
}

CardTextBlock* block_of(VuroXamlHandle handle) {
    QWidget* root = vuro_xaml_handle_widget(handle);
    if (auto* button = dynamic_cast<CardButton*>(root)) return button->block;
    if (auto* panel = dynamic_cast<CardPanel*>(root)) return panel->block;
    return nullptr;
}

}  // namespace

extern "C" {

VuroXamlHandle vuro_settings_xaml_card_new(const char* title, const char* subtitle, uint32_t glyph, int32_t clickable,
                                           int32_t critical, uint64_t context, VuroSettingsClick on_click) {
    const QString title_text = text_of(title);
    const QString subtitle_text = text_of(subtitle);
    if (clickable != 0) {
        auto* button = new CardButton();
        button->block = new CardTextBlock(title_text, subtitle_text, glyph, critical != 0, button);
        set_automation(*button, title_text, subtitle_text);
        vuro_xaml_host_children(button);
        if (on_click != nullptr)
            QObject::connect(button, &QAbstractButton::clicked, button, [on_click, context] {
                vuro::contain_void(kTarget, "settings card click", [&] { on_click(context); });
            });
        return vuro_xaml_wrap_widget(button);
    }
    auto* panel = new CardPanel();
    panel->block = new CardTextBlock(title_text, subtitle_text, glyph, critical != 0, panel);
    panel->block->move(16, 0);
    // The row's control is the card's child element.
    vuro_xaml_host_children(panel);
    return vuro_xaml_wrap_widget(panel);
}

void vuro_settings_xaml_card_measure(VuroXamlHandle handle, double width, double* out_width, double* out_height) {
    *out_width = 0;
    *out_height = 0;
    vuro::contain_void(kTarget, "vuro_settings_xaml_card_measure", [&] {
        const CardTextBlock* block = block_of(handle);
        if (block == nullptr) return;
        const QSizeF size = block->desired(width);
        *out_width = size.width();
        *out_height = size.height();
    });
}

void vuro_settings_xaml_card_layout(VuroXamlHandle handle, double left, double top, double width, double height) {
    vuro::contain_void(kTarget, "vuro_settings_xaml_card_layout", [&] {
        auto* panel = dynamic_cast<CardPanel*>(vuro_xaml_handle_widget(handle));
        if (panel == nullptr || panel->block == nullptr) return;
        panel->block->setGeometry(QRectF(left, top, width, height).toRect());
    });
}

void vuro_settings_xaml_card_set_text(VuroXamlHandle handle, const char* title, const char* subtitle) {
    vuro::contain_void(kTarget, "vuro_settings_xaml_card_set_text", [&] {
        CardTextBlock* block = block_of(handle);
        if (block == nullptr) return;
        block->set_texts(text_of(title), text_of(subtitle));
        if (auto* button = dynamic_cast<CardButton*>(vuro_xaml_handle_widget(handle)))
            set_automation(*button, text_of(title), text_of(subtitle));
    });
}

void vuro_settings_xaml_sidebar_symbols(VuroXamlHandle element, const char* symbols) {
    vuro::contain_void(kTarget, "vuro_settings_xaml_sidebar_symbols", [&] {
        QWidget* widget = vuro_xaml_handle_widget(element);
        // The navigation view holds its menu; a split sidebar's menu is a list of its own.
        auto* menu = qobject_cast<QListWidget*>(widget);
        if (menu == nullptr && widget != nullptr) menu = widget->findChild<QListWidget*>("vuro_nav_menu");
        if (menu == nullptr) return;
        const QStringList pieces = text_of(symbols).split(QChar(kSymbolSeparator));
        apply_symbols(*menu, pieces);
        // The model also resets while the list is being destroyed, when the
        // object is no longer a list: ask what it is rather than cast.
        const QPointer<QObject> watched(menu);
        const auto again = [watched, pieces] {
            if (auto* list = qobject_cast<QListWidget*>(watched.data())) apply_symbols(*list, pieces);
        };
        QObject::connect(menu->model(), &QAbstractItemModel::rowsInserted, menu, again);
        QObject::connect(menu->model(), &QAbstractItemModel::modelReset, menu, again);
    });
}

}  // extern "C"
