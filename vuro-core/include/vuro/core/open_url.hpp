// Requests to open a URL or a deep-link path, from any thread (command line,
// a second launch, launcher shortcuts, automation). They queue process-wide
// in arrival order and are handed, on the user-interface thread, to the
// application's handlers; of one that no handler takes, the text after the
// scheme becomes the pending URL that the navigation layer opens as a deep
// link ("pellix://settings" opens "settings").
//
// Such a URL comes from outside and is untrusted: when the navigation layer
// has installed its route check, a URL whose route (without query and
// fragment) names no route the application declared is dropped, and logged
// at debug level without its query (which may carry tokens).
#pragma once

#include <string_view>

#include "vuro/base/callables.hpp"

namespace vuro {

// Answers true when it took the URL.
using OpenUrlHandler = SharedFn<bool(std::string_view)>;
// Answers whether a path from outside names a route the application declared.
using RouteCheck = SharedFn<bool(std::string_view)>;

// Any thread: queues a copy of a non-empty text and, once the main poster is
// installed, posts a drain.
void tree_post_open_request(std::string_view text);
// User-interface thread: hands every queued text to the handlers.
void tree_drain_open_requests();
// Registers a handler for the life of the current owner, then posts a drain
// so that requests queued before it reach it.
void tree_on_open_url(OpenUrlHandler handler);
void tree_set_route_check(RouteCheck check);
// The URL without its query and fragment, for logs.
std::string_view tree_url_for_log(std::string_view url);

}  // namespace vuro
