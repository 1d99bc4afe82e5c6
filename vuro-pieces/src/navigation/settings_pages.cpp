#include "vuro/pieces/navigation/settings_pages.hpp"

#include <utility>

#include "vuro/base/ref_cell.hpp"
#include "vuro/base/thread_local.hpp"
#include "vuro/pieces/navigation/nav_routes.hpp"

namespace vuro::pieces {
namespace {

struct InstalledPages {
    RefCell<std::optional<SettingsPageSource>> source;
};
struct InstalledPagesTag {};
using PagesState = ThreadLocal<InstalledPages, InstalledPagesTag>;

// A copy, so that no borrow is held while a page builds (a page may open
// settings, which installs again).
std::optional<SettingsPageSource> installed() { return *PagesState::get().source.borrow(); }

}  // namespace

void nav_settings_pages_install(std::optional<SettingsPageSource> source) {
    std::optional<SettingsPageSource> old = PagesState::get().source.replace(std::move(source));
    // `old` goes here, outside the borrow: its closures hold the surface's state.
}

BoxedPiece nav_settings_page_for(const std::optional<std::string>& route) {
    const std::optional<SettingsPageSource> source = installed();
    return source ? source->route_page(route) : nav_empty_page();
}

BoxedPiece nav_settings_route_page(std::string_view route) {
    const std::optional<SettingsPageSource> source = installed();
    if (!source) return nav_empty_page();
    std::optional<BoxedPiece> page = source->section_page(route);
    return page ? std::move(*page) : nav_empty_page();
}

}  // namespace vuro::pieces
