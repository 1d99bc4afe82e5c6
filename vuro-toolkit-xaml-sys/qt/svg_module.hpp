// Loads the SVG module (svg/svg_api.hpp) once, on the GUI thread, from
// beside the installed program or from the build tree.
#pragma once

#include "svg/svg_api.hpp"

namespace vuro::xaml::qt {

// Null when the module cannot be loaded, which is logged once: symbol paths
// then go undrawn, as a picture that does not load does.
const SvgApi* svg_api();

}  // namespace vuro::xaml::qt
