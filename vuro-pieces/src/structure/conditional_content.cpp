/*
 * Shows one of two contents in a container, depending on a condition. The first content is built
 * directly during build; an effect then watches the condition and swaps the content when its value
 * flips.
 */
#include <memory>
#include <optional>

#include "vuro/base/ref_cell.hpp"
#include "vuro/pieces/structure/content_slot.hpp"
#include "vuro/pieces/structure/piece_sources.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"

namespace vuro::pieces {

namespace {
struct ConditionalShow {
    ContentFn content;
    std::optional<ContentFn> fallback;
    detail::SharedContentSlot slot;

    void operator()(bool shown) const {
        // The container may already have left the tree when the condition changes; nothing is
        // built then.
        if (!slot->live()) return;
        slot->clear();
        // A false condition without a fallback leaves the slot empty.
        const ContentFn* builder = shown ? &content : (fallback ? &*fallback : nullptr);
        if (builder != nullptr) slot->show(*builder);
    }
};
}  // namespace

NodeId DynamicContainerPiece::build(NodeId parent) && {
    ConditionalShow show{std::move(content), std::move(fallback), std::make_shared<detail::ContentSlot>(parent)};
    show(untrack([&] { return condition(); }));
    const NodeId container = show.slot->container();
    reactive_effect_new(
        [condition = std::move(condition), show = std::move(show),
         previous = std::make_shared<RefCell<std::optional<bool>>>()] {
            const bool value = condition();
            const std::optional<bool> old = previous->replace(value);
            // The first run only subscribes and records the value, since build has already shown
            // the content. Later runs with an unchanged result, such as true after true, keep the
            // existing nodes and their state.
            if (!old || *old == value) return;
            untrack([&] { show(value); });
        },
        1);
    return container;
}

}  // namespace vuro::pieces
