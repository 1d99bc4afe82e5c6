/*
 * Draws the window buttons as child widgets of the window's root and keeps them in line with the
 * window's frame state. place_caption_buttons finds the strip by its object name or makes it,
 * decides which buttons show, and lays them out from the root's present width. The side and the
 * names sit in one look shared by all windows: new buttons read it when they are made, and
 * vuro_xaml_set_caption_buttons replaces it, renames the buttons that exist and places the visible
 * strips again. A click acts on whatever window holds the button at that moment.
 */
#include "caption_buttons.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <QAbstractButton>
#include <QPainter>

#include "common/contain.hpp"
#include "common/window_frame_state.hpp"
#include "top_level.hpp"
#include "vuro/xaml/windows.h"

namespace vuro::xaml::qt {

namespace {

// Both the placing and the renaming find a strip by this name among the root's direct children, so
// it must stay unique there.
constexpr const char* strip_name = "vuro_caption_buttons";
constexpr int button_width = 46;
const QColor close_hover(0xC4, 0x2B, 0x1C);

// The values index CaptionLook::names, so their order must match the order in which the names are
// stored.
enum class Caption { Minimize, Maximize, Close };

// What the framework asked of every strip: the side and the names, by Caption.
struct CaptionLook {
    bool right_to_left = false;
    std::array<QString, 3> names;
};

// Made on first use; until the framework sets it, strips run left to right and the names are
// empty.
CaptionLook& caption_look() {
    static CaptionLook look;
    return look;
}

// One caption button, its symbol drawn in lines so it needs no font.
class CaptionButton final : public QAbstractButton {
public:
    // Without a focus policy a click leaves the keyboard focus in the content. The hover attribute
    // makes Qt repaint when the pointer enters or leaves, which the hot look in paintEvent depends
    // on. The object names are what place_caption_buttons tells the buttons apart by.
    CaptionButton(Caption kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setObjectName(kind == Caption::Minimize   ? "vuro_caption_minimize"
                      : kind == Caption::Maximize ? "vuro_caption_maximize"
                                                  : "vuro_caption_close");
        name();
    }

    // Reads the shared look afresh, so it serves both a new button and a change of names.
    void name() {
        const QString& text = caption_look().names[static_cast<std::size_t>(kind_)];
        setAccessibleName(text);
        setToolTip(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool hot = underMouse() || isDown();
        QColor ink = palette().color(QPalette::WindowText);
        if (hot && kind_ == Caption::Close) {
            painter.fillRect(rect(), close_hover);
            ink = Qt::white;
        } else if (hot) {
            // A faint layer of the text colour darkens a light theme and lightens a dark one, more
            // strongly while pressed.
            QColor shade = ink;
            shade.setAlpha(isDown() ? 40 : 24);
            painter.fillRect(rect(), shade);
        }
        if (!isEnabled()) ink.setAlpha(100);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink, 1));
        const QPointF centre = QRectF(rect()).center();
        const double half = 5;
        switch (kind_) {
            case Caption::Minimize:
                painter.drawLine(QPointF(centre.x() - half, centre.y()), QPointF(centre.x() + half, centre.y()));
                break;
            case Caption::Maximize:
                // The restore symbol is a front square of 8 and the top and right edges of one
                // behind it. In a 46 x 32 button the centre is (23, 16): the square runs from (18,
                // 13) to (26, 21), the edges through (20, 11), (28, 11) and (28, 19).
                if (window()->isMaximized()) {
                    painter.drawRect(QRectF(centre.x() - half, centre.y() - half + 2, 2 * half - 2, 2 * half - 2));
                    painter.drawPolyline(QPolygonF({QPointF(centre.x() - half + 2, centre.y() - half),
                                                    QPointF(centre.x() + half, centre.y() - half),
                                                    QPointF(centre.x() + half, centre.y() + half - 2)}));
                } else {
                    painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
                }
                break;
            case Caption::Close:
                painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
                painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
                break;
        }
    }

private:
    Caption kind_;
};

// The root owns the strip and the strip owns its buttons. They are created in left-to-right order,
// which the layout relies on.
QWidget* make_strip(QWidget* root) {
    auto* strip = new QWidget(root);
    strip->setObjectName(strip_name);
    for (Caption kind : {Caption::Minimize, Caption::Maximize, Caption::Close}) {
        auto* button = new CaptionButton(kind, strip);
        QObject::connect(button, &QAbstractButton::clicked, button, [button, kind] {
            QWidget* window = button->window();
            switch (kind) {
                case Caption::Minimize: window->showMinimized(); break;
                case Caption::Maximize: window->isMaximized() ? window->showNormal() : window->showMaximized(); break;
                case Caption::Close: window->close(); break;
            }
        });
    }
    return strip;
}

}  // namespace

