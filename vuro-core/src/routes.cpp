/*
 * Opens paths and links by offering them to registered route handlers, and tells a listener which
 * path is showing. A path is split into segments and a query; one handler takes the first segment,
 * and the rest wait in a pending list that later handlers drain, including handlers registered
 * afterwards. All of this lives in the navigation state of the tree core, reached through nav().
 * Handler code can call back into these functions, so lists are copied and cell borrows ended
 * before a handler or listener runs. Opening and going back both finish by comparing the current
 * path with the last published one.
 */
#include "vuro/core/routes.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "vuro/base/log.hpp"
#include "vuro/base/percent.hpp"
#include "vuro/base/text.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/link_open.hpp"
#include "vuro/core/navigation.hpp"
#include "vuro/core/open_url.hpp"
#include "vuro/core/tree_driver.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/spec/pending_url.hpp"

namespace vuro {

namespace {

constexpr std::string_view kRoutesLog = "vuro_core::nav";

using Entries = std::vector<std::pair<std::uint64_t, SharedRouteHandler>>;
using Handlers = std::vector<SharedRouteHandler>;

NavigationState& nav() { return tree_core_state().navigation; }

// Copying the shared pointers ends the borrow before the caller runs any handler. A handler may
// then register or unregister others during the walk, and one removed meanwhile stays alive until
// the snapshot is dropped.
Handlers handlers_of(const RefCell<Entries>& list) {
    Handlers handlers;
    for (const auto& [id, handler] : *list.borrow()) handlers.push_back(handler);
    return handlers;
}

// Newest first, then priority descending, then level descending.
Handlers offer_order() {
    Handlers handlers = handlers_of(nav().routes);
    std::ranges::reverse(handlers);
    std::vector<std::pair<std::uint64_t, SharedRouteHandler>> keyed;
    // priority() is asked once per handler and stored beside it, so the sort compares fixed
    // values. With A and B at priority 0 level 1, then C at priority 5, then D at priority 0 level
    // 2, the result is C, D, B, A.
    for (const SharedRouteHandler& handler : handlers) keyed.emplace_back(handler->priority(), handler);
    std::ranges::stable_sort(keyed, [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second->level > b.second->level;
    });
    Handlers ordered;
    for (auto& [priority, handler] : keyed) ordered.push_back(std::move(handler));
    return ordered;
}

// Registration order, then level ascending.
Handlers level_order(Handlers handlers) {
    // The sort has to be stable: handlers on the same level keep their registration order, and
    // handlers_after relies on that to decide which come later.
    std::ranges::stable_sort(handlers, [](const auto& a, const auto& b) { return a->level < b->level; });
    return handlers;
}

// Gives the handlers behind this one in level order, matched by pointer identity. A handler of the
// same level counts if it was registered later. The result is empty when the handler is not in the
// snapshot, for example because it was unregistered in the meantime.
Handlers handlers_after(const SharedRouteHandler& handler, const Handlers& snapshot) {
    Handlers ordered = level_order(snapshot);
    const auto found = std::ranges::find(ordered, handler);
    if (found == ordered.end()) return {};
    return Handlers(found + 1, ordered.end());
}

SharedRouteHandler showing(const Handlers& snapshot, std::string_view segment) {
    for (const SharedRouteHandler& handler : snapshot)
        if (handler->current() == segment) return handler;
    return nullptr;
}

// Hands pending segments to the handler while it accepts them.
void feed(const SharedRouteHandler& handler) {
    for (;;) {
        // The segment is copied out so that the read borrow ends before push, which may itself
        // touch the pending list.
        std::string next;
        {
            auto pending = nav().pending.borrow();
            if (pending->empty()) return;
            next = pending->front();
        }
        if (!handler->push(next)) return;
        // A segment is removed only after it was accepted. With "a" and "b" pending and a handler
        // that takes just "a", "b" stays for the next handler. Emptiness is tested again because
        // push may have cleared the list.
        auto pending = nav().pending.borrow_mut();
        if (!pending->empty()) pending->erase(pending->begin());
    }
}

bool pending_empty() { return nav().pending.borrow()->empty(); }

// Routes and fallbacks draw from one counter, so app_nav_unregister can search both lists with the
// same id without hitting the wrong entry.
std::uint64_t next_id() { return nav().next_id++; }

// The first enabled handler that accepts ends the search. Fallbacks are asked in registration
// order, and only once every route has declined.
bool open_one_segment(const std::string& segment) {
    for (const SharedRouteHandler& handler : offer_order())
        if (handler->enabled() && handler->open(segment)) return true;
    for (const SharedRouteHandler& handler : handlers_of(nav().fallbacks))
        if (handler->enabled() && handler->open(segment)) return true;
    return false;
}

// Opens a path of two or more segments. If a route already shows the first segment it is kept and
// only the handlers behind it change; otherwise the routes and then the fallbacks are offered that
// segment. A true result means the first segment found a handler, not that all others were
// consumed: leftovers stay pending for a handler registered later.
bool open_nested(const std::string& first, std::vector<std::string> rest) {
    const Handlers snapshot = handlers_of(nav().routes);
    // The rest must be pending before any handler is called, because opening the first segment may
    // register a new handler, and registration consumes pending segments at once.
    nav().pending.replace(std::move(rest));
    if (const SharedRouteHandler named = showing(snapshot, first)) {
        const Handlers after = handlers_after(named, snapshot);
        // The handlers behind the match get an empty segment from the last to the first, before
        // any new segment is pushed.
        for (auto handler = after.rbegin(); handler != after.rend(); ++handler) (*handler)->open("");
        // The calls above may have changed the registrations, so the list is read again before
        // feeding.
        const Handlers again = handlers_of(nav().routes);
        if (const SharedRouteHandler still = showing(again, first))
            for (const SharedRouteHandler& handler : handlers_after(still, again)) feed(handler);
        return true;
    }
    SharedRouteHandler accepted;
    for (const SharedRouteHandler& handler : snapshot) {
        if (handler->open(first)) {
            accepted = handler;
            break;
        }
    }
    if (accepted) {
        Handlers after;
        for (const SharedRouteHandler& handler : handlers_after(accepted, handlers_of(nav().routes)))
            if (handler->enabled()) after.push_back(handler);
        // If a handler registered during open has already drained the list, the empty segment is
        // skipped, as it would go to the handler that has just taken those segments.
        if (!pending_empty())
            for (auto handler = after.rbegin(); handler != after.rend(); ++handler) (*handler)->open("");
        for (const SharedRouteHandler& handler : after) feed(handler);
        return true;
    }
    for (const SharedRouteHandler& handler : handlers_of(nav().fallbacks)) {
        if (handler->enabled() && handler->open(first)) {
            feed(handler);
            return true;
        }
    }
    // Nobody took the path, so its remainder is dropped; otherwise the next registered handler
    // would be fed segments of a path that failed to open.
    nav().pending.borrow_mut()->clear();
    return false;
}

// Escapes can decode to bytes that are not valid UTF-8; the lossy conversion still yields usable
// text.
std::string decode(std::string_view piece) { return utf8_lossy(percent_decode(piece)); }

std::optional<std::string> deep_link_variable() {
    const char* value = std::getenv("VURO_DEEPLINK");
    if (value == nullptr || *value == '\0' || !utf8_is_valid(value)) return std::nullopt;
    return std::string(value);
}

}  // namespace

// Splits first and decodes each piece afterwards, so an escaped separator stays inside its piece.
// "/a//b%2Fc?x=1&y&z=p=q" gives the segments "a" and "b/c" and the pairs x to "1", y to an empty
// value and z to "p=q". Only the first '?' divides path from query.
ParsedPath app_nav_parse_path(std::string_view text) {
    ParsedPath parsed;
    const std::size_t mark = text.find('?');
    const std::string_view path = text.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
    auto split = [](std::string_view whole, char separator, auto&& take) {
        while (!whole.empty()) {
            const std::size_t end = whole.find(separator);
            const std::string_view piece = whole.substr(0, end);
            // Dropping empty pieces makes leading, trailing and doubled separators harmless.
            if (!piece.empty()) take(piece);
            if (end == std::string_view::npos) break;
            whole.remove_prefix(end + 1);
        }
    };
    split(path, '/', [&](std::string_view piece) { parsed.segments.push_back(decode(piece)); });
    split(query, '&', [&](std::string_view piece) {
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            parsed.query.emplace_back(decode(piece), std::string());
        else
            parsed.query.emplace_back(decode(piece.substr(0, equals)), decode(piece.substr(equals + 1)));
    });
    return parsed;
}

// Writes no leading slash: segments "a" and "b" with the pair x, "1" become "a/b?x=1". An empty
// segment leaves a doubled slash, which app_nav_parse_path drops, so it does not survive a round
// trip.
std::string app_nav_build_path(const std::vector<std::string>& segments, const QueryPairs& query) {
    std::string path;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        if (index > 0) path += '/';
        path += percent_encode(segments[index], kNavPathEncodeSet);
    }
    for (std::size_t index = 0; index < query.size(); ++index) {
        path += index == 0 ? '?' : '&';
        path += percent_encode(query[index].first, kNavPathEncodeSet);
        path += '=';
        path += percent_encode(query[index].second, kNavPathEncodeSet);
    }
    return path;
}

