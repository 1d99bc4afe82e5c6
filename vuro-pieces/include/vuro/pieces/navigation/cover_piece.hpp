// A cover: content presented over the window (or its bottom half) while a
// signal says so. The node takes no room where it is placed; its native view
// moves into the window's overlay layer while presented. Content is built
// for each presentation under an owner of its own (a valued cover rebuilds it
// when the value changes) and torn down only once the native dismissal has
// finished; presenting again before that replaces it at once.
//
// Each presentation takes a stamp from a per-thread counter, so the most
// recently presented cover orders first among route handlers, and navigation
// pieces inside it nest one level deeper. A routable cover answers deep links
// for its segments and the back step while presented.
//
// The presentation value is bool (presented while true) or an optional
// value (presented while it holds one; the content is built for it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/container_layouts.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/pieces/navigation/nav_scope.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/spec/color.hpp"

namespace vuro::pieces {

template <class V>
struct CoverValue;
template <>
struct CoverValue<bool> {
    using Shown = bool;
    static std::optional<bool> shown(bool value) { return value ? std::optional<bool>(true) : std::nullopt; }
    static bool hidden() { return false; }
};
template <class T>
struct CoverValue<std::optional<T>> {
    using Shown = T;
    static std::optional<T> shown(const std::optional<T>& value) { return value; }
    static std::optional<T> hidden() { return std::nullopt; }
};

template <class V>
struct CoverPiece {
    using Shown = typename CoverValue<V>::Shown;
    std::optional<SharedFn<Color(const Shown&)>> background;  // none: the theme's page background
    Signal<V> presented;
    SharedFn<BoxedPiece(const Shown&)> content;  // called once per presentation
    bool sheet = false;                          // a centred box over a dimming layer where the platform has no sheets
    bool half_height = false;                    // the bottom half of the window; never the centred box
    bool large = false;                          // larger bounds for the centred box
    // Where the content is anchored for the value shown (window coordinates);
    // none: the native view chooses. A full-window presentation ignores it.
    std::optional<SharedFn<Rect(const Shown&)>> anchor;
    std::uint8_t animation = 0;  // of the full-window presentation, handed to the native view
    bool routable = false;
    // The segments that present it, each with the value it sets. A text cover
    // without segments opens for any text, showing that text.
    std::vector<std::pair<std::string, V>> segments;

    NodeId build(NodeId parent) &&;
};

namespace detail {

// What a cover's build shares with its effects and handlers.
struct CoverCore {
    NodeId node;
    OwnerKey owner;
    SharedCoverSize size;
    RefCell<std::optional<OwnerKey>> content_owner;
    RefCell<bool> dismissing{false};
    std::shared_ptr<RefCell<std::uint64_t>> stamp = std::make_shared<RefCell<std::uint64_t>>(0);
    std::uint64_t base_depth = 0;
    NodeId window_root;
    bool sheet_fallback = false;
    bool large = false;
};
using SharedCoverCore = std::shared_ptr<CoverCore>;

SharedCoverCore cover_core_make(NodeId parent, bool sheet, bool half_height, bool large, std::uint8_t animation);
// Removes the content's nodes, then disposes its owner.
void cover_content_clear(CoverCore& core);
// Builds new content under a fresh owner (stamped, one level deeper) and
// presents it; `anchor` is asked only when the cover does not fill the window.
void cover_present(CoverCore& core, OnceFn<BoxedPiece()> content, std::optional<Color> background,
                   OnceFn<std::optional<Rect>()> anchor);
// Starts the native dismissal unless one is under way.
void cover_dismiss(CoverCore& core);
void cover_shield_effect(const SharedCoverCore& core);
// Size reports, the back request (runs `hide` unless a shield is up) and the
// end of the native dismissal.
void cover_events_install(const SharedCoverCore& core, SharedFn<void()> hide);

}  // namespace detail

template <class V>
NodeId CoverPiece<V>::build(NodeId parent) && {
    using Traits = CoverValue<V>;
    const detail::SharedCoverCore core = detail::cover_core_make(parent, sheet, half_height, large, animation);
    auto shown_for = std::make_shared<RefCell<std::optional<Shown>>>();
    auto last = std::make_shared<RefCell<std::optional<V>>>();
    reactive_effect_new(
        [core, shown_for, last, presented = presented, content = content, background = background, anchor = anchor] {
            V value = presented.get();
            if (*last->borrow() == value) return;
            untrack([&] {
                if (const std::optional<Shown> shown = Traits::shown(value)) {
                    const bool same = core->content_owner.borrow()->has_value() && *shown_for->borrow() == *shown;
                    if (*core->dismissing.borrow() || !same) {
                        std::optional<Color> backdrop;
                        if (background) backdrop = (*background)(*shown);
                        detail::cover_present(
                            *core, [&] { return content(*shown); }, backdrop,
                            [&]() -> std::optional<Rect> {
                                if (!anchor) return std::nullopt;
                                return (*anchor)(*shown);
                            });
                        *shown_for->borrow_mut() = *shown;
                    }
                } else {
                    *core->stamp->borrow_mut() = 0;
                    detail::cover_dismiss(*core);
                }
            });
            *last->borrow_mut() = std::move(value);
        },
        0);
    detail::cover_shield_effect(core);
    detail::cover_events_install(core, [presented = presented] {
        if (Traits::shown(presented.get_untracked())) presented.set(Traits::hidden());
    });
    if (routable) {
        const auto segments_of = std::make_shared<const std::vector<std::pair<std::string, V>>>(std::move(segments));
        constexpr bool kTextCover = std::is_same_v<V, std::optional<std::string>>;
        const auto open = SharedFn<bool(std::string_view)>([presented = presented, segments_of](std::string_view s) {
            for (const auto& [segment, value] : *segments_of)
                if (segment == s) {
                    presented.set(value);
                    return true;
                }
            if constexpr (kTextCover) {
                if (segments_of->empty()) {
                    presented.set(std::string(s));
                    return true;
                }
            }
            return false;
        });
        const auto top = [presented = presented, segments_of] {
            const V value = presented.get_untracked();
            if (!Traits::shown(value)) return std::string();
            for (const auto& [segment, segment_value] : *segments_of)
                if (segment_value == value) return segment;
            if constexpr (kTextCover) {
                if (segments_of->empty()) return *value;
            }
            return std::string();
        };
        NavRouteOps ops;
        ops.open = open;
        ops.push = open;
        ops.back = [presented = presented] {
            if (!Traits::shown(presented.get_untracked())) return false;
            presented.set(Traits::hidden());
            return true;
        };
        ops.current = top;
        ops.segments = [top] {
            std::string segment = top();
            return segment.empty() ? std::vector<std::string>() : std::vector<std::string>{std::move(segment)};
        };
        nav_route_handler_register(std::move(ops), NavGroupContext{core->stamp, core->base_depth});
    }
    return core->node;
}

}  // namespace vuro::pieces
