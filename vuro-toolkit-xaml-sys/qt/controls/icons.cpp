#include "icons.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>

#include "vector_shapes.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* icon_font_file =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr const char* icon_font_name = "Material Icons";

struct GlyphMapping {
    std::uint16_t platform;
    char32_t material;
};

// Every platform glyph the framework sends (the system symbol table, the
// list's delete action, the search field's find icon and the chevrons),
// with the Material glyph nearest in meaning.
constexpr GlyphMapping glyph_table[] = {
    {0xE700, 0xE5D2},  // global navigation -> menu
    {0xE706, 0xE3AC},  // brightness -> brightness_6
    {0xE708, 0xE3A8},  // quiet hours -> brightness_2
    {0xE70D, 0xE5CF},  // chevron down -> expand_more
    {0xE70E, 0xE5CE},  // chevron up -> expand_less
    {0xE70F, 0xE3C9},  // edit
    {0xE710, 0xE145},  // add
    {0xE711, 0xE5CD},  // cancel -> close
    {0xE712, 0xE5D3},  // more -> more_horiz
    {0xE713, 0xE8B8},  // settings
    {0xE715, 0xE158},  // mail
    {0xE71A, 0xE047},  // stop
    {0xE71C, 0xE152},  // filter -> filter_list
    {0xE71F, 0xE900},  // zoom out
    {0xE721, 0xE8B6},  // search
    {0xE722, 0xE412},  // camera -> photo_camera
    {0xE72A, 0xE5C8},  // forward -> arrow_forward
    {0xE72B, 0xE5C4},  // back -> arrow_back
    {0xE72C, 0xE5D5},  // refresh
    {0xE72D, 0xE80D},  // share
    {0xE72E, 0xE897},  // lock
    {0xE727, 0xE8F5},  // private browsing -> visibility_off
    {0xE734, 0xE83A},  // favourite star -> star_border
    {0xE735, 0xE838},  // filled star -> star
    {0xE738, 0xE15B},  // remove
    {0xE739, 0xE835},  // checkbox -> check_box_outline_blank
    {0xE73E, 0xE5CA},  // check mark -> check
    {0xE749, 0xE8AD},  // print
    {0xE74A, 0xE5D8},  // up -> arrow_upward
    {0xE74B, 0xE5DB},  // down -> arrow_downward
    {0xE74D, 0xE872},  // delete
    {0xE74E, 0xE161},  // save
    {0xE768, 0xE037},  // play -> play_arrow
    {0xE769, 0xE034},  // pause
    {0xE76B, 0xE5CB},  // chevron left -> chevron_left
    {0xE774, 0xE80B},  // globe -> public
    {0xE77F, 0xE14F},  // paste -> content_paste
    {0xE793, 0xE24E},  // emoji -> insert_emoticon
    {0xE7A6, 0xE166},  // undo
    {0xE7A7, 0xE15A},  // redo
    {0xE7BA, 0xE002},  // warning
    {0xE7C3, 0xE873},  // page -> description
    {0xE7C4, 0xE8EB},  // task view -> view_carousel
    {0xE80F, 0xE88A},  // home
    {0xE81C, 0xE889},  // history
    {0xE81D, 0xE55F},  // location -> place
    {0xE896, 0xE2C4},  // download -> file_download
    {0xE8A3, 0xE8FF},  // zoom in
    {0xE8A4, 0xE867},  // bookmarks -> bookmark_border
    {0xE8A5, 0xE24D},  // document -> insert_drive_file
    {0xE8A7, 0xE89E},  // open in new window -> open_in_new
    {0xE8B7, 0xE2C7},  // folder
    {0xE8C6, 0xE14E},  // cut -> content_cut
    {0xE8C8, 0xE14D},  // copy -> content_copy
    {0xE8CB, 0xE164},  // sort
    {0xE8E5, 0xE2C8},  // open file -> folder_open
    {0xE8F1, 0xE54B},  // library -> local_library
    {0xE8FD, 0xE241},  // bulleted list -> format_list_bulleted
    {0xE91F, 0xE887},  // status circle -> help
    {0xE93B, 0xE871},  // tiles -> dashboard
    {0xE943, 0xE86F},  // code
    {0xE946, 0xE88E},  // info
    {0xE974, 0xE5CC},  // chevron right -> chevron_right
    {0xE11A, 0xE8B6},  // find -> search
};

// The glyphs that point along the line of text: read right to left, they
// point the other way (back points right, as the strip runs).
bool points_along_the_line(std::uint16_t code_point) {
    return code_point == 0xE72A || code_point == 0xE72B || code_point == 0xE76B || code_point == 0xE974;
}

void log_unmapped_once(std::uint16_t code_point) {
    static std::mutex lock;
    static std::set<std::uint16_t> logged;
    std::lock_guard guard(lock);
    if (logged.insert(code_point).second)
        std::fprintf(stderr, "vuro-toolkit-winui: no icon glyph for U+%04X\n", static_cast<unsigned>(code_point));
}