std::uint64_t app_nav_register_handler(RouteHandler handler) {
    const std::uint64_t id = next_id();
    auto shared = std::make_shared<const RouteHandler>(std::move(handler));
    nav().routes.borrow_mut()->emplace_back(id, shared);
    // Segments left over from an earlier open are handed to the newcomer. This is how a path
    // reaches handlers that exist only once their parent has opened.
    if (!pending_empty()) {
        shared->open("");
        feed(shared);
    }
    return id;
}

// Unlike a route, a fallback is not fed pending segments on registration; it takes part from the
// next open onwards.
std::uint64_t app_nav_register_fallback(RouteHandler handler) {
    const std::uint64_t id = next_id();
    nav().fallbacks.borrow_mut()->emplace_back(id, std::make_shared<const RouteHandler>(std::move(handler)));
    return id;
}

void app_nav_unregister(std::uint64_t id) {
    const auto named = [id](const auto& entry) { return entry.first == id; };
    std::erase_if(*nav().routes.borrow_mut(), named);
    std::erase_if(*nav().fallbacks.borrow_mut(), named);
    std::size_t removed = 0;
    {
        auto back = nav().back_handlers.borrow_mut();
        removed = std::erase_if(*back, named);
    }
    if (removed > 0) app_nav_sync_system_back();
}

