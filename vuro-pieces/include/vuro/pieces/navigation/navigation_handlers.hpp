// Handlers of the navigation pieces' nodes: a page remembers the size it was
// given (and asks for layout only when it changed), and a sidebar hands its
// text and value inputs to the callbacks its signals hold.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vuro/base/callables.hpp"
#include "vuro/base/ref_cell.hpp"
#include "vuro/core/geometry.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::pieces {

using PageSizes = std::shared_ptr<RefCell<std::unordered_map<NodeId, Size>>>;

// Resized: records the page's size; an unchanged size (NaN never equals)
// leaves the layout alone.
void install_page_resize(NodeId page, PageSizes sizes);

// What a cover shows: the route of its page and the owner the page was built
// under.
struct CoverContent {
    std::optional<std::string> route;
    OwnerKey owner;
};
struct CoverState {
    std::shared_ptr<RefCell<std::optional<Size>>> size;
    Signal<std::optional<std::string>> route;
    std::shared_ptr<bool> shown;
    std::shared_ptr<RefCell<CoverContent>> content;
};
// Resized: as a page, with the cover's own size cell. A dismiss request
// clears the route unless an input shield is up. A close from the native
// side, once, removes the content and disposes its owner.
void install_cover_events(NodeId cover, CoverState state);

struct SidebarInputs {
    std::optional<SharedFn<void(std::string_view)>> on_input;  // event 40
    Signal<SharedFn<void(std::uint64_t)>> on_value;            // event 38
    Signal<SharedFn<void(std::string_view)>> on_text;          // event 37
};
void install_sidebar_inputs(NodeId node, SidebarInputs inputs);

}  // namespace vuro::pieces
