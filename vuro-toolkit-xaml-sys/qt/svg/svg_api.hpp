// The one drawing of SVG the native layer makes, a symbol path of the
// settings screens, built as a module of its own (libvuro-xaml-svg.so) that
// alone links Qt's SVG library: linked into the program, that library was
// loaded and relocated at every start for screens a user may never open.
// The module is loaded by the first symbol path (../svg_module.hpp).
#pragma once

class QColor;
class QPainter;
class QRectF;
class QString;

namespace vuro::xaml::qt {

struct SvgApi {
    // Whether `path`, path data on a 24-unit square, makes a drawable symbol.
    bool (*path_valid)(const QString& path);
    // Fills the path, scaled from its square to `box`, in `color`.
    void (*draw_path)(QPainter& painter, const QRectF& box, const QColor& color, const QString& path);
};

}  // namespace vuro::xaml::qt

extern "C" {
// The module's one entry, which the program looks up by this name; the
// table lives as long as the module.
__attribute__((visibility("default"))) const vuro::xaml::qt::SvgApi* vuro_xaml_svg_api();
}
