// Image elements, the image cache, remote pictures, packaged icons and
// vector icons and images, checked by rendering them offscreen.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>

#include "common/image_cache.hpp"
#include "common/vector_text.hpp"
#include "controls/canvas_bitmaps.hpp"
#include "controls/icons.hpp"
#include "elements.hpp"
#include "support.hpp"
#include "vuro/xaml/canvas.h"
#include "vuro/xaml/images.h"
#include "vuro/xaml/shell.h"

namespace images_test {
namespace {

using namespace vuro::xaml;
using xaml_test::pump_until;

using Images = xaml_test::QtLayer;

// Encodes a one-colour picture as PNG bytes held in memory. PNG loses nothing, so the tests can
// compare decoded pixels with exact colour values.
QByteArray png_of(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The element drawn at the size, on a transparent ground.
QImage shown(VuroXamlHandle handle, int width, int height) {
    QWidget* widget = qt::widget_of(handle);
    widget->resize(width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background that render() draws by default, so
    // pixels the element does not paint keep alpha 0, which the tests read as nothing drawn.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The V line gives the width and height. A P line gives the fill, the even-odd flag, the stroke
// and its width, then a tab and the path data.
constexpr const char* red_square = "V 24 24\nP #FFFF0000 0 none 0\tM 0 0 L 24 0 L 24 24 L 0 24 Z";
constexpr const char* wide_bar = "V 24 12\nP #FFFF0000 0 none 0\tM 0 0 L 24 0 L 24 12 L 0 12 Z";

// Covers scaling, tinting and refusal of vector pictures. The bar is 24 x 12 in a 48 x 48 box, so
// fitting scales it by min(48/24, 48/12) = 2.
TEST_F(Images, VectorImagesFitTintAndKeepTheirShape) {
    VuroXamlHandle fit = vuro_xaml_vector_icon_new(wide_bar, 0, 0, 0);
    ASSERT_NE(fit, nullptr);
    QImage image = shown(fit, 48, 48);
    EXPECT_EQ(image.pixel(24, 24), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(image.pixel(24, 6)), 0);  // the 48 x 24 content sits at top 12

    // With the second argument 1 the same bar also covers row 6, which was empty when it was
    // fitted.
    VuroXamlHandle fill = vuro_xaml_vector_icon_new(wide_bar, 1, 0, 0);
    EXPECT_EQ(shown(fill, 48, 48).pixel(24, 6), 0xFFFF0000u);

    // The tint is ARGB: alpha 0x80 is 128 and only blue is set, so none of the path's red may
    // remain. Reading a half-transparent premultiplied pixel back rounds, hence the tolerances.
    vuro_xaml_image_set_tint(fit, 0x800000FF, 1);
    const QColor tinted = shown(fit, 48, 48).pixelColor(24, 24);
    EXPECT_NEAR(tinted.alpha(), 128, 1);
    EXPECT_EQ(tinted.red(), 0);
    EXPECT_GT(tinted.blue(), 250);

    EXPECT_EQ(vuro_xaml_vector_icon_new("P #FFFF0000 0 none 0\tM 0 0 L 1 1 Z", 0, 0, 0), nullptr);  // no size
    // Lower-case m and l, the relative commands, are refused, and the whole icon with them.
    EXPECT_EQ(vuro_xaml_vector_icon_new("V 4 4\nP #FFFF0000 0 none 0\tm 0 0 l 1 1", 0, 0, 0), nullptr);
    vuro_xaml_image_set_vector(fit, "V 4 4\nP #FF000000 0 none 0\tL 1 1");  // does not read: nothing changes
    // Alpha 128 shows that both the old bar and its tint outlived the refused text.
    EXPECT_NEAR(shown(fit, 48, 48).pixelColor(24, 24).alpha(), 128, 1);
    for (auto handle : {fit, fill}) vuro_xaml_destroy(handle);
}

TEST(VectorText, ReadsLinesAndPathDataStrictly) {
    // One text holds several line rules: CRLF ends a line as LF does, a line of an unknown kind is
    // skipped, and a P line without a tab adds no path, so just one path comes out.
    const VectorText text =
        parse_vector_text("V 24 12\r\nP #FF00FF00 1 #80000000 2.5 Round Bevel\tM 1 2\nX ignored\nP no tab");
    EXPECT_EQ(text.width, 24);
    EXPECT_EQ(text.height, 12);
    ASSERT_EQ(text.paths.size(), 1u);
    EXPECT_EQ(text.paths[0].fill, 0xFF00FF00u);
    EXPECT_TRUE(text.paths[0].even_odd);
    EXPECT_EQ(text.paths[0].stroke, 0x80000000u);
    EXPECT_EQ(text.paths[0].stroke_width, 2.5);
    EXPECT_EQ(text.paths[0].cap, "Round");
    EXPECT_EQ(text.paths[0].join, "Bevel");

    const auto spaced = parse_path_data("M 0 0 L 10 0 L 10 10 Z");
    // Commas and missing blanks separate as well as spaces do, and z closes a path like Z.
    const auto packed = parse_path_data("M0,0L10,0L10,10z");
    ASSERT_TRUE(spaced && packed);
    ASSERT_EQ(spaced->size(), 1u);
    EXPECT_EQ(packed->front().segments.size(), spaced->front().segments.size());
    EXPECT_TRUE(packed->front().closed);
    // Path data has to open with M, so a leading L or a lone Z fails the whole parse. A stray
    // carriage return inside the data fails it too, though the line reader accepts one at the end
    // of a line.
    EXPECT_FALSE(parse_path_data("L 1 1 M 0 0"));
    EXPECT_FALSE(parse_path_data("M 0 0 L 1 1\r"));
    EXPECT_FALSE(parse_path_data("Z"));
    // \x1f stands for the line break and \x1e for the tab. The literal is split because b is a hex
    // digit and would otherwise be read as part of the \x1e escape.
    EXPECT_EQ(unescape_vector_text("V 1 1\x1fP a\x1e"
                                   "b"),
              "V 1 1\nP a\tb");
}

TEST_F(Images, IconsPreferGlyphThenVectorThenPackagedImage) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile star(folder.filePath("star.png"));
    ASSERT_TRUE(star.open(QIODevice::WriteOnly));
    star.write(png_of(8, 8, Qt::red));
    star.close();
    // The folder is set for the whole layer, not per element, so the test clears it at its end,
    // before QTemporaryDir deletes the directory.
    qt::set_images_folder(folder.path());

    // Paints straight through the icon element, without a widget; the black given here is the
    // colour the checks below expect in place of red.
    auto paint = [](const std::shared_ptr<const qt::IconElement>& icon) {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icon->paint(painter, QRectF(0, 0, 16, 16), Qt::black);
        return image;
    };
    // The vector text opens with L and does not read, so the icon falls back to star.png.
    auto image_icon = qt::make_icon_element("", "star.png", "V 4 4\nP #FF000000 0 none 0\tL 1 1");
    ASSERT_NE(image_icon, nullptr);
    EXPECT_EQ(paint(image_icon).pixel(8, 8), 0xFF000000u);  // single-colour, in the shower's colour

    // Icon elements take their vector text escaped, so each line break and tab is swapped for the
    // byte that unescape_vector_text turns back.
    std::string escaped = red_square;
    for (char& byte : escaped) {
        if (byte == '\n') byte = '\x1f';
        if (byte == '\t') byte = '\x1e';
    }
    auto vector_icon = qt::make_icon_element("", "star.png", escaped.c_str());
    ASSERT_NE(vector_icon, nullptr);
    EXPECT_EQ(paint(vector_icon).pixel(8, 8), 0xFF000000u);
    // The 24 x 24 square scaled to 16 x 16 reaches the last pixel, so the corner is inked as well
    // as the middle.
    EXPECT_EQ(paint(vector_icon).pixel(15, 15), 0xFF000000u);

    EXPECT_EQ(qt::make_icon_element("", "", ""), nullptr);
    // A name that climbs out of the folder, is absolute or holds a percent escape is refused. The
    // subfolder name passes although no such file was written, so the check is of the name and not
    // of the disk.
    EXPECT_FALSE(qt::packaged_image_path("../star.png"));
    EXPECT_FALSE(qt::packaged_image_path("/etc/passwd"));
    EXPECT_FALSE(qt::packaged_image_path("a%2Fb.png"));
    EXPECT_TRUE(qt::packaged_image_path("icons/star.png"));

    VuroXamlHandle tinted = vuro_xaml_icon_new("star.png", 2, 0xFF0000FF, 1);
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(shown(tinted, 8, 8).pixel(4, 4), 0xFF0000FFu);
    // A refused name still gives an element that can be drawn and destroyed; it just paints
    // nothing.
    VuroXamlHandle outside = vuro_xaml_icon_new("../star.png", 2, 0xFF0000FF, 1);
    EXPECT_EQ(qAlpha(shown(outside, 8, 8).pixel(4, 4)), 0);
    // With the colour and the flag after it both 0, even a picture that exists gives no element.
    EXPECT_EQ(vuro_xaml_icon_new("star.png", 2, 0, 0), nullptr);

    VuroXamlHandle element = vuro_xaml_vector_icon_element(red_square, 0xFF00FF00, 1, 16);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(shown(element, 16, 16).pixel(8, 8), 0xFF00FF00u);
    EXPECT_EQ(vuro_xaml_vector_icon_element("V 0 0\nP #FF000000 0 none 0\tM 0 0 L 1 1 Z", 0, 0, 16), nullptr);
    for (auto handle : {tinted, outside, element}) vuro_xaml_destroy(handle);
    qt::set_images_folder({});
}

// Keys 70 and 71 are the picture and the canvas's result. The steps build on each other: put, draw
// twice, replace, drop, with the canvas and the image elements checked against what the cache then
// holds.
TEST_F(Images, CacheRefusesEmptyInputAndCanvasBitmapsFollowIt) {
    const QByteArray red = png_of(10, 10, Qt::red);
    ASSERT_EQ(vuro_xaml_image_cache_put(70, red.constData(), static_cast<int32_t>(red.size())), 1);
    // Null data and a zero length both return 0, and the picture put before them stays under its
    // key.
    EXPECT_EQ(vuro_xaml_image_cache_put(70, nullptr, 5), 0);
    EXPECT_EQ(vuro_xaml_image_cache_put(70, red.constData(), 0), 0);
    ASSERT_NE(image_cache().find(70), nullptr);

    // The 70 in the list is the cache key of the picture to draw; the 9 passed below is the number
    // of values.
    const std::vector<double> draw = {22, 0, 0, 10, 10, 70, 1, 0, 0};
    // The canvas stores its result in the cache under 71, so each render is read back from there
    // and decoded before its pixels are checked.
    auto render = [&] {
        EXPECT_EQ(vuro_xaml_canvas_render_bitmap(71, draw.data(), 9, "", 10, 10, 1), 0);
        return qt::decode_capped(QByteArray(reinterpret_cast<const char*>(image_cache().find(71)->data()),
                                            static_cast<qsizetype>(image_cache().find(71)->size())));
    };
    EXPECT_EQ(render().pixel(5, 5), 0xFFFF0000u);
    // Taken after the first render, so the count already includes the red picture; an equal count
    // after the second render means it was reused.
    const std::size_t decoded = qt::canvas_bitmap_count();
    EXPECT_EQ(render().pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(qt::canvas_bitmap_count(), decoded);  // decoded once
    const QByteArray blue = png_of(10, 10, Qt::blue);
    vuro_xaml_image_cache_put(70, blue.constData(), static_cast<int32_t>(blue.size()));
    EXPECT_EQ(render().pixel(5, 5), 0xFF0000FFu);  // the new bytes, decoded again

    VuroXamlHandle picture = vuro_xaml_image_new_from_data(70, 2);
    // An element's picture is not there at once, so events are pumped and the element drawn again
    // until the blue shows.
    EXPECT_TRUE(pump_until([&] { return shown(picture, 4, 4).pixel(2, 2) == 0xFF0000FFu; }));
    vuro_xaml_image_cache_drop(70);
    // Drawing a key that is gone is no error: render still expects 0 back and the result is left
    // transparent.
    EXPECT_EQ(qAlpha(render().pixel(5, 5)), 0);
    VuroXamlHandle dropped = vuro_xaml_image_new_from_data(70, 2);
    EXPECT_EQ(qAlpha(shown(dropped, 4, 4).pixel(2, 2)), 0);
    vuro_xaml_image_set_data(picture, 70);  // gone: the old picture stays
    EXPECT_EQ(shown(picture, 4, 4).pixel(2, 2), 0xFF0000FFu);

    // At 20000 x 10 this is only 200,000 pixels, so it is the long side and not the area that is
    // too much.
    const QByteArray huge = png_of(20000, 10, Qt::red);
    VuroXamlHandle refused = vuro_xaml_image_new_from_bytes(huge.constData(), static_cast<int32_t>(huge.size()), 2);
    EXPECT_EQ(qAlpha(shown(refused, 4, 4).pixel(2, 2)), 0);
    for (auto handle : {picture, dropped, refused}) vuro_xaml_destroy(handle);
}

// Counts exact matches only. Antialiased edge pixels are blends and do not count, so callers ask
// for a modest minimum and not for the glyph's full area.
int ink_of(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

// Follows one element from a glyph to a new tint, and another from encoded bytes to a glyph that
// replaces them.
TEST_F(Images, GlyphsAndPicturesFromBytesPaintPixels) {
    VuroXamlHandle lock = vuro_xaml_glyph_image_new("E72E", 0, 0xFFFF0000, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_GT(ink_of(shown(lock, 32, 32), 0xFFFF0000u), 20);
    vuro_xaml_image_set_tint(lock, 0xFF0000FF, 1);
    EXPECT_GT(ink_of(shown(lock, 32, 32), 0xFF0000FFu), 20);
    EXPECT_EQ(vuro_xaml_glyph_image_new("", 0, 0, 0), nullptr);

    const QByteArray green = png_of(8, 6, Qt::green);
    VuroXamlHandle picture = vuro_xaml_image_new_from_bytes(green.constData(), static_cast<int32_t>(green.size()), 2);
    double width = 0, height = 0;
    vuro_xaml_measure(picture, 100, 100, &width, &height);  // from the header, before the picture is decoded
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 6);
    EXPECT_TRUE(pump_until([&] { return shown(picture, 8, 6).pixel(4, 3) == 0xFF00FF00u; }));

    vuro_xaml_image_set_glyph(picture, "E721");  // the picture gives way to the glyph, in the theme's text colour
    const QImage searched = shown(picture, 24, 24);
    // The theme's text colour is not known here, so pixels more than half opaque are counted
    // whatever their colour; the check for green then shows that the picture is gone.
    int opaque = 0;
    for (int y = 0; y < searched.height(); ++y) {
        for (int x = 0; x < searched.width(); ++x) opaque += qAlpha(searched.pixel(x, y)) > 128 ? 1 : 0;
    }
    EXPECT_GT(opaque, 10);
    EXPECT_EQ(ink_of(searched, 0xFF00FF00u), 0);
    for (auto handle : {lock, picture}) vuro_xaml_destroy(handle);
}

// A glyph icon is drawn as its glyph set as centred text would be, pixel
// for pixel, in either direction and at whole and part pixel boxes.
TEST_F(Images, GlyphIconsLandWhereCentredTextWould) {
    struct Case {
        const char* glyph;
        QRectF box;
        bool right_to_left;
    };
    // The boxes mix whole and fractional origins, square and oblong shapes. An oblong one sizes
    // the glyph by its shorter side: 32 x 20 gives a 20 pixel font.
    const Case cases[] = {
        {"E72B", {0, 0, 16, 16}, false}, {"E72B", {0, 0, 16, 16}, true},       {"E72A", {2, 3, 20, 20}, true},
        {"E721", {0, 0, 16, 16}, false}, {"E700", {0.5, 0.25, 24, 24}, false}, {"E734", {1, 0, 12, 14}, false},
        {"E72E", {0, 0, 32, 20}, false}, {"E974", {0.3, 0.7, 17, 17}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.glyph << (c.right_to_left ? " rtl" : " ltr") << " at " << c.box.x() << ","
                                        << c.box.y() << " " << c.box.width() << "x" << c.box.height());
        // The direction belongs to the whole application, so it is set before the icon is made and
        // put back to left-to-right after the loop for the tests that follow.
        QGuiApplication::setLayoutDirection(c.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
        const auto icon = qt::make_icon_element(c.glyph, nullptr, nullptr);
        ASSERT_NE(icon, nullptr);
        QImage drawn(40, 40, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            icon->paint(painter, c.box, QColor(0x20, 0x40, 0x60));
        }
        QImage text(40, 40, QImage::Format_ARGB32_Premultiplied);
        text.fill(Qt::transparent);
        {
            QPainter painter(&text);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            QFont font(qt::icon_font_family());
            font.setPixelSize(static_cast<int>(std::min(c.box.width(), c.box.height())));
            painter.setFont(font);
            painter.setPen(QColor(0x20, 0x40, 0x60));
            const std::string code(c.glyph);
            // These three codes are mirrored in a right-to-left layout; every other glyph keeps
            // its shape.
            const bool along_the_line = code == "E72B" || code == "E72A" || code == "E974";
            if (along_the_line && c.right_to_left) {
                // Mirrors about the box's middle, taking x to 2 * centre - x. For the box at 2
                // that is 20 wide the centre is 12, so its left edge at 2 lands on 22, its right
                // edge.
                painter.translate(c.box.center().x() * 2, 0);
                painter.scale(-1, 1);
            }
            // mapped_glyph's result is dereferenced unchecked, so a code added to the cases must
            // be one it has a glyph for.
            const char32_t glyph = *qt::mapped_glyph(qt::glyph_code_of(c.glyph));
            painter.drawText(c.box, Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
        }
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) inked += qAlpha(drawn.pixel(x, y)) > 128 ? 1 : 0;
        }
        // Two blank images would also be equal, so the icon must have left some ink before the
        // comparison means anything.
        EXPECT_GT(inked, 10);
        EXPECT_EQ(drawn, text);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// Opening the main window and drawing glyph icons, as every start does,
// adds no font to the font database: adding the icon font had fontconfig
// read every glyph of its file first. Checked in a fresh process, as
// another test may have asked for the family before.
TEST_F(Images, TheWindowAndItsGlyphIconsAddNoFont) {
    if (std::getenv("VURO_TEST_ALONE") == nullptr) GTEST_SKIP() << "runs under GlyphIconsAddNoFontAlone";
    ASSERT_NE(open_window(), nullptr);
    for (const char* glyph : {"E72B", "E72C", "E721"}) {
        const auto icon = qt::make_icon_element(glyph, nullptr, nullptr);
        ASSERT_NE(icon, nullptr);
        // Asking for the pixmap makes the icon actually draw, so a font loaded only at the first
        // drawing would be caught too.
        const QImage drawn = qt::icon_for(icon, 16, QColor(0x20, 0x40, 0x60)).pixmap(16).toImage();
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) inked += qAlpha(drawn.pixel(x, y)) > 128 ? 1 : 0;
        }
        EXPECT_GT(inked, 10) << glyph;
    }
    // Qt numbers application fonts from 0, so no families under id 0 means that none was added.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(0).isEmpty());
}

TEST_F(Images, GlyphIconsAddNoFontAlone) {
    // The test is named by a string, so renaming it means changing this line as well.
    xaml_test::expect_passing_alone(QStringLiteral("Images.TheWindowAndItsGlyphIconsAddNoFont"), 1);
}

// On a screen of scale 2 or 1.5 a button's icon is drawn at the screen's
// pixels, as sharp as the same icon drawn at that size; it kept the one
// drawn at scale 1 and came out enlarged and blurred. Its laid-out size
// stays the size it was made for.
TEST_F(Images, IconsAreDrawnAtTheScreensScale) {
    const auto glyph = qt::make_icon_element("E72B", nullptr, nullptr);
    ASSERT_NE(glyph, nullptr);
    const qt::IconColors colors{QColor(0x20, 0x40, 0x60), QColor(0x90, 0x90, 0x90)};
    // A single icon serves every scale and mode below, so a drawing kept from one scale must not
    // be handed out at the next.
    const QIcon icon = qt::icon_for(glyph, 16, colors);
    // The icon drawn straight into a box of that many device pixels.
    const auto direct = [&](int side, const QColor& color) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        glyph->paint(painter, QRectF(0, 0, side, side), color);
        return image;
    };
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Device pixels for a 16 pixel icon: 16, 24 and 32 at scales 1, 1.5 and 2.
        const int side = static_cast<int>(std::lround(16 * scale));
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QColor color = mode == QIcon::Disabled ? colors.disabled : colors.enabled;
            const QPixmap pixmap = icon.pixmap(QSize(16, 16), scale, mode);
            EXPECT_EQ(pixmap.size(), QSize(side, side));
            EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), scale);
            // Images of different formats never compare equal, so the pixmap's is converted to the
            // one direct() draws in.
            EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), direct(side, color));
        }
        QImage painted(side, side, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the painter works in laid-out units: the 16 x 16 rectangle below
        // covers all 24 x 24 pixels at scale 1.5.
        painted.setDevicePixelRatio(scale);
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            icon.paint(&painter, QRect(0, 0, 16, 16));
        }
        painted.setDevicePixelRatio(1);
        EXPECT_EQ(painted, direct(side, colors.enabled));
        // Offered twice the room, the icon still reports the 16 x 16 it was made for.
        EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16));
    }
}

