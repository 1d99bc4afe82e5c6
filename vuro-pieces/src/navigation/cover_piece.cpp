/*
 * Mounts a cover node and takes its content through presenting, dismissing and closing. Presenting
 * builds the content under a fresh child owner and then sends a show update. Dismissing just sends
 * a hide: the content stays until the node reports that the cover has closed. A shared core
 * carries the node, content owner, dismissing flag and last size between these steps and the event
 * handler.
 */
#include "vuro/pieces/navigation/cover_piece.hpp"

#include "vuro/core/ambient.hpp"
#include "vuro/core/layered_container.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/toolbar.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/pieces/basic/node_handlers.hpp"

namespace vuro::pieces::detail {
namespace {

inline constexpr std::uint8_t kCapCoverSheet = 47;

void send_cover_update(const CoverCore& core, CoverUpdate update, bool relayout) {
    if (relayout)
        tree_update_prop_layout(core.node, AnyBox(std::move(update)));
    else
        tree_update_prop(core.node, AnyBox(std::move(update)));
    tree_settle();
}

bool layered(const CoverCore& core) {
    if (!core.sheet_fallback) return false;
    const std::optional<SizeClass> size = app_ambient_size_class_untracked(core.window_root);
    // An unknown size class counts as not compact, so the cover is layered then too.
    return !size || size->width != WidthClass::Compact;
}

}  // namespace

SharedCoverCore cover_core_make(NodeId parent, bool sheet, bool half_height, bool large, std::uint8_t animation) {
    auto core = std::make_shared<CoverCore>();
    core->sheet_fallback = sheet && !half_height && tree_capability_level(kCapCoverSheet) == 2;
    core->large = large;
    core->window_root = app_current_root();
    // The layout holds the same cell, so a size stored by the resize handler reaches the next
    // layout pass.
    core->size = std::make_shared<RefCell<std::optional<Size>>>();
    CoverProps props;
    props.sheet = sheet;
    props.half_height = half_height;
    props.large = large;
    props.animation = animation;
    core->node = app_mount_piece_node(parent, "vuro.cover", AnyBox(props), std::make_shared<CoverLayout>(core->size),
                                      LayoutParams{}, 1);
    // Kept because content is presented later, when another owner may be current.
    core->owner = reactive_current_owner();
    core->base_depth = nav_group_lookup().depth;
    return core;
}

void cover_content_clear(CoverCore& core) {
    // The owner leaves its cell first, so a nested call finds none and cannot dispose it twice.
    // The nodes are removed before their owner is disposed.
    const std::optional<OwnerKey> owner = std::exchange(*core.content_owner.borrow_mut(), std::nullopt);
    while (const std::optional<NodeId> child = tree_first_child(core.node)) tree_remove_node(*child);
    if (owner) reactive_owner_dispose(*owner);
}

void cover_present(CoverCore& core, OnceFn<BoxedPiece()> content, std::optional<Color> background,
                   OnceFn<std::optional<Rect>()> anchor) {
    // Drops content left from an earlier presentation, even one still being dismissed. With the
    // dismissing flag reset below, a late CoverClosed for the old content is ignored and cannot
    // clear the new one.
    cover_content_clear(core);
    *core.dismissing.borrow_mut() = false;
    *core.stamp->borrow_mut() = nav_presentation_next();
    const OwnerKey content_owner = reactive_owner_new_child(core.owner);
    // Must precede the build, so that navigation groups inside the content find themselves one
    // level deeper: a base depth of 0 gives 1.
    nav_group_provide(content_owner, NavGroupContext{core.stamp, core.base_depth + 1});
    // Decided once, so the way the content is mounted and the update sent afterwards agree even if
    // the size class changes during the build.
    const bool in_layer = layered(core);
    with_owner(content_owner, [&] {
        tree_build_under_parent(core.node, [&]() -> MountCallback {
            BoxedPiece piece = content();
            if (in_layer)
                return [piece = std::move(piece), large = core.large](NodeId parent) mutable {
                    app_mount_layered_container(
                        parent,
                        [piece = std::move(piece)](NodeId panel) mutable { render_piece(std::move(piece), panel); },
                        large);
                };
            return [piece = std::move(piece)](NodeId parent) mutable { render_piece(std::move(piece), parent); };
        });
    });
    *core.content_owner.borrow_mut() = content_owner;
    // A layered cover sends a fully transparent color and an empty rect; the given background and
    // anchor are not used.
    if (in_layer)
        send_cover_update(core, {CoverUpdate::ShowColor{Color{0, 0, 0, 0}, Rect{0, 0, 0, 0}}}, true);
    else if (background)
        send_cover_update(core, {CoverUpdate::ShowColor{*background, anchor()}}, true);
    else
        send_cover_update(core, {CoverUpdate::ShowPage{anchor()}}, true);
}

void cover_dismiss(CoverCore& core) {
    // Sends nothing without content or while a hide is already under way, so repeated calls
    // produce one Hide.
    if (!core.content_owner.borrow()->has_value() || *core.dismissing.borrow()) return;
    *core.dismissing.borrow_mut() = true;
    send_cover_update(core, {CoverUpdate::Hide{}}, false);
}

void cover_shield_effect(const SharedCoverCore& core) {
    // Empty at first, so the first run differs from either shield state and goes through.
    auto last = std::make_shared<RefCell<std::optional<bool>>>();
    reactive_effect_new(
        [core, last] {
            // This read is tracked and reruns the effect; the update below is untracked so that
            // sending it adds no further dependencies.
            const bool shield = app_shield_active();
            if (*last->borrow() == shield) return;
            untrack([&] {
                if (core->content_owner.borrow()->has_value()) send_cover_update(*core, {CoverUpdate::Keep{}}, false);
            });
            *last->borrow_mut() = shield;
        },
        0);
}

void cover_events_install(const SharedCoverCore& core, SharedFn<void()> hide) {
    with_owner(core->owner, [&] {
        struct_handler_install(core->node, [core, hide = std::move(hide)](const PieceEvent& event) {
            if (const auto* size = event.get<PieceEvent::Resized>()) {
                const Size now{size->width, size->height};
                const std::optional<Size> known = *core->size->borrow();
                // Without this check, a relayout that reports the same size would invalidate the
                // layout again and could repeat endlessly.
                if (known && known->width == now.width && known->height == now.height) return;
                *core->size->borrow_mut() = now;
                tree_invalidate_relayout(core->node);
            } else if (event.is<PieceEvent::DismissRequest>()) {
                // A request to dismiss is dropped while the shield is active.
                if (!app_shield_active()) hide();
            } else if (event.is<PieceEvent::CoverClosed>()) {
                // A close counts just once after cover_dismiss; otherwise the content is left in
                // place.
                if (!std::exchange(*core->dismissing.borrow_mut(), false)) return;
                cover_content_clear(*core);
            }
        });
    });
}

}  // namespace vuro::pieces::detail
