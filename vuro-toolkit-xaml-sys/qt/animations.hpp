// Opacity and transform of elements, and the registry of running
// animations. Qt widgets have neither, so one graphics effect per element
// draws it with its opacity and a composite transform (scale, rotation,
// translation) about its centre; the effect stays disabled while both are
// neutral.
//
// The registry maps (handle, property name) to the animation last started
// for it. Starting or directly setting a property first stops that entry;
// a finished animation drops its own entry. Property names: "Opacity",
// "TranslateX", "TranslateY", "ScaleX", "ScaleY", "Rotation", "BgColor".
#pragma once

#include <functional>
#include <map>
#include <utility>

#include <QGraphicsEffect>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "vuro/xaml/types.h"

class QVariantAnimation;

namespace vuro::xaml::qt {

struct ElementTransform {
    double translate_x = 0;
    double translate_y = 0;
    double scale_x = 1;
    double scale_y = 1;
    double rotation = 0;  // degrees
};

class ElementEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    double opacity() const { return opacity_; }
    const ElementTransform& transform() const { return transform_; }
    void set_opacity(double opacity);
    // Sets one of "TranslateX", "TranslateY", "ScaleX", "ScaleY", "Rotation".
    void set_transform_property(const QString& name, double value);
    double transform_property(const QString& name) const;

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    QTransform matrix(const QRectF& bounds) const;
    void refresh();

    double opacity_ = 1;
    ElementTransform transform_;
};

// The element's effect, made on first use.
ElementEffect* element_effect(QWidget* widget);

class AnimationRegistry {
public:
    using Key = std::pair<VuroXamlHandle, QString>;

    // Stops and drops the entry under the key.
    void stop(const Key& key);
    // Stores the animation under the key (it must already be stopped) and starts it.
    void start(const Key& key, QVariantAnimation* animation);
    QVariantAnimation* find(const Key& key) const;
    std::size_t size() const { return running_.size(); }
    // Forgets the entries of a released handle without stopping them, so a
    // later handle at the same address never stops a stranger's animation.
    void forget_handle(VuroXamlHandle handle);
    void clear();

private:
    std::map<Key, QPointer<QVariantAnimation>> running_;
};

AnimationRegistry& animations();

// Animates one property from its current value to `target` over `duration_ms`
// with the easing code, or sets it at once for a duration of 0 or less.
// `owner` parents the animation (it dies with it); `apply` writes a value.
void animate_property(VuroXamlHandle handle, const QString& name, QObject* owner, QVariant from, QVariant target,
                      int duration_ms, int easing, std::function<void(const QVariant&)> apply);

}  // namespace vuro::xaml::qt
