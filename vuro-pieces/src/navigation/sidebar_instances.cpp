#include "vuro/pieces/navigation/sidebar.hpp"

#include "sidebar_build.hpp"

// The sidebars of the framework (text ids) and of the browser (optional ids).
namespace vuro::pieces {
template struct SidebarPiece<std::string>;
template struct SidebarPiece<std::optional<std::string>>;
}  // namespace vuro::pieces
