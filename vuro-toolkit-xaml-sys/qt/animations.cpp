/*
 * Paints widgets with an opacity and a transform through a graphics effect, and animates both over
 * time. The exported calls get the widget's effect and pass each value to animate_property, which
 * stops the animation already running under the same handle and name, then either applies the
 * target at once or starts a new one from the current value. Each tick ends in a setter of the
 * effect, which recomputes its bounds and asks for a repaint. One registry serves the whole
 * process.
 */
#include "animations.hpp"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include "common/contain.hpp"
#include "common/easing.hpp"
#include "elements.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::xaml::qt {

namespace {

// QEasingCurve takes a plain function pointer that receives only the progress, so each easing
// needs a function of its own.
qreal ease_quadratic_in(qreal t) { return ease(Easing::QuadraticIn, t); }
qreal ease_quadratic_out(qreal t) { return ease(Easing::QuadraticOut, t); }
qreal ease_quadratic_in_out(qreal t) { return ease(Easing::QuadraticInOut, t); }
qreal ease_back_out(qreal t) { return ease(Easing::BackOut, t); }

QEasingCurve curve_of(int easing) {
    QEasingCurve curve(QEasingCurve::Linear);
    switch (easing_from_code(easing)) {
        case Easing::QuadraticIn: curve.setCustomType(&ease_quadratic_in); break;
        case Easing::QuadraticOut: curve.setCustomType(&ease_quadratic_out); break;
        case Easing::QuadraticInOut: curve.setCustomType(&ease_quadratic_in_out); break;
        case Easing::BackOut: curve.setCustomType(&ease_back_out); break;
        case Easing::Linear: break;
    }
    return curve;
}

// Paired by index with the values in vuro_xaml_animate_transform, and spelled as ElementEffect's
// setter and getter compare them.
const QString transform_names[] = {"TranslateX", "TranslateY", "ScaleX", "ScaleY", "Rotation"};

}  // namespace

void ElementEffect::set_opacity(double opacity) {
    opacity_ = opacity;
    refresh();
}

void ElementEffect::set_transform_property(const QString& name, double value) {
    if (name == "TranslateX")
        transform_.translate_x = value;
    else if (name == "TranslateY")
        transform_.translate_y = value;
    else if (name == "ScaleX")
        transform_.scale_x = value;
    else if (name == "ScaleY")
        transform_.scale_y = value;
    else if (name == "Rotation")
        transform_.rotation = value;
    refresh();
}

double ElementEffect::transform_property(const QString& name) const {
    if (name == "TranslateX") return transform_.translate_x;
    if (name == "TranslateY") return transform_.translate_y;
    if (name == "ScaleX") return transform_.scale_x;
    if (name == "ScaleY") return transform_.scale_y;
    if (name == "Rotation") return transform_.rotation;
    return 0;
}

void ElementEffect::refresh() {
    // One value off its neutral is enough to keep the effect on: an opacity of 0.99 with no
    // transform still paints through the pixmap.
    const bool neutral = opacity_ == 1 && transform_.translate_x == 0 && transform_.translate_y == 0 &&
                         transform_.scale_x == 1 && transform_.scale_y == 1 && transform_.rotation == 0;
    setEnabled(!neutral);
    // The bounds depend on the transform, so Qt has to be told they changed; otherwise a moved or
    // enlarged element would be painted within its former area.
    updateBoundingRect();
    update();
}

QTransform ElementEffect::matrix(const QRectF& bounds) const {
    const QPointF centre = bounds.center();
    QTransform matrix;
    // The last call acts on a point first: the centre goes to the origin, then come scale and
    // rotation, then the way back plus the translation, which is therefore not scaled. With bounds
    // of 100 by 40 at the origin and both scales 2, the corner (0, 0) becomes (-50, -20), then
    // (-100, -40), and lands at (-50, -20).
    matrix.translate(centre.x() + transform_.translate_x, centre.y() + transform_.translate_y);
    matrix.rotate(transform_.rotation);
    matrix.scale(transform_.scale_x, transform_.scale_y);
    matrix.translate(-centre.x(), -centre.y());
    return matrix;
}

// Gives the upright rectangle that encloses the transformed one, so a rotated element gets room
// for its corners.
QRectF ElementEffect::boundingRectFor(const QRectF& rect) const { return matrix(rect).mapRect(rect); }

void ElementEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    // Multiplies rather than replaces, so an opacity the painter already carries still counts.
    painter->setOpacity(painter->opacity() * opacity_);
    // Combined with the painter's own transform, which holds the place it paints at.
    painter->setWorldTransform(matrix(bounds), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

// A widget holds a single graphics effect and owns it: an effect of another type is deleted as the
// new one is set.
ElementEffect* element_effect(QWidget* widget) {
    if (auto* effect = dynamic_cast<ElementEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new ElementEffect();
    widget->setGraphicsEffect(effect);
    effect->setEnabled(false);
    return effect;
}

void AnimationRegistry::stop(const Key& key) {
    auto it = running_.find(key);
    if (it == running_.end()) return;
    // Null when the owner was destroyed and took the animation with it; then only the entry is
    // left to erase.
    if (QVariantAnimation* animation = it->second.data()) {
        // Stopping midway does not emit finished, so the handler set in start() does not run and
        // the deletion is asked for here.
        animation->stop();
        animation->deleteLater();
    }
    running_.erase(it);
}

void AnimationRegistry::start(const Key& key, QVariantAnimation* animation) {
    running_[key] = animation;
    // A finished animation leaves the registry, so it never grows with elements that stop animating.
    QObject::connect(animation, &QAbstractAnimation::finished, animation, [this, key, animation] {
        auto it = running_.find(key);
        // The key may by now belong to a newer animation, whose entry has to stay.
        if (it != running_.end() && it->second == animation) running_.erase(it);
        animation->deleteLater();
    });
    animation->start();
}

QVariantAnimation* AnimationRegistry::find(const Key& key) const {
    auto it = running_.find(key);
    return it == running_.end() ? nullptr : it->second.data();
}

void AnimationRegistry::forget_handle(VuroXamlHandle handle) {
    // Entries are keyed by handle and name, so one handle can have several. Those animations run
    // on, and their finished handler copes with the missing entry.
    for (auto it = running_.begin(); it != running_.end();) {
        it = it->first.first == handle ? running_.erase(it) : std::next(it);
    }
}

void AnimationRegistry::clear() {
    for (auto& [key, animation] : running_) {
        if (animation) animation->stop();
    }
    running_.clear();
}

AnimationRegistry& animations() {
    static AnimationRegistry registry;
    return registry;
}

void animate_property(VuroXamlHandle handle, const QString& name, QObject* owner, QVariant from, QVariant target,
                      int duration_ms, int easing, std::function<void(const QVariant&)> apply) {
    const AnimationRegistry::Key key{handle, name};
    // Needed before a direct set too: an animation still running would overwrite the value at its
    // next tick.
    animations().stop(key);
    if (duration_ms <= 0) {
        apply(target);
        return;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(from);
    animation->setEndValue(target);
    animation->setDuration(duration_ms);
    animation->setEasingCurve(curve_of(easing));
    // With the owner as context, the connection ends when the owner does.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant& value) { apply(value); });
    animations().start(key, animation);
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_animate_opacity(VuroXamlHandle handle, double opacity, int32_t duration_ms, int32_t easing) {
    entry_void("vuro_xaml_animate_opacity", [&] {
        ElementEffect* effect = element_effect(widget_of(handle));
        QPointer<ElementEffect> target(effect);
        // Starts from the value now shown, so a fade to 1 interrupted at 0.4 by a fade to 0 goes
        // on from 0.4 without a jump.
        animate_property(handle, "Opacity", effect, effect->opacity(), opacity, duration_ms, easing,
                         [target](const QVariant& value) {
                             if (target) target->set_opacity(value.toDouble());
                         });
    });
}

void vuro_xaml_animate_transform(VuroXamlHandle handle, double translate_x, double translate_y, double scale_x,
                                 double scale_y, double rotation, int32_t duration_ms, int32_t easing) {
    entry_void("vuro_xaml_animate_transform", [&] {
        ElementEffect* effect = element_effect(widget_of(handle));
        QPointer<ElementEffect> target(effect);
        const double values[] = {translate_x, translate_y, scale_x, scale_y, rotation};
        // Each of the five properties runs as its own animation under its own key, so a later call
        // replaces them one by one, and one whose value does not change is animated as well.
        for (std::size_t i = 0; i < std::size(values); ++i) {
            const QString& name = transform_names[i];
            animate_property(handle, name, effect, effect->transform_property(name), values[i], duration_ms, easing,
                             [target, name](const QVariant& value) {
                                 if (target) target->set_transform_property(name, value.toDouble());
                             });
        }
    });
}

}  // extern "C"