void place_caption_buttons(VuroXamlWindow& record, double strip_height) {
    QWidget* window = record.window.data();
    QWidget* root = record.root ? record.root->widget() : nullptr;
    const WindowFrameState* state = window != nullptr ? frame_state_of(window) : nullptr;
    // For any other mode this returns before touching anything, so a strip that already exists is
    // left as it is.
    if (root == nullptr || state == nullptr || state->mode != 1) return;
    auto* strip = root->findChild<QWidget*>(strip_name, Qt::FindDirectChildrenOnly);
    if (strip == nullptr) strip = make_strip(root);
    // Rounded to whole units, so a height below 0.5 hides the strip as zero does.
    const int height = static_cast<int>(std::lround(strip_height));
    if (height <= 0) {
        strip->hide();
        return;
    }
    int x = 0;
    QList<QAbstractButton*> buttons = strip->findChildren<QAbstractButton*>();
    if (caption_look().right_to_left) std::reverse(buttons.begin(), buttons.end());
    for (QAbstractButton* button : buttons) {
        // Maximise needs both its own flag and a resizable window. Close always shows and is only
        // disabled when the window may not be closed.
        const bool shown =
            button->objectName() == QLatin1String("vuro_caption_close") ||
            (button->objectName() == QLatin1String("vuro_caption_minimize") ? state->minimize_box
                                                                            : state->maximize_box && state->resizable);
        button->setVisible(shown);
        if (button->objectName() == QLatin1String("vuro_caption_close")) button->setEnabled(state->closable);
        // A hidden button takes no width, so the others close up.
        if (!shown) continue;
        button->setGeometry(x, 0, button_width, height);
        x += button_width;
    }
    // With maximise left out x ends at 92, and in a root 800 wide the strip starts at 708. Nothing
    // here follows the root's size, so a new width needs another call.
    strip->setGeometry(caption_look().right_to_left ? 0 : root->width() - x, 0, x, height);
    strip->show();
    // Content added to the root after the strip would otherwise cover it.
    strip->raise();
}

}  // namespace vuro::xaml::qt

extern "C" {

void vuro_xaml_set_caption_buttons(int32_t right_to_left, const char* minimize, const char* maximize,
                                   const char* close) {
    using namespace vuro::xaml::qt;
    vuro::xaml::entry_void("vuro_xaml_set_caption_buttons", [&] {
        const auto text = [](const char* utf8) { return QString::fromUtf8(utf8 == nullptr ? "" : utf8); };
        // Stored before the loop, since both name() and the placing read it.
        caption_look() = CaptionLook{right_to_left != 0, {text(minimize), text(maximize), text(close)}};
        for (VuroXamlWindow* record : window_records()) {
            QWidget* root = record->root ? record->root->widget() : nullptr;
            auto* strip = root != nullptr ? root->findChild<QWidget*>(strip_name, Qt::FindDirectChildrenOnly) : nullptr;
            if (strip == nullptr) continue;
            for (auto* button : strip->findChildren<CaptionButton*>()) button->name();
            // Asked relative to the root, so a strip in a hidden window is placed again too, while
            // one hidden for lack of height stays hidden.
            if (strip->isVisibleTo(root)) place_caption_buttons(*record, strip->height());
        }
    });
}

}  // extern "C"
