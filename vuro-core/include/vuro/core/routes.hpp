// Route handlers and deep links. A deep link is a path of segments with an
// optional query ("settings/general?k=v"); navigation pieces register route
// handlers, and the core offers a path to them level by level. Segments that
// reach a nested piece before it exists stay pending and are handed to it
// when it registers.
//
// Paths from outside (a second launch, launcher shortcuts, automation) are
// untrusted: one that no handler takes changes nothing and is logged at debug
// level only, since it may carry a browsing address.
//
// Every operation that calls handler closures copies the list it needs first,
// so a closure may register, unregister or open paths itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/core/navigation_state.hpp"

namespace vuro {

struct ParsedPath {
    std::vector<std::string> segments;
    QueryPairs query;
};

// Splits at the first "?"; empty segments and pairs are dropped; a pair
// without "=" has an empty value; every piece is percent-decoded, invalid
// UTF-8 becoming U+FFFD.
ParsedPath app_nav_parse_path(std::string_view text);
// The escaped segments joined by "/", then "?" and the escaped pairs; only
// % & / = ? are escaped, and the result never starts with "/".
std::string app_nav_build_path(const std::vector<std::string>& segments, const QueryPairs& query = {});

std::uint64_t app_nav_register_handler(RouteHandler handler);
std::uint64_t app_nav_register_fallback(RouteHandler handler);
// Removes the id from the route, fallback and back lists; unknown ids are ignored.
void app_nav_unregister(std::uint64_t id);

// Whether some handler took the path.
bool app_nav_open_path(std::string_view path);
// None without route handlers; else the path of the enabled handlers, outer first.
std::optional<std::string> app_nav_current_path();
std::vector<std::string> app_nav_pending_segments();
std::shared_ptr<const QueryPairs> app_nav_query();

void app_nav_publish_path(std::string_view path, std::optional<std::string_view> label);
void app_nav_sync_current_path();
// Installs the listener and takes the current path as published, without telling it.
void app_nav_set_path_listener(PathListener listener);

// Automation's back step: route handlers, then fallbacks, then the system back.
bool app_nav_back();

// VURO_DEEPLINK, else the pending URL (left in place), else the stored launch link.
std::optional<std::string> app_nav_launch_link();
bool app_nav_launch_link_pending();
std::optional<std::string> app_nav_take_pending_url();
// Opens a route requested from outside unless it is the current path already.
void app_nav_navigate_to(std::string_view path);
// Once, when the backend is ready: a URL arriving from outside is opened as
// a route on the user-interface thread.
void app_nav_install_url_callback();
// Publishes path changes around every turn and keeps the system back action
// in step after it.
void app_nav_install_turn_hooks();

}  // namespace vuro
