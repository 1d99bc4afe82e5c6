// Where a reader is told things are, in the screen's pixels. Qt's bridge
// hands a reader the rectangles Qt keeps, in device-independent pixels: on a
// desktop scaled to 150% a magnifier went to two thirds of where the address
// field was drawn, and a reader's click on a tab landed on the toolbar. The
// layer stands in front of Qt's bridge for the calls that give or take a
// place, and answers them from the same rectangles in the screen's pixels;
// every other call is Qt's.

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "accessibility.hpp"

namespace vuro::xaml::qt {

namespace {

// The bridge's subtree on the bus. An object's path is this, a slash, and then its number or
// "root"; interface_at and path_of both depend on that form.
const QString bridge_path = QStringLiteral("/org/a11y/atspi/accessible");
constexpr uint window_coordinates = 1;  // the rest are the screen's

// Climbs from the object to the first ancestor that has a window with a screen, since an object
// inside a window may report none itself. The primary screen stands in when the climb finds
// nothing.
QScreen* screen_of(const QAccessibleInterface& accessible) {
    for (const QAccessibleInterface* at = &accessible; at != nullptr; at = at->parent()) {
        if (QWindow* window = at->window(); window != nullptr && window->screen() != nullptr) return window->screen();
    }
    return QGuiApplication::primaryScreen();
}

// Qt scales a screen's content about the screen's top-left corner, which is
// where it is in the screen's pixels too.
QPointF to_pixels(QPointF point, const QScreen* screen) {
    // On a screen at (1920, 0) with a ratio of 1.5, the point (2020, 100) is 100 from the corner
    // each way and becomes (2070, 150). Scaling from zero instead would move the screen's own
    // corner.
    const QPointF origin = screen->geometry().topLeft();
    return origin + (point - origin) * screen->devicePixelRatio();
}

// The inverse of to_pixels, rounded to the nearest whole unit: (2070, 150) on that same screen
// gives (2020, 100) again.
QPoint to_units(QPoint pixel, const QScreen* screen) {
    const QPointF origin = screen->geometry().topLeft();
    return (origin + (QPointF(pixel) - origin) / screen->devicePixelRatio()).toPoint();
}

QRect to_pixels(const QRect& rect, const QScreen* screen) {
    const QPointF from = to_pixels(QPointF(rect.topLeft()), screen);
    // The far corner is the top left plus the size, because QRect's own bottomRight lies one short
    // of it.
    const QPointF to = to_pixels(QPointF(rect.topLeft()) + QPointF(rect.width(), rect.height()), screen);
    const auto whole = [](qreal pixels) { return static_cast<int>(std::lround(pixels)); };
    // The edges are rounded and the size is taken from them, so neighbours still meet. At 1.5 from
    // a corner at zero, x 1 with width 1 spans 1.5 to 3 and becomes 2 with width 1; x 2 with width
    // 1 spans 3 to 4.5 and becomes 3 with width 2.
    return {QPoint(whole(from.x()), whole(from.y())),
            QSize(whole(to.x()) - whole(from.x()), whole(to.y()) - whole(from.y()))};
}

// Stops just below the application object, so the result is the window an object belongs to. An
// object without a parent is its own top level.
QAccessibleInterface* top_level_of(QAccessibleInterface* accessible) {
    QAccessibleInterface* top = accessible;
    while (top->parent() != nullptr && top->parent()->role() != QAccessible::Application) top = top->parent();
    return top;
}

// A rectangle Qt keeps, in the screen's pixels, or from the window's corner.
QRect placed(QAccessibleInterface* accessible, const QRect& rect, uint coordinates) {
    const QScreen* screen = screen_of(*accessible);
    QRect pixels = to_pixels(rect, screen);
    // The window's corner is taken off after both rectangles are in pixels; subtracting in Qt's
    // units would leave a difference that still needed scaling.
    if (coordinates == window_coordinates)
        pixels.translate(-to_pixels(top_level_of(accessible)->rect(), screen).topLeft());
    return pixels;
}

// A point a reader gives, in the units Qt keeps and from the screen's corner.
QPoint point_given(QAccessibleInterface* accessible, int x, int y, uint coordinates) {
    const QScreen* screen = screen_of(*accessible);
    QPoint pixel(x, y);
    // Undoes the steps of placed in reverse: the window's corner is added while the point is still
    // in pixels, and only then is the sum scaled down.
    if (coordinates == window_coordinates) pixel += to_pixels(top_level_of(accessible)->rect(), screen).topLeft();
    return to_units(pixel, screen);
}

QAccessibleInterface* interface_at(const QString& path) {
    // Skips the prefix and its slash, so a path ending in "/accessible/42" leaves "42". The bare
    // prefix leaves nothing, which is no number, and the null result sends the message on to Qt's
    // bridge.
    const QString id = path.mid(bridge_path.size() + 1);
    if (id == QStringLiteral("root")) return QAccessible::queryAccessibleInterface(qApp);
    bool number = false;
    const QAccessible::Id unique = id.toUInt(&number);
    return number ? QAccessible::accessibleInterface(unique) : nullptr;
}

// The way back from interface_at. A missing object gets the null path, so a reply can still carry
// a valid reference when nothing was found.
QDBusObjectPath path_of(QAccessibleInterface* accessible) {
    if (accessible == nullptr) return QDBusObjectPath(QStringLiteral("/org/a11y/atspi/null"));
    if (accessible->role() == QAccessible::Application) return QDBusObjectPath(bridge_path + QStringLiteral("/root"));
    return QDBusObjectPath(bridge_path + QLatin1Char('/') + QString::number(QAccessible::uniqueId(accessible)));
}

// The Text calls reply with four separate integers, while GetExtents and GetImageExtents reply
// with one structure, which is how Qt marshals a QRect.
QVariantList four(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// Receives every message under bridge_path, replies to those answer_of can answer and hands the
// rest to Qt's object unchanged.
class ScreenPixels final : public QDBusVirtualObject {
public:
    // Qt's object is also the parent, so this one is deleted with it and the pointer kept here
    // does not outlive its target.
    explicit ScreenPixels(QDBusVirtualObject* qt_bridge) : QDBusVirtualObject(qt_bridge), qt_bridge_(qt_bridge) {}

    QString introspect(const QString& path) const override { return qt_bridge_->introspect(path); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QAccessibleInterface* accessible = interface_at(message.path());
        if (accessible != nullptr && accessible->isValid()) {
            const std::optional<QVariantList> answer = answer_of(accessible, message, connection);
            if (answer) return connection.send(message.createReply(*answer));
        }
        return qt_bridge_->handleMessage(message, connection);
    }

private:
    // An empty result means the call is not answered here and goes to Qt's bridge. That covers
    // other interfaces and members, a wrong number of arguments, and objects without the text or
    // image interface asked for.
    static std::optional<QVariantList> answer_of(QAccessibleInterface* accessible, const QDBusMessage& message,
                                                 const QDBusConnection& connection) {
        const QString kind = message.interface();
        const QString call = message.member();
        const QVariantList given = message.arguments();
        const auto at = [&](int index) { return index < given.size() ? given[index].toInt() : 0; };
        const auto coordinates_at = [&](int index) { return index < given.size() ? given[index].toUInt() : 0U; };
        if (kind == QStringLiteral("org.a11y.atspi.Component")) {
            if (call == QStringLiteral("GetExtents") && given.size() == 1)
                return QVariantList{QVariant::fromValue(placed(accessible, accessible->rect(), coordinates_at(0)))};
            if (call == QStringLiteral("GetPosition") && given.size() == 1) {
                const QRect rect = placed(accessible, accessible->rect(), coordinates_at(0));
                return QVariantList{rect.x(), rect.y()};
            }
            if (call == QStringLiteral("GetSize") && given.isEmpty()) {
                // Any value but window_coordinates would do, as the coordinate type moves a
                // rectangle without changing its size.
                const QRect rect = placed(accessible, accessible->rect(), 0);
                return QVariantList{rect.width(), rect.height()};
            }
            if (call == QStringLiteral("Contains") && given.size() == 3)
                return QVariantList{
                    // The reader's point is brought into Qt's units, because rect() is in those.
                    accessible->rect().contains(point_given(accessible, at(0), at(1), coordinates_at(2)))};
            if (call == QStringLiteral("GetAccessibleAtPoint") && given.size() == 3) {
                const QPoint point = point_given(accessible, at(0), at(1), coordinates_at(2));
                QAccessibleInterface* found = nullptr;
                // Asks each child found for its own child at the point, until there is none, so
                // the reader gets the innermost object. If the first question finds nothing, found
                // stays null and the null path is sent.
                for (QAccessibleInterface* child = accessible->childAt(point.x(), point.y()); child != nullptr;
                     child = child->childAt(point.x(), point.y()))
                    found = child;
                QDBusArgument reference;
                reference.beginStructure();
                // A reference is a structure of the program's unique bus name and the object's
                // path.
                reference << connection.baseService() << path_of(found);
                reference.endStructure();
                return QVariantList{QVariant::fromValue(reference)};
            }
            return std::nullopt;
        }
        if (kind == QStringLiteral("org.a11y.atspi.Text")) {
            QAccessibleTextInterface* text = accessible->textInterface();
            if (text == nullptr) return std::nullopt;
            if (call == QStringLiteral("GetCharacterExtents") && given.size() == 2)
                return four(placed(accessible, text->characterRect(at(0)), coordinates_at(1)));
            if (call == QStringLiteral("GetRangeExtents") && given.size() == 3) {
                QRect range;
                // The end is exclusive and both ends are held to the text: -1 to 3 in ten
                // characters joins offsets 0, 1 and 2. The rectangle starts out null, which adds
                // nothing to the union.
                for (int offset = std::max(at(0), 0); offset < std::min(at(1), text->characterCount()); ++offset)
                    range |= text->characterRect(offset);
                return four(placed(accessible, range, coordinates_at(2)));
            }
            if (call == QStringLiteral("GetOffsetAtPoint") && given.size() == 3)
                return QVariantList{text->offsetAtPoint(point_given(accessible, at(0), at(1), coordinates_at(2)))};
            return std::nullopt;
        }
        if (kind == QStringLiteral("org.a11y.atspi.Image")) {
            QAccessibleImageInterface* image = accessible->imageInterface();
            if (image == nullptr) return std::nullopt;
            const QRect shown(image->imagePosition(), image->imageSize());
            if (call == QStringLiteral("GetImageExtents") && given.size() == 1)
                return QVariantList{QVariant::fromValue(placed(accessible, shown, coordinates_at(0)))};
            if (call == QStringLiteral("GetImagePosition") && given.size() == 1) {
                const QRect rect = placed(accessible, shown, coordinates_at(0));
                return QVariantList{rect.x(), rect.y()};
            }
            if (call == QStringLiteral("GetImageSize") && given.isEmpty()) {
                const QRect rect = placed(accessible, shown, 0);
                return QVariantList{rect.width(), rect.height()};
            }
        }
        return std::nullopt;
    }

    QDBusVirtualObject* qt_bridge_;
};

// Qt's bridge registers itself on its connection as a reader is first heard
// of, once the observers have been told; the layer then takes its place.
void stand_in_front_of_bridge() {
    // Names a connection that already exists and does not open one; until Qt's bridge has made it,
    // it counts as not connected.
    QDBusConnection bridge(QStringLiteral("a11y"));
    if (!bridge.isConnected()) return;
    auto* qt_bridge = qobject_cast<QDBusVirtualObject*>(bridge.objectRegisteredAt(bridge_path));
    // Finding a ScreenPixels here means the place is already taken, so repeated activations do not
    // stack one on another.
    if (qt_bridge == nullptr || dynamic_cast<ScreenPixels*>(qt_bridge) != nullptr) return;
    // The path has to be free before another object can be registered on it. If the new
    // registration fails, Qt's object is put back so that readers still get answers.
    bridge.unregisterObject(bridge_path);
    if (!bridge.registerVirtualObject(bridge_path, new ScreenPixels(qt_bridge), QDBusConnection::SubPath))
        bridge.registerVirtualObject(bridge_path, qt_bridge, QDBusConnection::SubPath);
}

class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (active) QTimer::singleShot(0, qApp, stand_in_front_of_bridge);
    }
};

}  // namespace

// The observer is static because Qt keeps only a pointer to it. If accessibility is already
// active, no activation need follow, so the swap is queued here as well.
void install_screen_extents() {
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    if (QAccessible::isActive()) QTimer::singleShot(0, qApp, stand_in_front_of_bridge);
}

}  // namespace vuro::xaml::qt