// The icon font's file and its mapped bytes, kept together for the
// process's life (the mapping lives as long as the file object does) and
// reachable from a static, as a leak checker expects of what is kept.
struct IconFontFile {
    QFile file{QString::fromLatin1(icon_font_file)};
    QByteArray bytes;
};

// The icon font at one pixel size, read straight from its file. Asking for
// the family instead needs the file added to the font database, and adding
// it has fontconfig read every glyph of it at each start. The engines stay
// for the process's life, as Qt's own font cache keeps the family's. The
// file is mapped, not read, so its bytes stay clean pages of the file, as
// FreeType's own opening of a font file keeps them, and not heap.
const QRawFont& icon_raw_font(int pixel_size) {
    static const IconFontFile* const font_file = [] {
        auto* opened = new IconFontFile;
        const uchar* mapped =
            opened->file.open(QIODevice::ReadOnly) ? opened->file.map(0, opened->file.size()) : nullptr;
        if (mapped != nullptr) {
            opened->bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                    static_cast<qsizetype>(opened->file.size()));
        }
        return opened;
    }();
    static auto* fonts = new std::map<int, QRawFont>();
    auto found = fonts->find(pixel_size);
    if (found == fonts->end()) found = fonts->emplace(pixel_size, QRawFont(font_file->bytes, pixel_size)).first;
    return found->second;
}

// One glyph placed where centred text would put it, without the text
// layout and shaping that drawing it as text costs for each icon; as text
// in the family when the font's file cannot be read.
void draw_centred_glyph(QPainter& painter, int pixel_size, const QRectF& box, const QString& text) {
    const QRawFont& raw = icon_raw_font(pixel_size);
    quint32 index = 0;
    int count = 1;
    if (!raw.isValid() || !raw.glyphIndexesForChars(text.constData(), static_cast<int>(text.size()), &index, &count) ||
        count != 1 || index == 0) {
        QFont font(icon_font_family());
        font.setPixelSize(pixel_size);
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, text);
        return;
    }
    QPointF advance;
    raw.advancesForGlyphIndexes(&index, &advance, 1);
    const double height = raw.ascent() + raw.descent();
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({index});
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(
        QPointF(box.x() + (box.width() - advance.x()) / 2, box.y() + (box.height() - height) / 2 + raw.ascent()), run);
}

class GlyphIcon final : public IconElement {
public:
    explicit GlyphIcon(std::uint16_t code_point) : code_point_(code_point), mapped_(mapped_glyph(code_point)) {
        if (!mapped_) log_unmapped_once(code_point);
    }

    void paint(QPainter& painter, const QRectF& box, const QColor& color) const override {
        painter.save();
        if (!mapped_) {
            const double side = std::min(box.width(), box.height()) * 0.75;
            QRectF square(0, 0, side, side);
            square.moveCenter(box.center());
            painter.setPen(QPen(color, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(square);
        } else {
            const int pixel_size = std::max(1, static_cast<int>(std::min(box.width(), box.height())));
            painter.setPen(color);
            if (points_along_the_line(code_point_) && QGuiApplication::isRightToLeft()) {
                painter.translate(box.center().x() * 2, 0);
                painter.scale(-1, 1);
            }
            const char32_t glyph = *mapped_;
            draw_centred_glyph(painter, pixel_size, box, QString::fromUcs4(&glyph, 1));
        }
        painter.restore();
    }

private:
    std::uint16_t code_point_;
    std::optional<char32_t> mapped_;
};

}  // namespace

const QString& icon_font_family() {
    // Always added, even where the system lists the family: its fontconfig
    // entry can be the WOFF2 copy of the same font, whose decompression cost
    // the first glyph drawn about 10 ms; the font added last serves the family.
    // The system's fonts are read first, so that this one is added after them.
    // Glyph icons do without it (see icon_raw_font); text in the family, as
    // the settings' cards show, asks for it.
    static const QString family = [] {
        (void)QFontDatabase::families();
        QFontDatabase::addApplicationFont(icon_font_file);
        return QString(icon_font_name);
    }();
    return family;
}

std::optional<char32_t> mapped_glyph(std::uint16_t code_point) {
    for (const auto& mapping : glyph_table) {
        if (mapping.platform == code_point) return mapping.material;
    }
    return std::nullopt;
}

std::uint16_t glyph_code_of(const char* glyph_text) {
    if (glyph_text == nullptr || *glyph_text == '\0') return 0;
    return static_cast<std::uint16_t>(std::strtoul(glyph_text, nullptr, 16) & 0xFFFFu);
}

std::shared_ptr<const IconElement> make_icon_element(const char* glyph, const char* image_name,
                                                     const char* vector_text) {
    if (const std::uint16_t code = glyph_code_of(glyph); code != 0) return std::make_shared<GlyphIcon>(code);
    if (auto vector = vector_icon_from_text(vector_text)) return vector;
    return image_icon_from_name(image_name);
}

namespace {

void paint_icon(const IconElement& icon, QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    icon.paint(painter, box, color);
    painter.restore();
}

QPixmap icon_pixmap(const IconElement& icon, QSize size, const QColor& color) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint_icon(icon, painter, QRectF(QPointF(0, 0), size), color);
    painter.end();
    return pixmap;
}

class InkIconEngine final : public QIconEngine {
public:
    InkIconEngine(std::shared_ptr<const IconElement> icon, QColor fallback)
        : icon_(std::move(icon)), fallback_(fallback) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Item views paint on their viewport; its palette is the view's theme.
        const auto* widget = dynamic_cast<const QWidget*>(painter->device());
        const QColor color = widget == nullptr
                                 ? fallback_
                                 : widget->palette().color(
                                       mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::Text);
        paint_icon(*icon_, *painter, QRectF(rect), color);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return icon_pixmap(*icon_, size, fallback_);
    }
    QIconEngine* clone() const override { return new InkIconEngine(icon_, fallback_); }
    QString key() const override { return QStringLiteral("vuro-ink"); }
    bool isNull() override { return false; }

private:
    std::shared_ptr<const IconElement> icon_;
    QColor fallback_;
};

