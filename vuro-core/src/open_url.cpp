/*
 * Queues URLs to open behind a mutex and drains them on the main thread, offering each to the
 * registered handlers in order. A URL that no handler takes is opened as a route if the route
 * check allows it. Posting a request and adding a handler both schedule a drain, so either may
 * come first.
 */
#include "vuro/core/open_url.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vuro/base/log.hpp"
#include "vuro/base/poison_mutex.hpp"
#include "vuro/core/core_thread_state.hpp"
#include "vuro/core/routes.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/spec/pending_url.hpp"

namespace vuro {

namespace {

constexpr std::string_view kUrlTarget = "vuro_core::urls";

PoisonMutex<std::deque<std::string>>& requests() {
    static PoisonMutex<std::deque<std::string>> queue;
    return queue;
}

std::optional<std::string> take_request() {
    // A stop while the lock was held left the queue intact; keep using it.
    auto queue = requests().lock_ignoring_poison();
    if (queue->empty()) return std::nullopt;
    std::string text = std::move(queue->front());
    queue->pop_front();
    return text;
}

// With no poster installed nothing is scheduled; the request stays queued until a later post or
// handler registration leads to a drain.
void post_drain() {
    if (reactive_poster_installed()) post_main([] { tree_drain_open_requests(); });
}

// An untaken URL opens as the route after its scheme: "pellix://settings"
// opens "settings". The route check sees that route without its query and
// fragment.
void open_as_route(const std::string& url) {
    const std::string_view route = spec_url_normalize(url);
    // Copied so that the borrow ends before the check runs. With no check set, every route passes.
    const RouteCheck check = *tree_core_state().route_check.borrow();
    if (check && !check(tree_url_for_log(route))) {
        log_debug(kUrlTarget, "no declared route for {}; ignored", tree_url_for_log(url));
        return;
    }
    // The callback goes in before the pending URL is set, so it is in place for that change. The
    // pending route keeps its query and fragment.
    app_nav_install_url_callback();
    spec_set_pending_url(route);
}

}  // namespace

std::string_view tree_url_for_log(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

void tree_post_open_request(std::string_view text) {
    if (text.empty()) return;
    requests().lock_ignoring_poison()->emplace_back(text);
    post_drain();
}

// The queue lock is held only inside take_request, so a handler may post another URL, which this
// same loop then picks up.
void tree_drain_open_requests() {
    while (std::optional<std::string> url = take_request()) {
        // A copy: handlers may register or go while they run.
        const std::vector<OpenUrlHandler> handlers = *tree_core_state().url_handlers.borrow();
        bool taken = false;
        for (const OpenUrlHandler& handler : handlers) {
            if (handler(*url)) {
                taken = true;
                break;
            }
        }
        if (!taken) open_as_route(*url);
    }
}

void tree_on_open_url(OpenUrlHandler handler) {
    tree_core_state().url_handlers.borrow_mut()->push_back(handler);
    // The handler lives as long as the current owner. Cleanup may run after the core state is
    // gone, hence the pointer check.
    on_cleanup(reactive_current_owner(), [handler] {
        if (CoreThreadState* state = tree_core_state_ptr())
            std::erase_if(*state->url_handlers.borrow_mut(),
                          [&](const OpenUrlHandler& entry) { return entry.same_as(handler); });
    });
    post_drain();
}

void tree_set_route_check(RouteCheck check) { tree_core_state().route_check.replace(std::move(check)); }

}  // namespace vuro
