// The element entry points in the recording layer.

#include <algorithm>

#include "common/theme_state.hpp"
#include "fake_state.hpp"
#include "vuro/base/panic.hpp"
#include "vuro/xaml/elements.h"

namespace vuro::xaml::fake {

namespace {

// ensure_background recognises a background it made earlier by this name together with the
// "background" kind, so both must match before an existing child is reused.
constexpr const char* background_name = "vuro_bg";
constexpr const char* card_resource = "theme:CardBackgroundFillColorDefaultBrush";
// Used in place of the theme brush while a theme is in force. Read as ARGB, it is mid grey (0x80
// in each colour channel) at alpha 0x14, which is 20 of 255 or about 8% opaque.
constexpr std::uint32_t card_fallback = 0x14808080;

// Gives null when the element is not a panel, which the background entry points take as a reason
// to do nothing. The handle itself is still resolved first.
Element* container_of(VuroXamlHandle handle) {
    Element& element = element_of(handle);
    return is_panel(element) ? &element : nullptr;
}

// Child 0 when it is the background named "vuro_bg", else a new one in front of all children.
Element& ensure_background(Element& container) {
    // Only the front child is examined, so a background is found again only while it stays at
    // index 0.
    if (!container.children.empty()) {
        Element& first = element_at(container.children.front());
        if (first.kind == "background" && first.name == background_name) return first;
    }
    // The container reference is used again after this call, so element references have to stay
    // valid while new elements are added.
    const int id = new_element("background");
    Element& background = element_at(id);
    background.name = background_name;
    background.parent = container.id;
    // The frame is relative to the container, hence the 0, 0 origin. vuro_xaml_set_frame repeats
    // this sizing whenever the container is resized.
    background.frame = Frame{0, 0, container.frame.width, container.frame.height};
    container.children.insert(container.children.begin(), id);
    return background;
}

// Replaces any card resource name held in fill, but leaves the corner radius as it was.
void set_solid(Element& background, std::uint32_t argb) {
    background.fill = "solid";
    background.fill_argb = argb;
}

// Logs an animation without running it; callers store the end value themselves. Numeric properties
// pass 0 for argb, and "BgColor" passes 0 for target and carries its value in argb.
void animate(VuroXamlHandle handle, std::string property, double target, std::uint32_t argb, std::int32_t duration,
             std::int32_t easing) {
    state().animations.push_back(Animation{element_of(handle).id, std::move(property), target, argb, duration, easing});
}

// Disposes of an element only when it is alive, no handle refers to it and it has no parent (id
// 0). A child whose last handle is gone therefore lives on for as long as its parent holds it.
void release_if_unheld(int id) {
    const Element& element = element_at(id);
    if (element.alive && element.handles == 0 && element.parent == 0) dispose(id);
}

}  // namespace

Element& container_background(Element& container) { return ensure_background(container); }

// Runs the callbacks stored by vuro_xaml_on_control_loaded in the order they were registered. They
// are not removed afterwards, so raising the event twice runs each of them twice.
void raise_loaded(VuroXamlHandle handle) {
    const Element& element = element_of(handle);
    if (!element.control) return;
    auto it = state().loaded.find(element.id);
    if (it == state().loaded.end()) return;
    // Iterates over a copy, because a callback may register another one for the same element and
    // so reallocate the stored list. One added that way first runs at the next raise.
    const auto watches = it->second;
    for (const auto& watch : watches) run_callback("loaded callback", [&] { watch.callback(watch.ctx); });
}

// Walks from the focused element up through its parents until id 0, and stops at the first one
// with escape callbacks. If element 7 sits in 5 and 5 sits in 3, with callbacks on 5 and 3, only
// those on 5 run. The result tells whether any element on the way had callbacks.
bool press_escape(VuroXamlHandle focused) {
    for (int id = element_of(focused).id; id != 0; id = element_at(id).parent) {
        auto it = state().escapes.find(id);
        if (it == state().escapes.end()) continue;
        // Copied for the same reason as in raise_loaded: a callback may change the escape
        // registrations while the loop runs.
        const auto watches = it->second;
        for (const auto& watch : watches) run_callback("cover escape callback", [&] { watch.callback(watch.ctx); });
        return true;
    }
    return false;
}

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

// Gives up one handle, not necessarily the element: the element goes only if this was its last
// handle and it has no parent. A null handle is recorded and otherwise ignored.
void vuro_xaml_destroy(VuroXamlHandle handle) {
    record("vuro_xaml_destroy", "{}", ref(handle));
    entry_void("vuro_xaml_destroy", [&] {
        if (handle == nullptr) return;
        state().registries.erase_all(handle);
        // The id is copied out first, since the handle can no longer be read after the delete
        // below.
        const int id = handle->element;
        state().handle_records.erase(handle);
        delete handle;
        Element& element = element_at(id);
        --element.handles;
        release_if_unheld(id);
    });
}

void vuro_xaml_on_control_loaded(VuroXamlHandle handle, VuroCtx ctx, VuroXamlCtxCallback callback) {
    record("vuro_xaml_on_control_loaded", "{}, {}", ref(handle), ctx);
    entry_void("vuro_xaml_on_control_loaded", [&] {
        // Null arguments return before the injected failure is considered, unlike in most entry
        // points here, where that check comes first.
        if (handle == nullptr || callback == nullptr) return;
        fail_if_injected("vuro_xaml_on_control_loaded");
        const Element& element = element_of(handle);
        if (element.control) state().loaded[element.id].push_back({ctx, callback});
    });
}

void vuro_xaml_set_visible(VuroXamlHandle handle, int32_t visible) {
    record("vuro_xaml_set_visible", "{}, {}", ref(handle), visible);
    entry_void("vuro_xaml_set_visible", [&] {
        fail_if_injected("vuro_xaml_set_visible");
        element_of(handle).visible = visible != 0;
    });
}

void vuro_xaml_animate_opacity(VuroXamlHandle handle, double opacity, int32_t duration_ms, int32_t easing) {
    record("vuro_xaml_animate_opacity", "{}, {}, {}, {}", ref(handle), opacity, duration_ms, easing);
    entry_void("vuro_xaml_animate_opacity", [&] {
        fail_if_injected("vuro_xaml_animate_opacity");
        // The new opacity is stored at once whatever the duration. A duration of zero or less just
        // leaves no animation in the log.
        if (duration_ms > 0) animate(handle, "Opacity", opacity, 0, duration_ms, easing);
        element_of(handle).opacity = opacity;
    });
}

void vuro_xaml_animate_transform(VuroXamlHandle handle, double translate_x, double translate_y, double scale_x,
                                 double scale_y, double rotation, int32_t duration_ms, int32_t easing) {
    record("vuro_xaml_animate_transform", "{}, {}, {}, {}, {}, {}, {}, {}", ref(handle), translate_x, translate_y,
           scale_x, scale_y, rotation, duration_ms, easing);
    entry_void("vuro_xaml_animate_transform", [&] {
        fail_if_injected("vuro_xaml_animate_transform");
        const std::pair<const char*, double> values[] = {{"TranslateX", translate_x},
                                                         {"TranslateY", translate_y},
                                                         {"ScaleX", scale_x},
                                                         {"ScaleY", scale_y},
                                                         {"Rotation", rotation}};
        // A timed call logs five animations in the order of the array, including those for values
        // that did not change.
        if (duration_ms > 0) {
            for (const auto& [name, value] : values) animate(handle, name, value, 0, duration_ms, easing);
        }
        element_of(handle).transform = Transform{translate_x, translate_y, scale_x, scale_y, rotation};
    });
}

// Returns the baseline stored for the element, or -1 when there is none. The available height is
// recorded but does not affect the result.
double vuro_xaml_baseline(VuroXamlHandle handle, double available_height) {
    record("vuro_xaml_baseline", "{}, {}", ref(handle), available_height);
    return entry("vuro_xaml_baseline", -1.0, [&] {
        fail_if_injected("vuro_xaml_baseline");
        auto it = state().baselines.find(element_of(handle).id);
        return it == state().baselines.end() ? -1.0 : it->second;
    });
}

void vuro_xaml_set_frame(VuroXamlHandle handle, int32_t x, int32_t y, int32_t width, int32_t height) {
    record("vuro_xaml_set_frame", "{}, {}, {}, {}, {}", ref(handle), x, y, width, height);
    entry_void("vuro_xaml_set_frame", [&] {
        fail_if_injected("vuro_xaml_set_frame");
        Element& element = element_of(handle);
        // Negative sizes are clamped, so a width of -5 is stored as 0, while x and y may stay
        // negative.
        element.frame = Frame{x, y, std::max(width, 0), std::max(height, 0)};
        // A container's background follows its size.
        if (!is_panel(element) || element.children.empty()) return;
        Element& first = element_at(element.children.front());
        if (first.kind == "background") first.frame = Frame{0, 0, element.frame.width, element.frame.height};
    });
}

void vuro_xaml_add_child(VuroXamlHandle parent, VuroXamlHandle child) {
    record("vuro_xaml_add_child", "{}, {}", ref(parent), ref(child));
    entry_void("vuro_xaml_add_child", [&] {
        fail_if_injected("vuro_xaml_add_child");
        const Element& panel = element_of(parent);
        const int id = element_of(child).id;
        if (is_panel(panel)) append_child(panel.id, id);
    });
}

void vuro_xaml_insert_child(VuroXamlHandle parent, VuroXamlHandle child, int32_t index) {
    record("vuro_xaml_insert_child", "{}, {}, {}", ref(parent), ref(child), index);
    entry_void("vuro_xaml_insert_child", [&] {
        fail_if_injected("vuro_xaml_insert_child");
        const Element& panel = element_of(parent);
        const int id = element_of(child).id;
        // The clamp must come before the cast: -1 converted straight to size_t would become a huge
        // index instead of the front.
        if (is_panel(panel)) insert_child(panel.id, id, static_cast<std::size_t>(std::max(index, 0)));
    });
}

void vuro_xaml_remove_child(VuroXamlHandle parent, VuroXamlHandle child) {
    record("vuro_xaml_remove_child", "{}, {}", ref(parent), ref(child));
    entry_void("vuro_xaml_remove_child", [&] {
        fail_if_injected("vuro_xaml_remove_child");
        const Element& panel = element_of(parent);
        Element& element = element_of(child);
        // A child that belongs to another parent is left where it is.
        if (!is_panel(panel) || element.parent != panel.id) return;
        detach(element.id);
        // Has to follow the detach, because release_if_unheld keeps any element that still has a
        // parent.
        release_if_unheld(element.id);
    });
}

void vuro_xaml_reparent(VuroXamlHandle child, VuroXamlHandle new_parent) {
    record("vuro_xaml_reparent", "{}, {}", ref(child), ref(new_parent));
    entry_void("vuro_xaml_reparent", [&] {
        fail_if_injected("vuro_xaml_reparent");
        Element& element = element_of(child);
        const Element& panel = element_of(new_parent);
        // Detaches without release_if_unheld, as the element is only moving and must survive the
        // moment between parents.
        if (element.parent != 0 && is_panel(element_at(element.parent))) detach(element.id);
        if (is_panel(panel)) append_child(panel.id, element.id);
    });
}

VuroXamlHandle vuro_xaml_container_new(void) {
    record("vuro_xaml_container_new", "");
    return entry<VuroXamlHandle>("vuro_xaml_container_new", nullptr, [] {
        fail_if_injected("vuro_xaml_container_new");
        VuroXamlHandle handle = new_handle(new_element("canvas"));
        // Adds the new handle to the log line written by record above, so no other call may be
        // recorded in between.
        state().calls.back() += fmt::format(" -> {}", ref(handle));
        return handle;
    });
}

void vuro_xaml_container_set_background(VuroXamlHandle handle, uint32_t argb) {
    record("vuro_xaml_container_set_background", "{}, 0x{:08X}", ref(handle), argb);
    entry_void("vuro_xaml_container_set_background", [&] {
        fail_if_injected("vuro_xaml_container_set_background");
        if (Element* container = container_of(handle)) set_solid(ensure_background(*container), argb);
    });
}

void vuro_xaml_container_animate_background(VuroXamlHandle handle, uint32_t argb, int32_t duration_ms, int32_t easing) {
    record("vuro_xaml_container_animate_background", "{}, 0x{:08X}, {}, {}", ref(handle), argb, duration_ms, easing);
    entry_void("vuro_xaml_container_animate_background", [&] {
        fail_if_injected("vuro_xaml_container_animate_background");
        Element* container = container_of(handle);
        if (container == nullptr) return;
        Element& background = ensure_background(*container);
        // A colour animation is logged only when a solid fill is already there; from a card
        // resource the colour changes at once. The test must precede set_solid, which would make
        // it true every time.
        if (duration_ms > 0 && background.fill == "solid") animate(handle, "BgColor", 0, argb, duration_ms, easing);
        set_solid(background, argb);
    });
}

void vuro_xaml_container_set_card(VuroXamlHandle handle, double corner_radius) {
    record("vuro_xaml_container_set_card", "{}, {}", ref(handle), corner_radius);
    entry_void("vuro_xaml_container_set_card", [&] {
        fail_if_injected("vuro_xaml_container_set_card");
        Element* container = container_of(handle);
        if (container == nullptr) return;
        Element& background = ensure_background(*container);
        // The choice is made at the time of the call and stored in the fill, so a background set
        // earlier keeps its fill until it is set again.
        if (theme_state().theme_in_force()) {
            set_solid(background, card_fallback);
        } else {
            background.fill = card_resource;
        }
        background.radius = corner_radius;
    });
}

void vuro_xaml_container_set_corner(VuroXamlHandle handle, double corner_radius) {
    record("vuro_xaml_container_set_corner", "{}, {}", ref(handle), corner_radius);
    entry_void("vuro_xaml_container_set_corner", [&] {
        fail_if_injected("vuro_xaml_container_set_corner");
        Element* container = container_of(handle);
        if (container == nullptr) return;
        // The radius is kept in three places: on the background, as the container's clip, and in
        // corner_clips. The last is keyed by handle, not by element id.
        ensure_background(*container).radius = corner_radius;
        container->clip_radius = corner_radius;
        state().corner_clips[handle] = corner_radius;
    });
}

void vuro_xaml_cover_escape(VuroXamlHandle handle, VuroCtx ctx, VuroXamlCtxCallback callback) {
    record("vuro_xaml_cover_escape", "{}, {}", ref(handle), ctx);
    entry_void("vuro_xaml_cover_escape", [&] {
        fail_if_injected("vuro_xaml_cover_escape");
        // Callbacks add up per element, and press_escape runs them in the order they were added
        // here.
        if (callback != nullptr) state().escapes[element_of(handle).id].push_back({ctx, callback});
    });
}

void vuro_xaml_cover_hold_keyboard(VuroXamlHandle handle) {
    record("vuro_xaml_cover_hold_keyboard", "{}", ref(handle));
    entry_void("vuro_xaml_cover_hold_keyboard", [&] {
        fail_if_injected("vuro_xaml_cover_hold_keyboard");
        element_of(handle).holds_keyboard = true;
    });
}

void vuro_xaml_cover_read_as_dialog(VuroXamlHandle handle) {
    record("vuro_xaml_cover_read_as_dialog", "{}", ref(handle));
    entry_void("vuro_xaml_cover_read_as_dialog", [&] {
        fail_if_injected("vuro_xaml_cover_read_as_dialog");
        element_of(handle).reads_as_dialog = true;
    });
}

}  // extern "C"
