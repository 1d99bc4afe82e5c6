// The inspector: a main area and a side pane of fixed width placed beside
// it (never over it), each a free-layout canvas whose every size change is
// reported with the caller's context.

#include <QEvent>
#include <QResizeEvent>

#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "elements.hpp"
#include "vuro/xaml/inspector.h"

namespace vuro::xaml::qt {

namespace {

// Splits its width between the two canvases in one place, place(), run on each resize and on each
// real change of the open state. The callers' watchers sit on the canvases as event filters, so
// they hear of a new split through the resize events that place() causes. The constructor lays
// nothing out: the first resize does.
class InspectorWidget final : public QWidget {
public:
    InspectorWidget(double pane_width, bool open, bool leading)
        : pane_width_(pane_width), open_(open), leading_(leading) {
        content_ = new CanvasWidget(this);
        pane_ = new CanvasWidget(this);
    }

    CanvasWidget* content() const { return content_; }
    CanvasWidget* pane() const { return pane_; }

    void set_open(bool open) {
        if (open == open_) return;
        open_ = open;
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place() {
        // The pane gives way in a narrow inspector, so the main area's width never falls below 0
        // on its account. With a pane width of 300, a width of 1000 leaves 700 for the main area,
        // and a width of 200 gives the pane all 200.
        const int pane = open_ ? std::min(static_cast<int>(pane_width_), width()) : 0;
        const int main = width() - pane;
        // Qt holds back the resize event of a hidden widget until it is shown, so the width of 0
        // set on closing is not reported at that moment.
        pane_->setVisible(open_);
        pane_->setGeometry(leading_ ? 0 : main, 0, pane, height());
        content_->setGeometry(leading_ ? pane : 0, 0, main, height());
    }

    double pane_width_;
    bool open_;
    bool leading_;
    CanvasWidget* content_;
    CanvasWidget* pane_;
};

// Reports every size change of one area.
class AreaSizeWatcher final : public QObject {
public:
    // Being a child of the area, the watcher is deleted with it and needs no other owner.
    AreaSizeWatcher(QWidget* area, VuroCtx ctx, std::int32_t code, VuroXamlInspectorSizeCallback callback)
        : QObject(area), ctx_(ctx), code_(code), callback_(callback) {
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Resize || callback_ == nullptr) return false;
        const QSize size = static_cast<QWidget*>(target)->size();
        run_callback("inspector size callback", [&] { callback_(ctx_, code_, size.width(), size.height()); });
        // The event goes on to the canvas, which still has to handle its own resize.
        return false;
    }

private:
    VuroCtx ctx_;
    std::int32_t code_;
    VuroXamlInspectorSizeCallback callback_;
};

}  // namespace

}  // namespace vuro::xaml::qt

extern "C" {

VuroXamlHandle vuro_xaml_inspector_new(VuroCtx ctx, double width, int32_t open, int32_t leading,
                                       VuroXamlInspectorSizeCallback size, VuroXamlHandle* content,
                                       VuroXamlHandle* pane) {
    using namespace vuro::xaml::qt;
    return vuro::xaml::entry<VuroXamlHandle>("vuro_xaml_inspector_new", nullptr, [&] {
        auto* inspector = new InspectorWidget(width, open != 0, leading != 0);
        // The code tells the callback which area changed: 0 is the main area, 1 the pane.
        new AreaSizeWatcher(inspector->content(), ctx, 0, size);
        new AreaSizeWatcher(inspector->pane(), ctx, 1, size);
        VuroXamlHandle split = new_handle(inspector);
        if (content != nullptr) *content = new_handle(inspector->content());
        if (pane != nullptr) *pane = new_handle(inspector->pane());
        return split;
    });
}

void vuro_xaml_inspector_set_visible(VuroXamlHandle inspector, int32_t visible) {
    using namespace vuro::xaml::qt;
    vuro::xaml::entry_void("vuro_xaml_inspector_set_visible", [&] {
        // A handle whose widget is of another kind, or gone, is ignored.
        if (auto* split = dynamic_cast<InspectorWidget*>(widget_of(inspector))) split->set_open(visible != 0);
    });
}

}  // extern "C"
