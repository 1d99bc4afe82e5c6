// A label's styled runs on the native label: the text between and after the
// runs goes as plain runs, so the label always shows its whole text. A run
// that is reversed, reaches past the text or cuts a character is passed
// over (its text then shows plain), never drawn from a broken range.
#pragma once

#include <string_view>

#include "vuro/core/piece_props.hpp"
#include "vuro/toolkit/toolkit_state.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

// Without runs the text is set plainly. Link clicks report to `node`.
void tk_label_set_runs(VuroXamlHandle label, PackedNode node, std::string_view text, const SharedLabelRuns& runs);

}  // namespace vuro
