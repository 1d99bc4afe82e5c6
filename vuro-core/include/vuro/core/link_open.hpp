// Where followed links go: a path inside the application is offered to the
// in-application path handlers, in registration order, until one takes it;
// anything else is handed to the system's default handler through the tree.
#pragma once

#include <string_view>

#include "vuro/base/callables.hpp"
#include "vuro/core/routes.hpp"

namespace vuro {

// Answers true when it took the path.
using OpenPathHandler = SharedFn<bool(std::string_view)>;

// Offers the whole `path` (without a leading "#") to the handlers; whether one
// took it. Opening a path (routes.hpp) asks them before the route handlers.
bool app_nav_offer_to_path_handlers(std::string_view path);
// Registers a handler for the life of the current owner.
void app_nav_on_open_path(OpenPathHandler handler);

// Asks the installed tree's system launcher to open `url`, then lets the
// driver catch up; while conformance capture is on, only records it.
void tree_open_url_external(std::string_view url);

}  // namespace vuro
