// A small program on the framework: a banner, a label, a button, a text
// field and a list, built through the tree host over the native backend.
// Each press of the button counts in the label and turns the banner green.
#pragma once

#include <array>
#include <cstdint>

#include "vuro/core/node_id.hpp"
#include "vuro/xaml/types.h"

namespace vuro::demo {

inline constexpr double kBannerHeight = 40;
inline constexpr std::uint32_t kBannerBefore = 0xFF2060C0;  // blue
inline constexpr std::uint32_t kBannerAfter = 0xFF20A040;   // green
inline constexpr std::array<const char*, 3> kRows{"First row", "Second row", "Third row"};

struct DemoNodes {
    NodeId banner;
    NodeId label;
    NodeId button;
    NodeId field;
    NodeId list;
};

// Installs the tree host in the window's root element and builds the
// interface, laid out at the given size; the ready callback of the run.
DemoNodes demo_build(VuroXamlHandle root, double width, double height);

// The nodes of the last build, for whoever drives the demo.
const DemoNodes& demo_nodes();

// Takes the interface down and uninstalls the tree host, so every element's
// handle is released, then frees the window root's; for after the run.
void demo_take_down();

}  // namespace vuro::demo