bool app_nav_open_path(std::string_view path) {
    // When a path handler takes the path, the pending segments, the query and the published path
    // are left as they were.
    if (app_nav_offer_to_path_handlers(path)) return true;
    ParsedPath parsed = app_nav_parse_path(path);
    nav().pending.borrow_mut()->clear();
    // The query is stored before any handler runs, so a handler can read it through app_nav_query
    // while it opens.
    nav().query.replace(std::make_shared<const QueryPairs>(std::move(parsed.query)));
    bool handled = false;
    if (parsed.segments.size() <= 1) {
        handled = open_one_segment(parsed.segments.empty() ? std::string() : parsed.segments.front());
    } else {
        std::string first = std::move(parsed.segments.front());
        parsed.segments.erase(parsed.segments.begin());
        handled = open_nested(first, std::move(parsed.segments));
    }
    app_nav_sync_current_path();
    return handled;
}

// No value means that no route is registered, while an empty string means that the enabled routes
// contribute no segments. Lower levels come first in the path.
std::optional<std::string> app_nav_current_path() {
    const Handlers handlers = handlers_of(nav().routes);
    if (handlers.empty()) return std::nullopt;
    std::vector<std::string> segments;
    for (const SharedRouteHandler& handler : level_order(handlers))
        if (handler->enabled())
            for (std::string& segment : handler->segments()) segments.push_back(std::move(segment));
    return app_nav_build_path(segments);
}

