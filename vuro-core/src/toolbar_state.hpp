// The toolbar component of a user-interface thread, shared by the model and
// the rebuild. Each table sits behind its own borrow cell.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vuro/base/ref_cell.hpp"
#include "vuro/core/toolbar.hpp"

namespace vuro::detail {

inline constexpr std::string_view kToolbarTarget = "vuro_core::toolbar";

struct ToolbarHostEntry {
    ToolbarTarget target;
    std::vector<ToolbarItem> items;  // the merged bar of the last rebuild, with native ids
};

struct ToolbarRegistration {
    std::vector<ToolbarItem> items;
    NodeId host;  // fixed at registration
    std::uint64_t id = 0;
    SharedToolbarHostCell host_cell;
    ToolbarActive active;
    ToolbarTarget owner;

    NodeId effective_host() const { return host_cell ? host_cell->node : host; }
};

struct ToolbarThreadState {
    RefCell<std::vector<ToolbarHostEntry>> hosts;
    RefCell<std::unordered_map<std::uint64_t, ToolbarAction>> actions;
    RefCell<std::map<std::uint64_t, ToolbarRegistration>> registrations;                 // by id
    RefCell<std::map<std::pair<std::uint64_t, std::string>, std::uint64_t>> native_ids;  // (packed host, key)
    RefCell<std::unordered_map<std::uint64_t, std::uint64_t>> aliases;                   // native id -> action id
    RefCell<std::unordered_map<NodeId, std::vector<ToolbarItem>>> shown;                 // last handed to the backend
    std::uint64_t next_registration = 1;
    bool dirty = false;
    bool rebuilding = false;
    bool rerun = false;
};

ToolbarThreadState& toolbar_state();

}  // namespace vuro::detail
