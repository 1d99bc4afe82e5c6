// Creation props and updates of the native kinds whose records the core does
// not define: dividers, scroll views, inspectors
// and trees. The factory and the props updates recognise them by exact type,
// like the core's records; any other type gets the kind's defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The pieces' own records: ContainerProps with ContainerBackground, ImageProps with ImageUpdate.
#include "vuro/core/container_props.hpp"
#include "vuro/core/image_props.hpp"
#include "vuro/core/window_records.hpp"
#include "vuro/spec/color.hpp"
#include "vuro/spec/image_source.hpp"

namespace vuro {

struct DividerProps {  // "vuro.divider"
    std::uint8_t vertical = 0;
};

struct ScrollProps {        // "vuro.scroll"
    std::uint8_t axis = 0;  // 1: horizontal
};

// CoverProps and CoverUpdate ("vuro.cover") come with the window records of the core.

struct InspectorProps {  // "vuro.inspector"
    double width = 280;
    std::uint8_t open = 0;
    std::uint8_t leading = 0;
};
struct InspectorPaneProps {   // "vuro.inspector_pane"
    std::uint8_t second = 0;  // the side pane; otherwise the main area
};

// The toolkit's own record; the navigation pieces send the core's NavNodeProps.
struct NativeNavProps {  // "vuro.nav"
    struct Tabs {
        std::uint8_t add_button = 0;
        std::string add_label;
    };
    std::optional<Tabs> tabs;  // present: the tab strip form
    std::uint8_t style = 0;    // 1 minimal pane, 2 top, 3 compact, else left
    std::uint8_t right_to_left = 0;
    std::uint8_t stacked = 0;  // pages stack up, the last one shown
    std::uint8_t paged = 0;    // the page at the selected index shown
};
// A navigation menu's items; the core's menu props carry only the selection.
// The toolkit's own record, apart from the navigation pieces' richer one.
struct NativeNavMenu {  // "vuro.nav_menu"
    struct Item {
        std::string title;
        std::string id;
        std::string header;  // a section header shown before the item
        std::optional<std::string> image{};
        std::optional<Color> image_color{};
        std::optional<std::string> accessory{};  // the symbol after the title
        std::optional<Color> accessory_color{};
    };
    std::vector<Item> items;
    std::optional<std::uint32_t> selected_index;
};

struct TreeProps {  // "vuro.tree"
    std::optional<double> row_height;
    std::optional<double> indent;
    std::uint8_t selectable = 1;
    std::uint8_t multiple = 0;
};

}  // namespace vuro
