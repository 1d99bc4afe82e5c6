// What the navigation pieces register with the core services of their
// user-interface thread, and the per-thread navigation state: route handlers
// (and the fallback ones consulted when no route handler takes a path), back
// handlers for the system back action, the unconsumed tail of the last deep
// link, the last published path and the store of saved navigation state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/node_id.hpp"

namespace vuro {

// A navigation piece's registration for deep links. The empty segment means
// the piece's root or default destination; outer pieces have smaller levels.
struct RouteHandler {
    SharedFn<bool(std::string_view)> open;          // show the segment at this level; whether accepted
    SharedFn<bool()> back;                          // one step back; whether anything happened
    SharedFn<std::string()> current;                // the segment shown at this level now
    SharedFn<bool(std::string_view)> push;          // one more, deeper segment; whether accepted
    SharedFn<std::vector<std::string>()> segments;  // what this handler adds to the current path
    SharedFn<std::uint64_t()> priority;             // higher is offered first
    SharedFn<bool()> enabled;
    std::uint64_t level = 0;
};
using SharedRouteHandler = std::shared_ptr<const RouteHandler>;

// A piece that can undo a step of navigation for the system back action.
struct BackHandler {
    NodeId node;
    SharedFn<std::uint64_t()> priority;  // higher is chosen first
    SharedFn<bool()> active;             // the enclosing pieces' conditions all hold
    SharedFn<bool()> enabled;
    SharedFn<void()> action;
};
using SharedBackHandler = std::shared_ptr<const BackHandler>;

// Where navigation pieces keep their state across runs, by a key of their choosing.
class NavStateStore {
public:
    virtual ~NavStateStore() = default;
    virtual std::optional<std::string> load(std::string_view key) = 0;
    virtual void save(std::string_view key, std::string_view value) = 0;
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;
// Told of every published path, with the label of the row shown when there is one.
using PathListener = SharedFn<void(std::string_view, std::optional<std::string_view>)>;

struct NavigationState {
    RefCell<std::vector<std::pair<std::uint64_t, SharedRouteHandler>>> routes;
    RefCell<std::vector<std::pair<std::uint64_t, SharedRouteHandler>>> fallbacks;
    RefCell<std::vector<std::pair<std::uint64_t, SharedBackHandler>>> back_handlers;
    std::uint64_t next_id = 1;                  // shared by the three lists
    RefCell<std::vector<std::string>> pending;  // the first is handed out next
    RefCell<std::shared_ptr<const QueryPairs>> query{std::make_shared<const QueryPairs>()};
    RefCell<std::string> published;
    RefCell<PathListener> listener;  // empty: none
    RefCell<std::optional<std::string>> launch_link;
    RefCell<std::shared_ptr<NavStateStore>> store;
    bool back_enabled = false;  // what the platform was last told
};

}  // namespace vuro
