/*
 * Lays out a settings card, a native text column with a control beside or beneath it, and builds
 * its node. `card_content_layout` settles the widths, the heights and whether the two are stacked;
 * `measure` and `place` both start from it, so they agree when given the same width. `build`
 * mounts the card, hands the layout its native handle, then adds the control, the tap handler and
 * the watch on changing texts.
 */
#include "vuro/settings/card_row.hpp"

#include <algorithm>
#include <cmath>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/direction.hpp"
#include "vuro/core/node_accessors.hpp"
#include "vuro/core/node_event_handler.hpp"
#include "vuro/core/tree_access.hpp"
#include "vuro/reactive/watch.hpp"
#include "vuro/settings/surface_handlers.hpp"
#include "vuro/toolkit/native_element.hpp"
#include "vuro/xaml/settings_cards.h"

namespace vuro::settings {

namespace {

constexpr double kInset = 16;
constexpr double kGap = 16;
constexpr double kMinHeight = 68;
constexpr double kDefaultWidth = 480;
constexpr double kTextMinimum = 140;

// A dynamic text is called afresh, so inside a watch's read the signals it uses are tracked;
// otherwise the text must own its string.
std::string text_now(const pieces::PieceText& text) {
    if (const auto* fn = text.callable()) return (*fn)();
    return *text.owned();
}

}  // namespace

CardContent card_content_layout(LayoutContext& context, const std::vector<NodeId>& children, double width) {
    CardContent content;
    const double inner = std::max(width - 2 * kInset, 0.0);
    content.text_width = inner;
    if (!children.empty()) {
        content.has_control = true;
        const NodeId control = children.front();
        double natural = context.measure(control, ProposedSize{}).width;
        // An expanding control is raised to 45 percent of the inner width, or to what leaves 140
        // for the text if that is less: a 480 card has 448 inside, so the control gets at least
        // 201.6.
        if (context.layout_params(control).expands_horizontally != 0)
            natural = std::max(natural, std::min(0.45 * inner, std::max(inner - kTextMinimum, 0.0)));
        content.control_width = std::isnan(inner) ? natural : std::min(natural, inner);
        // Measured again at the settled width, since a control held to less than its natural width
        // may need more height.
        content.control_height = context.measure(control, ProposedSize{content.control_width, std::nullopt}).height;
        const double text_natural = context.measure_native(ProposedSize{}).width;
        const double beside = std::max(inner - content.control_width - kGap, 0.0);
        const double room = content.control_width > 0 ? beside : inner;
        // Text that needs less than 140 is held to its own width. With 268 inside and a control of
        // 120, 132 is left beside it: a text of 100 stays there, one of 200 sends the control
        // beneath.
        content.stacked = std::min(text_natural, kTextMinimum) > room;
        if (!content.stacked && content.control_width > 0) content.text_width = beside;
    }
    content.text_height = context.measure_native(ProposedSize{content.text_width, std::nullopt}).height;
    return content;
}

Size CardLayout::measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const {
    const double width = proposal.width.value_or(kDefaultWidth);
    const CardContent content = card_content_layout(context, children, width);
    double height = content.text_height;
    if (content.stacked)
        height = content.text_height + kGap + content.control_height;
    else if (!std::isnan(content.control_height))
        height = std::max(content.text_height, content.control_height);
    // A single text line of 20 gives 52 with its insets and is raised to 68; a stacked text of 40
    // over a control of 32 gives 120.
    return Size{width, std::ceil(std::max(height + 2 * kInset, kMinHeight))};
}

void CardLayout::place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const {
    const CardContent content = card_content_layout(context, children, bounds.width);
    if (*handle_ != nullptr) {
        const double top = content.stacked ? kInset : 0;
        const double height = content.stacked ? content.text_height : bounds.height;
        // The native text column is placed as it stands, so it is mirrored
        // here as the control's placement mirrors itself.
        const double left = app_is_rtl() ? bounds.width - kInset - content.text_width : kInset;
        vuro_settings_xaml_card_layout(*handle_, left, top, content.text_width, height);
    }
    if (!content.has_control) return;
    const double x = std::max(bounds.width - kInset - content.control_width, kInset);
    // Stacked, the two insets stand for the top inset and the gap, which holds while `kInset` and
    // `kGap` are equal. Beside the text, the control is centred and never starts above the card.
    const double y = content.stacked ? content.text_height + 2 * kInset
                                     : std::max((bounds.height - content.control_height) / 2, 0.0);
    context.place(children.front(), Rect{x, y, content.control_width, content.control_height});
}

NodeId CardRow::build(NodeId parent) && {
    auto layout = std::make_shared<CardLayout>();
    LayoutParams params;
    params.expands_horizontally = 1;
    const NodeId node = app_mount_piece_node(parent, kCardKind, AnyBox(std::move(props)), layout, params, 0);
    // The native element is there to ask for after the mount; until the handle is set, `place`
    // leaves the text column alone.
    if (const std::optional<NativeElement> native = tk_native_element(node)) layout->set_handle(native->object);
    tree_settle();
    if (accessory) pieces::build_boxed(std::move(*accessory), node);
    if (action) {
        tree_enable_event(node);
        tree_attach_event_handler(node, [action = std::move(*action)](const PieceEvent& event) {
            if (std::holds_alternative<PieceEvent::Tap>(event.value)) bind_settings_card_tap(action);
        });
        tree_settle();
    }
    // Follows a dynamic title or subtitle; the first run only records the
    // texts the card was created with.
    if (title_text.is_dynamic() || (subtitle_text && subtitle_text->is_dynamic())) {
        // Both texts are sent together, so a change in one repeats the other, and a missing
        // subtitle goes as an empty string.
        effect_watch_new(
            [title = std::move(title_text), subtitle = std::move(subtitle_text)] {
                return CardText{text_now(title), subtitle ? text_now(*subtitle) : std::string()};
            },
            [node](CardText texts) {
                tree_update_prop_layout(node, AnyBox(std::move(texts)));
                tree_settle();
            });
    }
    return node;
}

}  // namespace vuro::settings