// An icon in one or two colours, drawn the first time each look is asked
// for: a button is given its icon before it joins its window and again in
// the window's colours, and a disabled look is rarely shown, so drawing
// both at once drew most pixmaps for nothing. Each look is drawn again for
// each screen scale it is shown at, as Qt only ever shrinks an icon's pixmap
// and enlarges it on paint: one drawn at scale 1 came out blurred on a
// high-density screen.
class DrawnIconEngine final : public QIconEngine {
public:
    DrawnIconEngine(std::shared_ptr<const IconElement> icon, int size, IconColors colors)
        : icon_(std::move(icon)), size_(size), colors_(std::move(colors)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        drawn(mode, painter->device()->devicePixelRatioF()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn(mode, 1).actualSize(size.boundedTo(QSize(size_, size_)), mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return drawn(mode, 1).pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return drawn(mode, scale).pixmap(size, scale, mode, state);
    }
    // Qt asks through the hook, with the size already in device pixels.
    void virtual_hook(int id, void* data) override {
        if (id != QIconEngine::ScaledPixmapHook) return QIconEngine::virtual_hook(id, data);
        auto& asked = *static_cast<QIconEngine::ScaledPixmapArgument*>(data);
        asked.pixmap = drawn(asked.mode, asked.scale).pixmap(asked.size, 1.0, asked.mode, asked.state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return drawn(mode, 1).availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("vuro-drawn"); }
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
    // Qt derives the disabled look from the enabled one when the two colours are the same.
    QIcon& drawn(QIcon::Mode mode, qreal scale) {
        const bool disabled_look = mode == QIcon::Disabled && colors_.disabled != colors_.enabled;
        const int side = std::max(size_, static_cast<int>(std::lround(size_ * scale)));
        if (std::find(sides_.begin(), sides_.end(), side) == sides_.end()) {
            sides_.push_back(side);
            const QPixmap enabled = icon_pixmap(*icon_, QSize(side, side), colors_.enabled);
            enabled_.addPixmap(enabled);
            if (both_) {
                both_->addPixmap(enabled);
                both_->addPixmap(icon_pixmap(*icon_, QSize(side, side), colors_.disabled), QIcon::Disabled);
            }
        }
        if (!disabled_look) return enabled_;
        if (!both_) {
            both_ = enabled_;
            for (const int drawn_side : sides_) {
                both_->addPixmap(icon_pixmap(*icon_, QSize(drawn_side, drawn_side), colors_.disabled), QIcon::Disabled);
            }
        }
        return *both_;
    }

    std::shared_ptr<const IconElement> icon_;
    int size_;
    IconColors colors_;
    std::vector<int> sides_;  // in device pixels, of the looks drawn so far
    QIcon enabled_;
    std::optional<QIcon> both_;
};

}  // namespace

QIcon icon_for(std::shared_ptr<const IconElement> icon, int size, const QColor& color) {
    return icon_for(std::move(icon), size, IconColors{color, color});
}

IconColors icon_colors(const QPalette& palette, QPalette::ColorRole role) {
    return {palette.color(QPalette::Active, role), palette.color(QPalette::Disabled, role)};
}

QIcon icon_for(std::shared_ptr<const IconElement> icon, int size, const IconColors& colors) {
    return QIcon(new DrawnIconEngine(std::move(icon), size, colors));
}

QIcon icon_for(std::shared_ptr<const IconElement> icon, int size, const QPalette& palette, QPalette::ColorRole role) {
    return icon_for(std::move(icon), size, icon_colors(palette, role));
}

QIcon ink_icon(std::shared_ptr<const IconElement> icon, const QColor& fallback) {
    return QIcon(new InkIconEngine(std::move(icon), fallback));
}

IconWidget::IconWidget(std::shared_ptr<const IconElement> icon, double size, std::optional<QColor> own_color)
    : icon_(std::move(icon)), size_(size), own_color_(own_color) {}

QSize IconWidget::sizeHint() const {
    const int side = static_cast<int>(size_ + 0.5);
    return {side, side};
}

void IconWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    icon_->paint(painter, QRectF(rect()), own_color_.value_or(palette().color(QPalette::WindowText)));
}

}  // namespace vuro::xaml::qt
