// Panels without a layout: the framework places every child itself with
// vuro_xaml_set_frame. A canvas draws its background with one child named
// "vuro_bg" kept at index 0 (made on the first background, card or corner
// call) and may clip its content to a rounded rectangle that follows its
// size.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace vuro::xaml::qt {

// A solid brush that animations may keep changing after it was replaced.
struct SolidBrush {
    QColor color;
};

// The clip geometry of rounded corners; it follows the canvas's size.
struct CornerClip {
    double radius = 0;
    QSizeF size;
};

class BackgroundRect final : public QWidget {
public:
    static constexpr const char* name = "vuro_bg";

    explicit BackgroundRect(QWidget* canvas);

    void set_solid(QColor color);
    void set_theme_fill(std::string resource_key);
    // The current fill when it is a solid brush, else null.
    std::shared_ptr<SolidBrush> solid_brush() const { return solid_; }
    const std::string& theme_fill() const { return theme_key_; }
    // The colour the rectangle paints now.
    QColor fill_color() const;
    void set_radius(double radius);
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<SolidBrush> solid_;
    std::string theme_key_;
    double radius_ = 0;
};

class CanvasWidget final : public QWidget {
public:
    explicit CanvasWidget(QWidget* parent = nullptr);

    // Child 0 when it is a rectangle named "vuro_bg", else a new one inserted at index 0.
    BackgroundRect* ensure_background();
    // Clips the content to the rounded rectangle of the clip, now and on every resize.
    void set_corner_clip(std::shared_ptr<CornerClip> clip);
    const std::shared_ptr<CornerClip>& corner_clip() const { return clip_; }
    // Fits the backgrounds and the clip to the size. Qt holds resize events
    // back while a widget is hidden, so placement calls this itself.
    void fit_to_size(QSize size);
    // While shown, Tab and Shift+Tab from within it stay among its own
    // controls (a cover that holds the keyboard).
    void keep_tab_inside() { keeps_tab_ = true; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void apply_clip();

    std::vector<QPointer<BackgroundRect>> backgrounds_;
    std::shared_ptr<CornerClip> clip_;
    bool keeps_tab_ = false;
};

// The widgets of a panel's children, in order (index 0 is drawn first).
std::vector<QWidget*> child_widgets(const QWidget* panel);

// The rounded outline of the nearest rounded container around the widget,
// in the widget's coordinates, when the widget reaches into its corners;
// none otherwise. The container's clip is whole unscaled pixels, so what
// reaches into a corner clips itself to the curve at the screen's pixels.
std::optional<QPainterPath> rounded_outline_around(const QWidget* widget);

}  // namespace vuro::xaml::qt
