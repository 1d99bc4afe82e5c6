/*
 * Fills in framework pieces from a few arguments, so views need not set each field. The narrower
 * helpers build on the general ones: a heading starts from chrome_role, an icon button from
 * chrome_button.
 */
#include "views/chrome_pieces.hpp"

#include <utility>

namespace pellix {

namespace vp = vuro::pieces;

// Without a flag the tri_state stays unset, so the node reports no selected or checked state,
// which differs from reporting false.
vp::SemanticsSpec chrome_role(std::uint8_t role, std::optional<vp::FlagFn> on) {
    vp::SemanticsSpec spec;
    spec.patch.role = role;
    if (on) spec.tri_state = vp::PieceFlag(std::move(*on));
    return spec;
}

vp::SemanticsSpec chrome_heading(std::uint8_t level) {
    vp::SemanticsSpec spec = chrome_role(kRoleHeading);
    spec.patch.role_detail = level;
    return spec;
}

vp::LabelPiece chrome_label(vp::PieceText text, std::uint8_t style) {
    vp::LabelPiece label;
    label.text = std::move(text);
    // Only the style code is replaced; the other font fields keep their defaults.
    label.style.style = style;
    return label;
}

vp::ButtonPiece chrome_button(vp::PieceText label, vuro::SharedFn<void()> action, std::uint8_t style,
                              std::optional<std::string> icon, vp::PieceFlag enabled) {
    vp::ButtonPiece button;
    button.label = std::move(label);
    button.action = std::move(action);
    button.style.tag = style;
    button.icon = vp::ButtonIcon(std::move(icon));
    button.enabled = std::move(enabled);
    return button;
}

vp::ButtonPiece chrome_icon_button(vp::PieceText label, vuro::SharedFn<void()> action, std::uint8_t style,
                                   std::optional<std::string> icon, vp::PieceFlag enabled) {
    vp::ButtonPiece button =
        chrome_button(std::move(label), std::move(action), style, std::move(icon), std::move(enabled));
    button.icon_only = true;
    return button;
}

// The code is widened to an integer and written as digits, so 44 gives "44" and not the character
// with that code.
std::string chrome_symbol(std::uint8_t code) { return std::to_string(code); }

}  // namespace pellix