// Each request the fetcher is handed, in order. Tests answer one by its number through
// vuro_xaml_image_fetch_done.
std::vector<std::pair<std::uint64_t, std::string>> g_fetches;
void record_fetch(std::uint64_t request, const char* url) { g_fetches.emplace_back(request, url); }

TEST_F(Images, RemotePicturesComeThroughTheFetcherAndOnlyTheNewestShows) {
    g_fetches.clear();
    VuroXamlHandle offline = vuro_xaml_image_new_from_uri("https://example.test/a.png", 2);
    EXPECT_TRUE(g_fetches.empty());  // no fetcher: nothing is fetched here

    // The fetcher is shared by all elements, so it is taken away again at the end; the check above
    // relies on none being set.
    vuro_xaml_set_image_fetcher(&record_fetch);
    VuroXamlHandle image = vuro_xaml_image_new_from_uri("https://example.test/a.png", 2);
    vuro_xaml_image_set_uri(image, "http://example.test/b.png");
    // One request from creating the element and one from its new address. The offline element adds
    // none, so setting a fetcher does not start what was asked for earlier.
    ASSERT_EQ(g_fetches.size(), 2u);
    EXPECT_EQ(g_fetches[1].second, "http://example.test/b.png");

    const QByteArray red = png_of(4, 4, Qt::red);
    const QByteArray blue = png_of(4, 4, Qt::blue);
    const QByteArray huge = png_of(20000, 10, Qt::green);
    // Answers come for a.png after b.png replaced it, for b.png with a picture that is too large,
    // and last for c.png. Only the last may show, so the element must end up blue.
    vuro_xaml_image_fetch_done(g_fetches[0].first, red.constData(), red.size());    // superseded
    vuro_xaml_image_fetch_done(g_fetches[1].first, huge.constData(), huge.size());  // over the caps
    vuro_xaml_image_set_uri(image, "https://example.test/c.png");
    vuro_xaml_image_fetch_done(g_fetches[2].first, blue.constData(), blue.size());
    EXPECT_TRUE(pump_until([&] { return shown(image, 4, 4).pixel(2, 2) == 0xFF0000FFu; }));
    vuro_xaml_set_image_fetcher(nullptr);
    for (auto handle : {offline, image}) vuro_xaml_destroy(handle);
}

