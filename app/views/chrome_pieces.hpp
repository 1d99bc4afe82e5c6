// The leaf pieces the chrome is made of, with the chrome's defaults filled
// in, so each view states only what differs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vuro/pieces/basic/controls.hpp"
#include "vuro/pieces/basic/label.hpp"
#include "vuro/pieces/modifiers/behaviour_modifiers.hpp"

namespace pellix {

// The chrome's shared style codes, so every view names them alike.
inline constexpr std::uint8_t kCentre = 4;            // alignment: centred both ways
inline constexpr std::uint8_t kPlainButtonStyle = 5;  // a button drawn as its content only
inline constexpr std::uint8_t kSizedTextStyle = 11;   // a text whose size the view sets
inline constexpr std::uint8_t kCloseSymbol = 44;

// The framework's role numbers a screen reader reads the chrome by.
inline constexpr std::uint8_t kRoleButton = 1;
inline constexpr std::uint8_t kRoleHeading = 5;  // its level in the role detail
inline constexpr std::uint8_t kRoleProgressBar = 7;
inline constexpr std::uint8_t kRoleGroup = 8;
inline constexpr std::uint8_t kRoleTab = 11;
inline constexpr std::uint8_t kRoleTabList = 12;
inline constexpr std::uint8_t kRoleList = 14;
inline constexpr std::uint8_t kRoleListItem = 15;

// A label in text style 6 (the body text) unless told otherwise.
vuro::pieces::LabelPiece chrome_label(vuro::pieces::PieceText text, std::uint8_t style = 6);

// A button; `icon` is a symbol name or a symbol code in decimal.
vuro::pieces::ButtonPiece chrome_button(vuro::pieces::PieceText label, vuro::SharedFn<void()> action,
                                        std::uint8_t style = 0, std::optional<std::string> icon = std::nullopt,
                                        vuro::pieces::PieceFlag enabled = true);

// A button that shows only its icon: a bar holds more buttons than their
// labels fit in; the label stays the button's name and tooltip.
vuro::pieces::ButtonPiece chrome_icon_button(vuro::pieces::PieceText label, vuro::SharedFn<void()> action,
                                             std::uint8_t style, std::optional<std::string> icon,
                                             vuro::pieces::PieceFlag enabled = true);

// What a screen reader reads a node as: a role and, when given, its selected or checked state, kept current.
vuro::pieces::SemanticsSpec chrome_role(std::uint8_t role, std::optional<vuro::pieces::FlagFn> on = std::nullopt);

// What a screen reader reads a heading by: the heading role at that level.
vuro::pieces::SemanticsSpec chrome_heading(std::uint8_t level);

// A symbol code as the button's icon names it.
std::string chrome_symbol(std::uint8_t code);

}  // namespace pellix
