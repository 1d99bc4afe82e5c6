// What reaches an accessible name or description. A name is read aloud, so
// it holds neither the catalog's isolation marks (U+2066 to U+2069, which
// only steer how mixed-direction text is drawn) nor a shortcut shown after a
// tab, which screen readers take from the accelerator instead.
#pragma once

#include <string>
#include <string_view>

namespace vuro::xaml {

// The text without isolation marks; any other character is kept.
std::string accessible_text(std::string_view text);

struct AccessibleLabel {
    std::string name;
    std::string shortcut;  // empty when the label shows none
};

// A label shown as "Zoom In\tCtrl+=" split at its first tab into the name
// and the shortcut, both as accessible_text gives them.
AccessibleLabel accessible_label(std::string_view text);

}  // namespace vuro::xaml