std::vector<std::string> app_nav_pending_segments() { return *nav().pending.borrow(); }

std::shared_ptr<const QueryPairs> app_nav_query() { return *nav().query.borrow(); }

void app_nav_publish_path(std::string_view path, std::optional<std::string_view> label) {
    if (*nav().published.borrow() == path) return;
    // The new path is recorded before the listener runs, so a listener that triggers another sync
    // finds nothing changed and the calls do not loop. If the routes yield a different path, the
    // next app_nav_sync_current_path publishes that one.
    nav().published.replace(std::string(path));
    const PathListener listener = *nav().listener.borrow();
    if (listener) listener(path, label);
}

void app_nav_sync_current_path() {
    const std::string current = app_nav_current_path().value_or(std::string());
    if (*nav().published.borrow() == current) return;
    nav().published.replace(current);
    const PathListener listener = *nav().listener.borrow();
    if (listener) listener(current, std::nullopt);
}

void app_nav_set_path_listener(PathListener listener) {
    nav().listener.replace(std::move(listener));
    // The path showing now counts as published, so the new listener first hears about the next
    // change.
    nav().published.replace(app_nav_current_path().value_or(std::string()));
}

// Asks routes in the same order as opening does, then fallbacks, then the system back dispatch,
// stopping at the first that handles it.
bool app_nav_back() {
    bool handled = false;
    for (const SharedRouteHandler& handler : offer_order()) {
        if (handler->enabled() && handler->back()) {
            handled = true;
            break;
        }
    }
    if (!handled) {
        for (const SharedRouteHandler& handler : handlers_of(nav().fallbacks)) {
            if (handler->enabled() && handler->back()) {
                handled = true;
                break;
            }
        }
    }
    if (!handled) handled = app_nav_dispatch_system_back();
    app_nav_sync_current_path();
    return handled;
}

// The environment variable wins over a pending URL, which wins over the stored link. The URL is
// only peeked at, so asking repeatedly gives the same answer until app_nav_take_pending_url
// consumes it.
std::optional<std::string> app_nav_launch_link() {
    if (std::optional<std::string> variable = deep_link_variable()) return variable;
    if (std::optional<std::string> pending = spec_peek_pending_url(); pending && !pending->empty()) return pending;
    std::optional<std::string> stored = *nav().launch_link.borrow();
    if (stored && !stored->empty()) return stored;
    return std::nullopt;
}

bool app_nav_launch_link_pending() { return app_nav_launch_link().has_value(); }

std::optional<std::string> app_nav_take_pending_url() { return spec_take_pending_url(); }

void app_nav_navigate_to(std::string_view path) {
    // The comparison is textual and the current path carries no query, so "a?x=1" is opened even
    // while "a" is showing.
    if (app_nav_current_path() == path) return;
    // The path came from outside and may carry a browsing address: not a warning.
    if (!app_nav_open_path(path)) log_debug(kRoutesLog, "requested route {} did not match", tree_url_for_log(path));
}

void app_nav_install_url_callback() {
    spec_url_callback_set([] {
        // Without a poster the job cannot be queued; the URL is not taken here and
        // app_nav_launch_link can still find it.
        if (!reactive_poster_installed()) return;
        post_main([] {
            // The URL is taken inside the posted job, so when several jobs are queued for one URL,
            // the later ones find nothing and do nothing.
            if (const std::optional<std::string> url = app_nav_take_pending_url()) app_nav_navigate_to(*url);
        });
    });
}

void app_nav_install_turn_hooks() {
    tree_set_turn_hook(TurnHook::NavigationPath, [] { app_nav_sync_current_path(); });
    tree_set_turn_hook(TurnHook::PassEnd, [] { app_nav_sync_system_back(); });
}

}  // namespace vuro
