// The settings cards' entry in the toolkit's renderer list: creates the
// native card from `CardProps`, applies `CardText` updates and measures the
// card's text block. A click on a clickable card reaches its node as a tap.
#pragma once

#include <string>
#include <string_view>

#include "vuro/toolkit/renderer_registry.hpp"

namespace vuro::settings {

void settings_register_card_renderer(RendererEntry& entry);

// A text for the native side: one holding a NUL byte crosses as empty.
std::string native_text(std::string_view text);

}  // namespace vuro::settings
