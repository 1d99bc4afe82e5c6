// The multi-line text area of "vuro.text_area" nodes: created from its props,
// updated, and measured between the heights of its minimum and maximum line
// counts (20 per line and 12 around them). A maximum below the minimum is
// raised to it, so the height bounds never cross.
#pragma once

#include <optional>
#include <utility>
#include <variant>

#include "vuro/base/type_key.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

struct TextAreaUpdate {
    struct Text {
        std::string text;
    };
    struct Editable {
        bool on = true;
    };
    struct Selectable {
        bool on = true;
    };
    struct Spellcheck {
        bool on = true;
    };
    std::variant<Text, Editable, Selectable, Spellcheck> value;
};

// A placeholder label for props of another type.
VuroXamlHandle tk_text_area_create(const AnyBox& props, PackedNode node);
// Takes a TextAreaUpdate, or the text of a TextUpdate or a TextAreaProps.
void tk_text_area_update(VuroXamlHandle area, const AnyBox& update);
Size tk_text_area_measure(VuroXamlHandle area, ProposedSize proposal);

}  // namespace vuro
