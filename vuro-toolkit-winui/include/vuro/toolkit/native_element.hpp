// Queries about native elements: the element behind a node with the name of
// its control class (for piece code that must reach a native control), and
// whether every registered host has its frame ready (asked before pixels
// are captured), and whether the input sent so far has been handled.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vuro/core/node_id.hpp"
#include "vuro/xaml/types.h"

namespace vuro {

struct NativeElement {
    VuroXamlHandle object = nullptr;  // never null in an answer
    std::string_view class_name;      // empty for kinds without one
};

// None for a node without a native element. Needs the installed tree.
std::optional<NativeElement> tk_native_element(NodeId node);

// A host's answer to "no frame pending"; none is registered in this system.
using HostFrameCheck = bool (*)();
void tk_host_frame_check_add(HostFrameCheck check);
// True when every check answers true, and so when there are none. Any thread.
bool tk_host_frames_ready();

// A mark behind the input the window system has sent so far, and whether
// that input has been handled; mark 0 (no window system) has always passed.
// User-interface thread.
std::uint64_t tk_input_mark();
bool tk_input_mark_passed(std::uint64_t mark);

}  // namespace vuro
