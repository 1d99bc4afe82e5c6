// The settings card: one "vuro-piece-settings.row" node showing a row's
// title, subtitle and trailing glyph, with the row's control as its only
// child. The node's own layout puts the control beside the text, or under it
// when the text would get less than min(its width, 140) beside it. A dynamic
// title or subtitle is followed by an effect that sends both texts on each
// later change; a clickable card runs its action on a tap while the owner
// current at its build is alive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/core/layout.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/pieces/basic/piece_text.hpp"
#include "vuro/pieces/modifiers/piece.hpp"
#include "vuro/xaml/types.h"

namespace vuro::settings {

inline constexpr std::string_view kCardKind = "vuro-piece-settings.row";
inline constexpr std::uint32_t kGlyphOpenLink = 0xE8A7;
inline constexpr std::uint32_t kGlyphOpenPage = 0xE974;

struct CardProps {
    std::string title;     // empty hides the title line
    std::string subtitle;  // empty hides it
    std::uint32_t glyph = 0;
    bool clickable = false;
    bool critical = false;
};

// A text update of a card: an absent subtitle is sent empty.
struct CardText {
    std::string title;
    std::string subtitle;
};

struct CardRow {
    CardProps props;
    pieces::PieceText title_text;
    std::optional<pieces::PieceText> subtitle_text;
    std::optional<pieces::BoxedPiece> accessory;
    std::optional<SharedFn<void()>> action;

    NodeId build(NodeId parent) &&;
};

// The card node's layout: it holds the native handle once the mount knew it.
class CardLayout final : public LayoutAlgorithm {
public:
    Size measure(LayoutContext& context, const std::vector<NodeId>& children, ProposedSize proposal) const override;
    void place(LayoutContext& context, const std::vector<NodeId>& children, Rect bounds) const override;
    std::optional<double> baseline(LayoutContext&, const std::vector<NodeId>&, double, double) const override {
        return 0.0;
    }

    void set_handle(VuroXamlHandle handle) { *handle_ = handle; }

private:
    std::shared_ptr<VuroXamlHandle> handle_ = std::make_shared<VuroXamlHandle>(nullptr);
};

// Where the text column and the control go for an available width.
struct CardContent {
    double text_width = 0;
    double text_height = 0;
    double control_width = 0;
    double control_height = 0;
    bool stacked = false;
    bool has_control = false;
};
CardContent card_content_layout(LayoutContext& context, const std::vector<NodeId>& children, double width);

}  // namespace vuro::settings