void quit_loop(void*) { vuro_xaml_quit(); }

// The loop's run ends only once the pictures it was decoding are done: the
// application outlives it, and the process's exit would otherwise take the
// decoder's code away under the pool thread still running it.
TEST_F(Images, ARunEndsOnlyOnceThePicturesBeingDecodedAreDone) {
    ASSERT_NE(open_window(), nullptr);  // the loop runs while a window is open
    // Sixteen million pixels take long enough to decode that the work is likely still running when
    // the loop is told to quit.
    const QByteArray large = png_of(4000, 4000, Qt::green);
    vuro_xaml_image_fetch_done(1, large.constData(), large.size());  // no element asked: decoded all the same
    // Posted before the loop starts, so the loop finds the request to quit as soon as it runs.
    vuro_xaml_post(&quit_loop, nullptr);
    vuro_xaml_run(nullptr);
    // Read before any more events are pumped, so the waiting must have happened inside
    // vuro_xaml_run itself.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    xaml_test::pump_pending();
}

}  // namespace
}  // namespace images_test

namespace images_test {
namespace {

TEST_F(Images, ImageElementsMeasureTheirOwnSizeWhateverTheSpace) {
    const QByteArray png = png_of(64, 48, Qt::green);
    VuroXamlHandle picture = vuro_xaml_image_new_from_bytes(png.constData(), static_cast<int32_t>(png.size()), 0);
    VuroXamlHandle vector = vuro_xaml_vector_icon_new(wide_bar, 0, 0, 1);
    // Four bytes that are no picture still give an element, one that measures 0 x 0.
    VuroXamlHandle empty = vuro_xaml_image_new_from_bytes("nope", 4, 0);
    struct Case {
        VuroXamlHandle handle;
        double width, height;
    };
    for (const Case& c : {Case{picture, 64, 48}, Case{vector, 24, 12}, Case{empty, 0, 0}}) {
        // Starting from -1 shows that the 0 x 0 of the empty element was written by the measuring.
        // The 10 x 10 space is smaller than either picture, yet neither size is cut down to it.
        double width = -1, height = -1;
        vuro_xaml_measure(c.handle, 10, 10, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    for (VuroXamlHandle handle : {picture, vector, empty}) vuro_xaml_destroy(handle);
}

}  // namespace
}  // namespace images_test
