// Copies of what the tree knows about a node, handed to state probes and
// automation; nothing in them refers back into the node table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vuro/core/piece_props.hpp"
#include "vuro/spec/semantics.hpp"

namespace vuro {

struct NodeStateSnapshot {
    std::optional<LabelStyle> text_style;
    std::string text;
    std::vector<std::string> options;
    double value = 0;
    std::int64_t number = 0;  // -1: none
    std::uint8_t checked = 0;
    std::uint8_t enabled = 0;
    std::uint8_t focused = 0;
    std::uint8_t secure = 0;  // a text field whose text is never shown or recorded
    friend bool operator==(const NodeStateSnapshot&, const NodeStateSnapshot&) = default;
};

// The toolkit's reading of a native control's current properties, as named
// properties with their values in text form; its contents are the toolkit's.
struct NativeState {
    std::vector<std::pair<std::string, std::string>> properties;
    friend bool operator==(const NativeState&, const NativeState&) = default;
};

struct ElementSnapshot {
    std::string element_id;
    Semantics semantics;
    std::string_view kind;
    NativeState native_state;
};

}  // namespace vuro
