// Containers and covers: plain canvases whose background is drawn by their
// "vuro_bg" child, with the card look, rounded corners, and the Escape key
// and keyboard hold of covers, and sheets read as dialogs.

#include <map>
#include <memory>

#include <QColor>

#include "accessibility.hpp"
#include "animations.hpp"
#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "common/theme_state.hpp"
#include "elements.hpp"
#include "key_filter.hpp"
#include "testing.hpp"
#include "theme.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::xaml::qt {

namespace {

constexpr const char* card_resource = "CardBackgroundFillColorDefaultBrush";
// Alpha 20 over grey 128: the card fill whenever a theme is in force.
constexpr QRgb card_fallback = qRgba(0x80, 0x80, 0x80, 0x14);

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores: 0x80FF0000 stays
// a half-transparent red.
QColor color_of(std::uint32_t argb) { return QColor::fromRgba(argb); }

// Null also when the handle's widget is of another class; the setters below then do nothing.
CanvasWidget* canvas_of(VuroXamlHandle handle) { return dynamic_cast<CanvasWidget*>(widget_of(handle)); }

// Corner registry: the clip geometry given to each handle last.
std::map<VuroXamlHandle, std::shared_ptr<CornerClip>>& corner_clips() {
    static std::map<VuroXamlHandle, std::shared_ptr<CornerClip>> clips;
    return clips;
}

// Uses the theme's resource only when no theme is in force and the lookup finds a colour; the
// background is given the resource's name, not the colour found. Otherwise the translucent grey
// serves light and dark alike: over white it gives about 245, over black about 10.
void apply_card_fill(BackgroundRect* background) {
    if (!theme_state().theme_in_force() && theme_resource_color(card_resource, false)) {
        background->set_theme_fill(card_resource);
        return;
    }
    background->set_solid(QColor::fromRgba(card_fallback));
}

}  // namespace

std::size_t corner_clip_count() { return corner_clips().size(); }

void install_container_registries(ElementRegistries& registries) {
    // Erasing a handle that never had corners does nothing, so this can run for any handle.
    registries.install(ElementRegistry::Corners, [](VuroXamlHandle handle) { corner_clips().erase(handle); });
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_container_new(void) {
    return entry<VuroXamlHandle>("vuro_xaml_container_new", nullptr, [] { return new_handle(new CanvasWidget()); });
}

void vuro_xaml_container_set_background(VuroXamlHandle handle, uint32_t argb) {
    entry_void("vuro_xaml_container_set_background", [&] {
        if (CanvasWidget* canvas = canvas_of(handle)) canvas->ensure_background()->set_solid(color_of(argb));
    });
}

void vuro_xaml_container_animate_background(VuroXamlHandle handle, uint32_t argb, int32_t duration_ms, int32_t easing) {
    entry_void("vuro_xaml_container_animate_background", [&] {
        CanvasWidget* canvas = canvas_of(handle);
        if (canvas == nullptr) return;
        BackgroundRect* background = canvas->ensure_background();
        // Shared ownership matters here: the animation's closure holds this brush too, so it stays
        // valid even if the background gets another brush or is destroyed.
        std::shared_ptr<SolidBrush> brush = background->solid_brush();
        // Without a solid brush there is no colour to start from, so the new one is set at once,
        // as it is for a duration of zero or less.
        if (duration_ms <= 0 || !brush) {
            background->set_solid(color_of(argb));
            return;
        }
        // The animation drives the brush it started on; a brush replaced
        // meanwhile keeps changing unseen.
        QPointer<BackgroundRect> target(background);
        // The start is the brush's colour at this moment, which may be partway between two colours
        // if an earlier animation has been changing it.
        animate_property(handle, "BgColor", background, brush->color, color_of(argb), duration_ms, easing,
                         [brush, target](const QVariant& value) {
                             // The colour changes inside the shared brush, which repaints nothing
                             // by itself, hence the update() after it. The pointer is null once
                             // the background is destroyed, and the step then only touches the
                             // brush.
                             brush->color = value.value<QColor>();
                             if (target) target->update();
                         });
    });
}

void vuro_xaml_container_set_card(VuroXamlHandle handle, double corner_radius) {
    entry_void("vuro_xaml_container_set_card", [&] {
        CanvasWidget* canvas = canvas_of(handle);
        if (canvas == nullptr) return;
        BackgroundRect* background = canvas->ensure_background();
        // Only the background's fill and radius change for a card; no clip is made or registered,
        // unlike in vuro_xaml_container_set_corner.
        apply_card_fill(background);
        background->set_radius(corner_radius);
    });
}

void vuro_xaml_container_set_corner(VuroXamlHandle handle, double corner_radius) {
    entry_void("vuro_xaml_container_set_corner", [&] {
        CanvasWidget* canvas = canvas_of(handle);
        if (canvas == nullptr) return;
        canvas->ensure_background()->set_radius(corner_radius);
        // The radius is needed twice: by the background for its own shape, and in the clip. Each
        // call makes a fresh clip with its second member empty, and the registry's entry for the
        // handle is replaced.
        auto clip = std::make_shared<CornerClip>(CornerClip{corner_radius, {}});
        // The canvas and the registry are given the same object, not two copies.
        canvas->set_corner_clip(clip);
        corner_clips()[handle] = clip;
    });
}

void vuro_xaml_cover_escape(VuroXamlHandle handle, VuroCtx ctx, VuroXamlCtxCallback callback) {
    // Goes through widget_of, not canvas_of, so the widget need not be a canvas.
    entry_void("vuro_xaml_cover_escape", [&] { add_cover_escape(widget_of(handle), ctx, callback); });
}

void vuro_xaml_cover_hold_keyboard(VuroXamlHandle handle) {
    entry_void("vuro_xaml_cover_hold_keyboard", [&] { hold_cover_keyboard(widget_of(handle)); });
}

void vuro_xaml_cover_read_as_dialog(VuroXamlHandle handle) {
    entry_void("vuro_xaml_cover_read_as_dialog", [&] {
        if (QWidget* widget = widget_of(handle)) set_accessible_dialog(widget);
    });
}

}  // extern "C"
