// The input controls a settings row carries: toggle, picker, slider and text
// field nodes kept in step with their signals both ways. The control writes
// its signal when the user changes it; later changes of the signal, the
// options or the enabled state reach the node.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vuro/base/callables.hpp"
#include "vuro/core/node_id.hpp"
#include "vuro/reactive/signal.hpp"

namespace vuro::settings::detail {

using EnabledFn = SharedFn<bool()>;

struct ToggleControl {
    Signal<bool> value;
    EnabledFn enabled;
    NodeId build(NodeId parent) &&;
};

struct PickerControl {
    SharedFn<std::vector<std::string>()> options;  // read tracked by the options binding
    Signal<std::size_t> selected;
    std::uint8_t style = 0;  // 1: segmented
    EnabledFn enabled;
    NodeId build(NodeId parent) &&;
};

struct SliderControl {
    Signal<double> value;
    double minimum = 0;
    double maximum = 1;
    std::optional<double> step;
    EnabledFn enabled;
    NodeId build(NodeId parent) &&;
};

struct TextFieldControl {
    Signal<std::string> value;
    SharedFn<std::string()> placeholder;
    bool secure = false;
    EnabledFn enabled;
    NodeId build(NodeId parent) &&;
};

}  // namespace vuro::settings::detail
