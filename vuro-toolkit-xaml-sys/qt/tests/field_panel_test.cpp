// A field's panel drawn from the kept copy: the same pixels as drawn in
// place, drawn anew only when the field's look changes.
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

#include "controls/field_panel_style.hpp"
#include "support.hpp"

namespace {

using vuro::xaml::qt::with_kept_field_panels;

// Counts the panels the style below the kept copies draws.
class PanelCountingStyle final : public QProxyStyle {
public:
    explicit PanelCountingStyle(QStyle* base, int& drawn) : QProxyStyle(base), drawn_(drawn) {}
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelLineEdit) ++drawn_;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    int& drawn_;
};

// A field on a backdrop of its own colour, drawn by `style`.
struct FieldOnBackdrop {
    std::unique_ptr<QWidget> backdrop = std::make_unique<QWidget>();
    QLineEdit* field = new QLineEdit(backdrop.get());

    FieldOnBackdrop(QStyle* style, const QColor& behind, int width) {
        QPalette palette = backdrop->palette();
        palette.setColor(QPalette::Window, behind);
        backdrop->setPalette(palette);
        backdrop->setAutoFillBackground(true);
        backdrop->resize(width + 20, 50);
        field->setStyle(style);
        field->setGeometry(10, 8, width, 34);
        backdrop->show();
    }
};

// The field shown on its own, with or without the keyboard, as it looks
// the first time and the next.
std::pair<QImage, QImage> field_pictures(QStyle* style, const QColor& behind, bool focused) {
    FieldOnBackdrop shown(style, behind, 280);
    shown.field->setText("news.example/page");
    if (focused) {
        shown.backdrop->activateWindow();
        shown.field->setFocus();
        EXPECT_TRUE(xaml_test::pump_until([&] { return shown.field->hasFocus(); }));
    }
    QImage first = shown.backdrop->grab().toImage();
    return {std::move(first), shown.backdrop->grab().toImage()};
}

TEST(FieldPanelStyle, KeptPanelIsThePanelDrawnInPlace) {
    const std::unique_ptr<QStyle> in_place(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> kept(with_kept_field_panels(QStyleFactory::create(QStringLiteral("Fusion"))));
    for (const QColor behind : {QColor("#ffffff"), QColor("#f3f3f3"), QColor("#202020"), QColor(200, 120, 40)}) {
        for (const bool focused : {false, true}) {
            const auto [drawn, again] = field_pictures(in_place.get(), behind, focused);
            const auto [copied, copied_again] = field_pictures(kept.get(), behind, focused);
            const std::string where = behind.name().toStdString() + (focused ? " focused" : "");
            EXPECT_EQ(copied, drawn) << where;
            EXPECT_EQ(copied_again, again) << where;
        }
    }
}

// At a fractional scale (the suite runs at 1 and 2) every paint draws it.
TEST(FieldPanelStyle, PanelIsDrawnAgainOnlyForANewLook) {
    int drawn = 0;
    const std::unique_ptr<QStyle> kept(
        with_kept_field_panels(new PanelCountingStyle(QStyleFactory::create(QStringLiteral("Fusion")), drawn)));
    FieldOnBackdrop shown(kept.get(), QColor("#f3f3f3"), 317);
    const double scale = shown.backdrop->devicePixelRatioF();
    const bool whole_scale = scale == std::round(scale);
    for (const char* text : {"n", "ne", "new", "news"}) {
        shown.field->setText(text);
        shown.backdrop->grab();
    }
    EXPECT_EQ(drawn, whole_scale ? 1 : 4);
    shown.field->resize(318, 34);
    shown.backdrop->grab();
    EXPECT_EQ(drawn, whole_scale ? 2 : 5);
    shown.field->setEnabled(false);
    shown.backdrop->grab();
    EXPECT_EQ(drawn, whole_scale ? 3 : 6);
}

}  // namespace
