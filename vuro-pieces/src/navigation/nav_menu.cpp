#include "vuro/pieces/navigation/nav_menu.hpp"

// The menu's template is instantiated for the framework's own row ids here,
// so that its header is checked as part of the library.
namespace vuro::pieces {
template struct NavMenu<std::string>;
template struct NavMenu<std::optional<std::string>>;
}  // namespace vuro::pieces
