// Icon descriptions: a glyph text, an image name and a vector text turned
// into one icon that paints itself in a colour, tried in that order. Glyph
// code points of the platform's icon font map through one table to glyphs
// of the Material Design icon font; an unmapped code point paints an empty
// box and is logged once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace vuro::xaml::qt {

class IconElement {
public:
    virtual ~IconElement() = default;
    // Paints into the box; `color` is the shower's foreground unless the icon has its own.
    virtual void paint(QPainter& painter, const QRectF& box, const QColor& color) const = 0;
};

// None when no form applies (all three texts empty, or each form fails).
std::shared_ptr<const IconElement> make_icon_element(const char* glyph, const char* image_name,
                                                     const char* vector_text);

// The family of the icon font; decided on first use.
const QString& icon_font_family();

// The icon font's code point for a platform glyph code point; none when unmapped.
std::optional<char32_t> mapped_glyph(std::uint16_t code_point);

// A glyph text read as strtoul does in base 16; 0 when no glyph applies.
std::uint16_t glyph_code_of(const char* glyph_text);

// A packaged picture's file in the program's images folder; none for a
// name that would leave it.
std::optional<QString> packaged_image_path(const char* name);
// Moves the images folder (tests; empty restores the program's own).
void set_images_folder(const QString& folder);

// A single-colour packaged picture; it paints nothing when the file does not load.
std::shared_ptr<const IconElement> image_icon_from_name(const char* name);

// An icon of `size` pixels in `color`, for buttons and items, drawn when
// first asked for.
QIcon icon_for(std::shared_ptr<const IconElement> icon, int size, const QColor& color);

// The colours an icon in a palette's role is drawn in: what decides its
// pixels besides the icon itself, so a holder can skip drawing it again.
struct IconColors {
    QColor enabled;
    QColor disabled;
    bool operator==(const IconColors&) const = default;
};
IconColors icon_colors(const QPalette& palette, QPalette::ColorRole role);

// An icon in the enabled colour, with a disabled look of its own in the
// disabled colour when the two differ: the look Qt derives from a light icon
// stays light, so on the dark theme a disabled icon looked enabled.
QIcon icon_for(std::shared_ptr<const IconElement> icon, int size, const IconColors& colors);
QIcon icon_for(std::shared_ptr<const IconElement> icon, int size, const QPalette& palette, QPalette::ColorRole role);

// An icon for the rows of item views, drawn at each paint in the text colour
// of the view it is painted on (its disabled text colour when disabled), so
// it follows the view's theme; a pixmap asked of it elsewhere is drawn in
// `fallback`.
QIcon ink_icon(std::shared_ptr<const IconElement> icon, const QColor& fallback);

// A widget that shows one icon (the element behind icon handles).
class IconWidget final : public QWidget {
public:
    explicit IconWidget(std::shared_ptr<const IconElement> icon, double size = 16,
                        std::optional<QColor> own_color = std::nullopt);
    const IconElement& icon() const { return *icon_; }
    std::shared_ptr<const IconElement> shared_icon() const { return icon_; }
    const std::optional<QColor>& own_color() const { return own_color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const IconElement> icon_;
    double size_;
    std::optional<QColor> own_color_;
};

}  // namespace vuro::xaml::qt
